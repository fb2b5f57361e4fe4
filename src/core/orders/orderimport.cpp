#include "orderimport.h"

#include "listoperations.h"
#include "session/debuglog.h"
#include "session/eventwait.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "store/transaction.h"
#include "text/csvfile.h"
#include "text/texthelpers.h"

#include <optional>

namespace {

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

QString tooManyOrFewFields(OrderSide side, int lineNumber, int fieldCount)
{
    return QStringLiteral("第 %1 行有 %2 个字段, 应为 %3 个")
        .arg(lineNumber)
        .arg(fieldCount)
        .arg(side == OrderSide::Source ? QStringLiteral("9") : QStringLiteral("9、10 或 12"));
}

} // namespace

OrderImport::OrderImport(const OperationContext &context, QObject *parent)
    : LongOperation(context, CancelRule::Untouched, parent)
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

OperationOutcome OrderImport::fail(int count, const QString &error, const QString &statement,
                                   CsvFile::ImportFailure failure)
{
    context().progress.hide();
    if (!statement.isEmpty())
        context().log.append(QStringLiteral("ERR:") + statement);
    context().prompt.message(CsvFile::importFailureMessage(count, error, failure),
                             Prompt::Icon::Warning);
    return finish(OperationOutcome::of(OperationOutcome::Status::Failed, count, error));
}

bool OrderImport::hasData(const QStringList &records)
{
    for (qsizetype i = 1; i < records.size(); ++i) {
        if (!CsvFile::isBlankLine(records.at(i)))
            return true;
    }
    return false;
}

OperationOutcome OrderImport::ImportData(OrderSide side, bool append)
{
    using Status = OperationOutcome::Status;
    using Failure = CsvFile::ImportFailure;
    if (isBusy())
        return OperationOutcome::of(Status::Busy);
    const QString fileName = askForImportFile(dialogTitle(), dialogFilter());
    if (fileName.isEmpty())
        return OperationOutcome::of(Status::Declined);
    Prompt &prompt = context().prompt;

    begin(int(side), CsvFile::importCaption());

    // The whole file is read before the store is touched: a file that cannot
    // be read changes nothing.
    QStringList records;
    QString readError;
    if (!CsvFile::readRecords(fileName, &records, &readError))
        return fail(0, readError, QString(), Failure::Content);
    // Only the header, or nothing but blank lines after it: no data, and in
    // replace mode nothing is deleted.
    if (!hasData(records)) {
        context().progress.hide();
        prompt.message(noDataMessage(), Prompt::Icon::Warning);
        return finish(OperationOutcome::of(Status::Refused));
    }

    Database &db = context().db;
    Progress &progress = context().progress;
    const bool bought = side == OrderSide::Source;
    const LoginState &login = context().state.TLOGIN;
    const QString account = bought ? login.SourceName : login.ObjectName;
    // Rows are stored under the shop name, which the list selects by.
    const QString owner = shopNameOf(account);
    const int recordCount = int(records.size());
    const int boundFields = bought ? BoughtFields : MaxSoldFields;
    int count = 0;
    // The rows that are committed. Appending commits batch after batch and a
    // failure keeps them, as if each row had been written on its own.
    // Replacing is one transaction, the delete included: a failure leaves
    // the account's orders as they were and imports none.
    int committed = 0;

    QString dealTime;
    std::optional<Transaction> transaction;
    // Ends the work after a failed line or statement. Returns the failure of
    // the commit that keeps an append's rows, if any.
    const auto endAfterFailure = [&]() -> QString {
        QString commitError;
        if (transaction && transaction->isOpen()) {
            if (!append)
                transaction->rollback();
            else if (transaction->keepWhatSucceeded(&commitError))
                committed = count;
        }
        count = committed;
        return commitError;
    };
    try {
        // Every row of one import gets the store's date and time at its
        // start: asked once, since asking per row costs a third of the time.
        dealTime = db.scalar(QStringLiteral("select getdate()")).toString();
        Statement insert = db.prepare(insertStatement(side));
        insert.bind(1, dealTime);
        insert.bind(2, owner);
        // Appended rows go in batches of one transaction each for speed;
        // between two batches the caption and pending events are served,
        // never inside one. A replace serves no events until it has ended.
        transaction.emplace(db);
        if (!append)
            ListOperations::deleteAccountRows(db, side, account);

        EventPacer pacer;
        const QString emptyText = QStringLiteral("");
        for (int i = 1; i < recordCount; ++i) {
            QString record = records.at(i);
            if (CsvFile::isBlankLine(record))
                continue;
            record.remove(QLatin1Char(' '));
            record.remove(QLatin1Char('\t'));
            const int lineNumber = i + 1; // the header is line 1
            if (append && pacer.due()) {
                commitAndServe(*transaction,
                               CsvFile::importProgressCaption(lineNumber, recordCount), lineNumber,
                               recordCount);
                committed = count;
            }

            // Fields are bound, never written into the statement; a count the
            // columns do not take ends the import here.
            const QStringList fields = CsvFile::splitFields(record);
            const int fieldCount = int(fields.size());
            if (!acceptsFieldCount(side, fieldCount)) {
                const QString statement = rejectedStatement(side, dealTime, owner, fields);
                const QString commitError = endAfterFailure();
                return fail(count,
                            commitError.isEmpty() ? tooManyOrFewFields(side, lineNumber, fieldCount)
                                                  : commitError,
                            statement, Failure::Content);
            }
            // Missing optional fields are stored empty, as the table's
            // defaults are.
            for (int f = 0; f < boundFields; ++f)
                insert.bind(3 + f, f < fieldCount ? fields.at(f) : emptyText);
            insert.exec();
            ++count;
        }
        transaction->commit();
        committed = count;
    } catch (const StoreError &error) {
        endAfterFailure();
        const Failure failure = error.diskFull()    ? Failure::DiskFull
                                : error.diskError() ? Failure::DiskError
                                                    : Failure::Content;
        return fail(count, error.message(), error.statement(), failure);
    }

    progress.hide();
    prompt.message(doneMessage(count), Prompt::Icon::Information);
    return finish(OperationOutcome::of(Status::Done, count));
}
