#include "logisticsimport.h"

#include "session/debuglog.h"
#include "session/eventwait.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "store/transaction.h"
#include "text/csvfile.h"
#include "text/texthelpers.h"

namespace {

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

} // namespace

LogisticsImport::LogisticsImport(const OperationContext &context, QObject *parent)
    : LongOperation(context, CancelRule::Untouched, parent)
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

OperationOutcome LogisticsImport::importBaseData()
{
    using Status = OperationOutcome::Status;
    // A visible progress panel means another long operation is running.
    if (isBusy())
        return OperationOutcome::of(Status::Busy);
    const QString fileName = askForImportFile(openTitle(), openFilter());
    return fileName.isEmpty() ? OperationOutcome::of(Status::Declined) : importFile(fileName);
}

OperationOutcome LogisticsImport::importFile(const QString &fileName)
{
    using Status = OperationOutcome::Status;
    begin(0, CsvFile::importCaption());
    Prompt &prompt = context().prompt;

    // The whole file is read before the table is touched: a file that cannot
    // be read changes nothing.
    QStringList lines;
    QString readError;
    if (!CsvFile::readLines(fileName, &lines, &readError)) {
        context().progress.hide();
        prompt.message(CsvFile::importFailureMessage(0, readError), Prompt::Icon::Warning);
        return finish(OperationOutcome::of(Status::Failed, 0, readError));
    }

    int imported = 0;
    int committed = 0;
    try {
        Transaction transaction(context().db);
        try {
            storeLines(lines, transaction, &imported, &committed);
            transaction.commit();
        } catch (const StoreError &) {
            // The rows before the failing line stay. When the store has
            // already given up the transaction, or the commit failed, only
            // the earlier batches were kept.
            if (transaction.keepWhatSucceeded())
                committed = imported;
            throw;
        }
    } catch (const StoreError &error) {
        context().log.append(QStringLiteral("ERR:") + error.statement());
        context().progress.hide();
        prompt.message(CsvFile::importFailureMessage(committed, error.message()),
                       Prompt::Icon::Warning);
        return finish(OperationOutcome::of(Status::Failed, committed, error.message()));
    }

    context().progress.hide();
    prompt.message(doneMessage(imported), Prompt::Icon::Information);
    return finish(OperationOutcome::of(Status::Done, imported));
}

void LogisticsImport::storeLines(const QStringList &lines, Transaction &transaction, int *imported,
                                 int *committed)
{
    Database &db = context().db;
    // The table is emptied also when the file holds only its header.
    db.exec(QStringLiteral("delete from TB_logistics"));
    Statement insert = db.prepare(insertHead() + QStringLiteral("Select ?,?,?"));
    const int lineCount = int(lines.size());
    EventPacer pacer;
    // The first line is the header and is skipped unread.
    for (int i = 1; i < lineCount; ++i) {
        const QString &line = lines.at(i);
        if (CsvFile::isBlankLine(line))
            continue;
        const int lineNumber = i + 1;
        if (pacer.due()) {
            commitAndServe(transaction, CsvFile::importProgressCaption(lineNumber, lineCount),
                           lineNumber, lineCount);
            *committed = *imported;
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
