// logistics list|export|import: the logistics company table.

#include "clicommands.h"
#include "clicontext.h"
#include "commandline.h"
#include "logistics/logisticsexport.h"
#include "logistics/logisticsimport.h"
#include "logistics/logisticsstore.h"
#include "session/consoleprompt.h"
#include "session/workspace.h"
#include "store/storeerror.h"

namespace {

// list takes no positional argument. It prints a header row and then one table line per company
// that the --search text selects.
int listCompanies(CliContext &context, const CommandLine &line)
{
    if (!line.positionals().isEmpty())
        return context.usage(
            QStringLiteral("unexpected argument %1").arg(line.positionals().first()));
    // Listing only reads, so the workspace is opened read-only.
    if (!context.startWorkspace(StoreAccess::ReadOnly))
        return CliContext::Failed;
    QVector<LogisticsCompany> companies;
    try {
        // A StoreError is reported before anything reaches standard output, because the header is
        // written only after the search succeeds.
        companies =
            LogisticsStore(context.workspace().db()).search(line.value(QStringLiteral("search")));
    } catch (const StoreError &error) {
        return context.fail(error.message());
    }
    QTextStream &out = context.out();
    out << tableLine({QStringLiteral("编码"), QStringLiteral("快递公司名称")}) << '\n';
    for (const LogisticsCompany &company : companies)
        out << tableLine({company.buttonId, company.companyName}) << '\n';
    return CliContext::Done;
}

// The one FILE argument of export and import; empty when there is not
// exactly one.
QString fileArgument(const CommandLine &line)
{
    // No argument or two or more give an empty string. runLogisticsCommand reports that as a usage
    // error, and an empty argument text is treated the same way.
    return line.positionals().size() == 1 ? line.positionals().first() : QString();
}

int exportCompanies(CliContext &context, const QString &fileName)
{
    if (!context.startWorkspace(StoreAccess::ReadOnly))
        return CliContext::Failed;
    try {
        const QVector<LogisticsCompany> companies =
            LogisticsStore(context.workspace().db()).search(QString());
        QString error;
        if (!LogisticsExport::write(fileName, companies, &error))
            return context.fail(error);
    } catch (const StoreError &error) {
        return context.fail(error.message());
    }
    return CliContext::Done;
}

int importCompanies(CliContext &context, const QString &fileName)
{
    // Import opens the workspace with default access, unlike list and export.
    if (!context.startWorkspace())
        return CliContext::Failed;
    // The prompt gets the file name and quiet information before the import runs, because the
    // import talks to the user through it.
    context.prompt().setFileName(fileName);
    context.prompt().setQuietInformation(true);
    LogisticsImport import(context.operation());
    const OperationOutcome result = import.importBaseData();
    // A failure was written to standard error by the prompt.
    if (result.status != OperationOutcome::Status::Done)
        return CliContext::Failed;
    // The count is printed only when the import finished as Done.
    context.out() << QStringLiteral("imported %1").arg(result.count) << '\n';
    return CliContext::Done;
}

} // namespace

int runLogisticsCommand(CliContext &context, const QStringList &arguments)
{
    // arguments.value(0) is empty when no action is given, which falls through to the usage
    // message.
    const QString action = arguments.value(0);
    const bool list = action == QLatin1String("list");
    if (!list && action != QLatin1String("export") && action != QLatin1String("import"))
        return context.usage(QStringLiteral("logistics needs list, export or import"));
    // Only list accepts --search; export and import accept no options at all, so a --search there
    // makes the line invalid.
    const CommandLine line(arguments.mid(1),
                           list ? QStringList{QStringLiteral("search")} : QStringList(), {});
    if (!line.isValid())
        return context.usage(line.error());
    if (list)
        return listCompanies(context, line);
    const QString fileName = fileArgument(line);
    if (fileName.isEmpty())
        return context.usage(QStringLiteral("logistics %1 needs one FILE").arg(action));
    // action is known to be export or import here.
    return action == QLatin1String("export") ? exportCompanies(context, fileName)
                                             : importCompanies(context, fileName);
}
