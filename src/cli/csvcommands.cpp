// export, template and import of the order lists' CSV files.

#include "clicommands.h"
#include "clicontext.h"
#include "commandline.h"
#include "listfilteroptions.h"
#include "orders/orderexport.h"
#include "orders/orderimport.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "session/consoleprompt.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/sessionstate.h"
#include "session/workspace.h"

namespace {

// The import's dialogs answered by the command line: the file is the FILE
// argument, the question is answered yes, warnings go to standard error as
// the console shows them. The closing count is the command's own output
// ("imported N"), so the window's information box is not repeated.
class ImportPrompt : public Prompt
{
public:
    ImportPrompt(ConsolePrompt &console, const QString &fileName)
        : m_console(console), m_fileName(fileName)
    {}

    void message(const QString &text, Icon icon, const QString &caption) override
    {
        if (icon != Icon::Information)
            m_console.message(text, icon, caption);
    }
    bool ask(const QString &, Icon, const QString &) override { return true; }
    QString openFileName(const QString &, const QString &, const QString &) override
    {
        return m_fileName;
    }
    QString saveFileName(const QString &, const QString &, const QString &,
                         const QString &) override
    {
        return m_fileName;
    }

private:
    ConsolePrompt &m_console;
    QString m_fileName;
};

// Reads "bought|sold FILE" from the front of the arguments.
bool readSideAndFile(const QStringList &positionals, OrderSide *side, QString *fileName)
{
    if (positionals.size() != 2 || !ListFilterOptions::parseSide(positionals.at(0), side))
        return false;
    *fileName = positionals.at(1);
    return !fileName->isEmpty();
}

} // namespace

int runExportCommand(CliContext &context, const QStringList &arguments)
{
    OrderSide side = OrderSide::Source;
    if (arguments.isEmpty() || !ListFilterOptions::parseSide(arguments.first(), &side))
        return context.usage(QStringLiteral("export needs bought or sold"));
    const CommandLine line(arguments.mid(1), ListFilterOptions::valueOptions(side),
                           ListFilterOptions::flags(side));
    if (!line.isValid())
        return context.usage(line.error());
    QString fileName;
    if (!readSideAndFile(QStringList{arguments.first()} + line.positionals(), &side, &fileName))
        return context.usage(QStringLiteral("export needs bought|sold FILE"));
    if (!line.has(QStringLiteral("account")))
        return context.usage(QStringLiteral("export needs --account NAME"));
    if (!context.startWorkspace())
        return CliContext::Failed;

    // The list the window would show for these filters, written as the
    // window's export writes it.
    OrderListModel model(side);
    if (const int status = fillListFromOptions(context, line, side, model))
        return status;
    QString error;
    if (!OrderExport::writeExportFile(model, fileName, &error))
        return context.fail(error);
    return CliContext::Done;
}

int runTemplateCommand(CliContext &context, const QStringList &arguments)
{
    const CommandLine line(arguments, {}, {});
    if (!line.isValid())
        return context.usage(line.error());
    OrderSide side = OrderSide::Source;
    QString fileName;
    if (!readSideAndFile(line.positionals(), &side, &fileName))
        return context.usage(QStringLiteral("template needs bought|sold FILE"));
    QString error;
    if (!OrderExport::writeTemplateFile(side, fileName, &error))
        return context.fail(error);
    return CliContext::Done;
}

int runImportCommand(CliContext &context, const QStringList &arguments)
{
    const CommandLine line(arguments, {QStringLiteral("account")}, {QStringLiteral("append")});
    if (!line.isValid())
        return context.usage(line.error());
    OrderSide side = OrderSide::Source;
    QString fileName;
    if (!readSideAndFile(line.positionals(), &side, &fileName))
        return context.usage(QStringLiteral("import needs bought|sold FILE"));
    if (!line.has(QStringLiteral("account")))
        return context.usage(QStringLiteral("import needs --account NAME"));
    if (!context.startWorkspace())
        return CliContext::Failed;

    // --account plays the side's account picker.
    SessionState state;
    const QString account = line.value(QStringLiteral("account")).trimmed();
    if (side == OrderSide::Source) {
        state.TLOGIN.SourceName = account;
        state.TLOGIN.SourceShop = shopNameOf(account);
    } else {
        state.TLOGIN.ObjectName = account;
        state.TLOGIN.ObjectShop = shopNameOf(account);
    }
    SilentProgress progress;
    DebugLog log;
    ImportPrompt prompt(context.prompt(), fileName);
    OrderImport import(context.workspace().db(), state, progress, log, prompt);
    const OrderImport::Result result = import.ImportData(side, line.has(QStringLiteral("append")));
    if (result.outcome != OrderImport::Outcome::Imported)
        return CliContext::Failed;
    context.out() << QStringLiteral("imported %1").arg(result.count) << '\n';
    return CliContext::Done;
}
