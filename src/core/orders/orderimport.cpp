#include "orderimport.h"

#include "listoperations.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "text/csvfile.h"
#include "text/texthelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <array>

#include <sqlite3.h>

namespace {

// The caption, the panel and pending events are served this often while
// lines are imported, not once a line.
constexpr int ServeIntervalMs = 50;

constexpr int BoughtFields = 9;
constexpr int MaxSoldFields = 12;

// Status of imported rows: bought orders count as shipped by the supplier,
// sold orders as paid and waiting to be shipped.
constexpr int BoughtStatus = 1;
constexpr int SoldStatus = 2;

// The first lines of the insert: the table, the columns every row sets and
// the nine columns every file holds.
QString insertHead(OrderSide side)
{
    const bool bought = side == OrderSide::Source;
    return (bought ? QStringLiteral("Insert Into TB_Order_Source(\r\n"
                                    "dealtime,doctype,nick,trade_status,bizOrderId,bizOrderId_fk")
                   : QStringLiteral("Insert Into TB_Order_Object(\r\n"
                                    "dealtime,doctype,seller_nick,trade_status,bizOrderId,"
                                    "bizOrderId_fk")) +
           QStringLiteral("\r\n,logistics_type,logistics_company,logistics_id,addr,receiver_name,"
                          "receiver_mobile,receiver_phone");
}

// The sold list's optional columns for a line of `fieldCount` fields: the
// identification code from the tenth field on, flag colour and memo from the
// eleventh on.
QString soldExtraColumns(int fieldCount)
{
    QString columns;
    if (fieldCount > 9)
        columns += QStringLiteral("\r\n,identcode");
    if (fieldCount > 10)
        columns += QStringLiteral("\r\n,tag_color\r\n,tag_memo");
    return columns;
}

int statusOf(OrderSide side)
{
    return side == OrderSide::Source ? BoughtStatus : SoldStatus;
}

// The one insert every line runs, with the deal time, the account and the
// fields bound. The sold list's statement names all its columns; a line
// without the optional fields binds them empty, which is what the table holds
// by default. A single-row "values" insert, unlike "insert … select", needs
// no statement journal: with the cipher that journal cost a page encryption
// per row and made the import four times slower.
QString insertStatement(OrderSide side)
{
    const bool bought = side == OrderSide::Source;
    const int fields = bought ? BoughtFields : MaxSoldFields;
    QString values = QStringLiteral("values (?,2,?,%1").arg(statusOf(side));
    for (int i = 0; i < fields; ++i)
        values += QStringLiteral(",?");
    return insertHead(side) + (bought ? QString() : soldExtraColumns(fields)) +
           QStringLiteral("\r\n)\r\n") + values + QLatin1Char(')');
}

// The statement a line that does not fit would have been, with its values
// written in, for the debug log.
QString rejectedStatement(OrderSide side, const QString &dealTime, const QString &account,
                          const QStringList &fields)
{
    QString values = QStringLiteral("values ('") + QuotedSQL(dealTime) + QStringLiteral("',2,'") +
                     QuotedSQL(account) + QStringLiteral("',%1").arg(statusOf(side));
    for (const QString &field : fields)
        values += QStringLiteral(",'") + QuotedSQL(field) + QLatin1Char('\'');
    return insertHead(side) +
           (side == OrderSide::Object ? soldExtraColumns(int(fields.size())) : QString()) +
           QStringLiteral("\r\n)\r\n") + values + QLatin1Char(')');
}

// A line holding nothing but blanks and control characters.
bool isBlank(const QString &line)
{
    for (const QChar c : line) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

QString tooManyOrFewFields(OrderSide side, int lineNumber, int fieldCount)
{
    return QStringLiteral("第 %1 行有 %2 个字段, 应为 %3 个")
        .arg(lineNumber)
        .arg(fieldCount)
        .arg(side == OrderSide::Source ? QStringLiteral("9") : QStringLiteral("9、10 或 12"));
}

} // namespace

OrderImport::OrderImport(Database &db, SessionState &state, Progress &progress, DebugLog &log,
                         Prompt &prompt)
    : m_db(db), m_state(state), m_progress(progress), m_log(log), m_prompt(prompt)
{}

QString OrderImport::dialogFilter()
{
    return QStringLiteral("CSV格式或文本格式(*.csv;*.txt)|*.csv;*.txt");
}

QString OrderImport::dialogTitle()
{
    return QStringLiteral("导入数据");
}

QString OrderImport::noDataMessage()
{
    return QStringLiteral("导入的文件没有数据，请检查后再导入.");
}

QString OrderImport::doneMessage(int count)
{
    return QStringLiteral("完成导入数据,请确认. 共 ") + QString::number(count) +
           QStringLiteral(" 项,请确认");
}

bool OrderImport::acceptsFieldCount(OrderSide side, int fieldCount)
{
    if (side == OrderSide::Source)
        return fieldCount == BoughtFields;
    return fieldCount == 9 || fieldCount == 10 || fieldCount == MaxSoldFields;
}

OrderImport::Result OrderImport::fail(int count, const QString &error, const QString &statement)
{
    m_progress.hide();
    if (!statement.isEmpty())
        m_log.append(QStringLiteral("ERR:") + statement);
    m_prompt.message(CsvFile::importFailureMessage(count, error), Prompt::Icon::Warning);
    Result result;
    result.outcome = Outcome::Failed;
    result.count = count;
    return result;
}

OrderImport::Result OrderImport::ImportData(OrderSide side, bool append)
{
    Result result;
    if (m_progress.isVisible()) {
        result.outcome = Outcome::Busy;
        return result;
    }
    const QString fileName = m_prompt.openFileName(dialogTitle(), dialogFilter(), QString());
    if (fileName.isEmpty() || !m_prompt.ask(CsvFile::importQuestion()))
        return result;

    m_progress.ShowProcessPanel(int(side));
    m_progress.setCaption(CsvFile::importCaption());
    m_progress.show();

    // The whole file is read before the store is touched: a file that cannot
    // be read changes nothing.
    QStringList lines;
    QString readError;
    if (!CsvFile::readLines(fileName, &lines, &readError))
        return fail(0, readError, QString());
    if (lines.size() <= 1) {
        m_progress.hide();
        m_prompt.message(noDataMessage(), Prompt::Icon::Warning);
        result.outcome = Outcome::NoData;
        return result;
    }

    const bool bought = side == OrderSide::Source;
    const QString account = bought ? m_state.TLOGIN.SourceName : m_state.TLOGIN.ObjectName;
    const int lineCount = int(lines.size());
    const int boundFields = bought ? BoughtFields : MaxSoldFields;
    int count = 0;
    // One transaction carries the whole import for speed; whatever ends it,
    // the rows inserted so far (and a replace's delete) are committed, as if
    // each row had been written on its own.
    bool inTransaction = false;
    const auto keepWhatSucceeded = [this, &inTransaction, &count]() -> QString {
        if (!inTransaction)
            return QString();
        inTransaction = false;
        if (sqlite3_get_autocommit(m_db.handle())) {
            // The engine has rolled the transaction back itself.
            count = 0;
            return QString();
        }
        try {
            m_db.commit();
        } catch (const StoreError &error) {
            m_db.rollback();
            count = 0;
            return error.message();
        }
        return QString();
    };

    QString dealTime;
    try {
        // Every row of one import gets the store's date and time at its
        // start: asked once, since asking per row costs a third of the time.
        dealTime = m_db.scalar(QStringLiteral("select getdate()")).toString();
        Statement insert = m_db.prepare(insertStatement(side));
        insert.bind(1, dealTime);
        insert.bind(2, account);
        m_db.begin();
        inTransaction = true;
        if (!append)
            m_db.exec(QStringLiteral("delete from %1 where %2=?")
                          .arg(ListOperations::tableOf(side),
                               bought ? QStringLiteral("nick") : QStringLiteral("seller_nick")),
                      {account});

        QElapsedTimer sinceServed;
        sinceServed.start();
        std::array<QStringView, MaxSoldFields> fields;
        const QString emptyText = QStringLiteral("");
        for (int i = 1; i < lineCount; ++i) {
            QString line = lines.at(i);
            if (isBlank(line))
                continue;
            line.remove(QLatin1Char(' '));
            line.remove(QLatin1Char('\t'));
            const int lineNumber = i + 1; // the header is line 1
            if (sinceServed.elapsed() >= ServeIntervalMs) {
                m_progress.setCaption(CsvFile::importProgressCaption(lineNumber, lineCount));
                m_progress.setCount(lineNumber, lineCount);
                QCoreApplication::processEvents();
                sinceServed.restart();
            }

            // Fields are bound, never written into the statement; a count the
            // columns do not take ends the import here.
            int fieldCount = 0;
            qsizetype start = 0;
            for (;;) {
                const qsizetype comma = line.indexOf(QLatin1Char(','), start);
                const qsizetype end = comma < 0 ? line.size() : comma;
                if (fieldCount < MaxSoldFields)
                    fields[size_t(fieldCount)] = QStringView(line).mid(start, end - start);
                ++fieldCount;
                if (comma < 0)
                    break;
                start = comma + 1;
            }
            if (!acceptsFieldCount(side, fieldCount)) {
                line.remove(QLatin1Char('"'));
                const QString statement =
                    rejectedStatement(side, dealTime, account, line.split(QLatin1Char(',')));
                const QString commitError = keepWhatSucceeded();
                return fail(count,
                            commitError.isEmpty() ? tooManyOrFewFields(side, lineNumber, fieldCount)
                                                  : commitError,
                            statement);
            }
            for (int f = 0; f < boundFields; ++f) {
                // Missing optional fields are stored empty, as the table's
                // defaults are.
                QString value = f < fieldCount ? fields[size_t(f)].toString() : emptyText;
                if (value.contains(QLatin1Char('"')))
                    value.remove(QLatin1Char('"'));
                insert.bind(3 + f, value);
            }
            insert.exec();
            ++count;
        }
    } catch (const StoreError &error) {
        keepWhatSucceeded();
        return fail(count, error.message(), error.statement());
    }
    const QString commitError = keepWhatSucceeded();
    if (!commitError.isEmpty())
        return fail(count, commitError, QStringLiteral("COMMIT"));

    m_progress.hide();
    m_prompt.message(doneMessage(count), Prompt::Icon::Information);
    result.outcome = Outcome::Imported;
    result.count = count;
    return result;
}
