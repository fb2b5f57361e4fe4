// export, template and import of the order lists' CSV files.

#include "clicommands.h"
#include "clicontext.h"
#include "commandline.h"
#include "listfilteroptions.h"
#include "orders/orderexport.h"
#include "orders/orderimport.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "platform/clock.h"
#include "session/consoleprompt.h"
#include "session/sessionstate.h"
#include "session/workspace.h"

namespace {

// Reads "bought|sold FILE" from the front of the arguments.
bool readSideAndFile(const QStringList &positionals, OrderSide *side, QString *fileName)
{
    // Requires exactly two words: a side word that parseSide accepts, and a file name that is not
    // empty.
    if (positionals.size() != 2 || !ListFilterOptions::parseSide(positionals.at(0), side))
        return false;
    *fileName = positionals.at(1);
    return !fileName->isEmpty();
}

} // namespace

// The side word has to be parsed first, because it chooses which filter options CommandLine
// accepts.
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
    // The side word is put back in front so that readSideAndFile sees "side FILE". The filter
    // options must leave exactly one positional word, the file.
    if (!readSideAndFile(QStringList{arguments.first()} + line.positionals(), &side, &fileName))
        return context.usage(QStringLiteral("export needs bought|sold FILE"));
    if (!line.has(QStringLiteral("account")))
        return context.usage(QStringLiteral("export needs --account NAME"));
    // Export only reads the store, so it opens it read-only.
    if (!context.startWorkspace(StoreAccess::ReadOnly))
        return CliContext::Failed;

    // The list the window would show for these filters, written as the
    // window's export writes it.
    OrderListModel model(side);
    // A nonzero status (Usage or Failed) ends the command as it stands.
    if (const int status = fillListFromOptions(context, line, side, model))
        return status;
    QString error;
    if (!OrderExport::writeExportFile(model, fileName, &error))
        return context.fail(error);
    return CliContext::Done;
}

int runTemplateCommand(CliContext &context, const QStringList &arguments)
{
    // Takes no options and never opens the workspace. The template file is written without the
    // store.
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
    // Import accepts only --account and the --append flag.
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
    LoginState &login = context.state().TLOGIN;
    const QString account = line.value(QStringLiteral("account")).trimmed();
    // Fills the login fields of the chosen side, with the shop name derived from the trimmed
    // account.
    if (side == OrderSide::Source) {
        login.SourceName = account;
        login.SourceShop = shopNameOf(account);
    } else {
        login.ObjectName = account;
        login.ObjectShop = shopNameOf(account);
    }
    // The file dialog answers with FILE; the count is printed below instead
    // of the window's closing box.
    context.prompt().setFileName(fileName);
    context.prompt().setQuietInformation(true);
    OrderImport import(context.operation());
    const OperationOutcome result = import.ImportData(side, line.has(QStringLiteral("append")));
    // Any status other than Done returns Failed, with no line of its own here.
    if (result.status != OperationOutcome::Status::Done)
        return CliContext::Failed;
    context.out() << QStringLiteral("imported %1").arg(result.count) << '\n';
    return CliContext::Done;
}
