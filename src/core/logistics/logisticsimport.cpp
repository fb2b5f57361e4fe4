#include "logisticsimport.h"

#include "session/debuglog.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "text/csvfile.h"
#include "text/texthelpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// The progress caption and pending events are served this often while lines
// are stored, not once a line.
constexpr qint64 ServeIntervalMs = 50;

const QString insertHead()
{
    return QStringLiteral("insert into TB_logistics(company_id,company_name,buttonid)\r\n");
}

// The statement a line stands for, its fields written as quoted texts: what
// the debug log shows for a line that could not be stored.
QString statementText(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted.append(QLatin1Char('\'') + QuotedSQL(field) + QLatin1Char('\''));
    return insertHead() + QStringLiteral("Select ") + quoted.join(QLatin1Char(','));
}

QString fieldCountMessage(int lineNumber, int fieldCount)
{
    return QStringLiteral("第 %1 行有 %2 个字段, 应为 3 个").arg(lineNumber).arg(fieldCount);
}

// A line is blank when nothing but blanks and control characters is left
// after trimming both ends.
bool isBlankLine(const QString &line)
{
    for (const QChar c : line) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

} // namespace

LogisticsImport::LogisticsImport(Database &db, Prompt &prompt, Progress &progress, DebugLog &log)
    : m_db(db), m_prompt(prompt), m_progress(progress), m_log(log)
{}

QString LogisticsImport::openFilter()
{
    return QStringLiteral("*.csv(csv格式或文本)|*.csv;*.txt");
}

QString LogisticsImport::openTitle()
{
    return QStringLiteral("导入数据-格式: Company_ID,Company_Name,ButtonID");
}

QString LogisticsImport::doneMessage(int count)
{
    return QStringLiteral("导入数据,请确认. 共 ") + QString::number(count) + QStringLiteral(" 项");
}

LogisticsImport::Result LogisticsImport::NImportEMSClick()
{
    // A visible progress panel means another long operation is running.
    if (m_progress.isVisible())
        return Result();
    const QString fileName = m_prompt.openFileName(openTitle(), openFilter(), QString());
    if (fileName.isEmpty())
        return Result();
    if (!m_prompt.ask(CsvFile::importQuestion()))
        return Result();
    return importFile(fileName);
}

LogisticsImport::Result LogisticsImport::importFile(const QString &fileName)
{
    Result result;
    result.ran = true;
    m_progress.ShowProcessPanel(0);
    m_progress.setCaption(CsvFile::importCaption());
    m_progress.show();

    // The whole file is read before the table is touched: a file that cannot
    // be read changes nothing.
    QStringList lines;
    QString readError;
    if (!CsvFile::readLines(fileName, &lines, &readError)) {
        m_progress.hide();
        m_prompt.message(CsvFile::importFailureMessage(0, readError), Prompt::Icon::Warning);
        result.failed = true;
        return result;
    }

    int imported = 0;
    bool inTransaction = false;
    try {
        m_db.begin();
        inTransaction = true;
        storeLines(lines, &imported);
        inTransaction = false;
        m_db.commit();
    } catch (const StoreError &error) {
        // The rows before the failing line stay. When the store has already
        // given up the transaction, or the commit failed, nothing was kept.
        if (!inTransaction || !commitWhatSucceeded()) {
            rollbackQuietly();
            imported = 0;
        }
        m_log.append(QStringLiteral("ERR:") + error.statement());
        m_progress.hide();
        m_prompt.message(CsvFile::importFailureMessage(imported, error.message()),
                         Prompt::Icon::Warning);
        result.failed = true;
        result.imported = imported;
        return result;
    }

    m_progress.hide();
    m_prompt.message(doneMessage(imported), Prompt::Icon::Information);
    result.imported = imported;
    return result;
}

bool LogisticsImport::commitWhatSucceeded()
{
    try {
        m_db.commit();
        return true;
    } catch (const StoreError &) {
        return false;
    }
}

void LogisticsImport::rollbackQuietly()
{
    try {
        m_db.rollback();
    } catch (const StoreError &) {
        // The failure being reported is the one that counts.
    }
}

void LogisticsImport::storeLines(const QStringList &lines, int *imported)
{
    // The table is emptied also when the file holds only its header.
    m_db.exec(QStringLiteral("delete from TB_logistics"));
    Statement insert = m_db.prepare(insertHead() + QStringLiteral("Select ?,?,?"));
    const int lineCount = int(lines.size());
    QElapsedTimer sinceServed;
    sinceServed.start();
    bool served = false;
    // The first line is the header and is skipped unread.
    for (int i = 1; i < lineCount; ++i) {
        const QString &line = lines.at(i);
        if (isBlankLine(line))
            continue;
        const int lineNumber = i + 1;
        if (!served || sinceServed.elapsed() >= ServeIntervalMs) {
            serveProgress(lineNumber, lineCount);
            sinceServed.restart();
            served = true;
        }
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() != 3)
            throw StoreError(fieldCountMessage(lineNumber, int(fields.size())),
                             statementText(fields));
        insert.bindAll({fields.at(0), fields.at(1), fields.at(2)});
        insert.exec();
        ++*imported;
    }
}

void LogisticsImport::serveProgress(int lineNumber, int lineCount)
{
    m_progress.setCaption(CsvFile::importProgressCaption(lineNumber, lineCount));
    m_progress.setCount(lineNumber, lineCount);
    QCoreApplication::processEvents();
}
