// The commands that open the store and show or copy it: init, list, backup.

#include "clicommands.h"
#include "clicontext.h"
#include "commandline.h"
#include "crypto/passwordcipher.h"
#include "listfilteroptions.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "platform/clock.h"
#include "session/consoleprompt.h"
#include "session/workspace.h"
#include "store/storeerror.h"

#include <QDir>
#include <QFileInfo>

// Reads the filters with today's date from the operation's clock, then refreshes model through the
// same path the window uses. The workspace must already be started, because operation() is read
// here. Done is 0, so callers can write `if (status)`.
int fillListFromOptions(CliContext &context, const CommandLine &line, OrderSide side,
                        OrderListModel &model)
{
    ListFilter filter;
    QString accountName;
    QString error;
    const OperationContext &operation = context.operation();
    if (!ListFilterOptions::read(line, side, operation.db, operation.clock.today(), &filter,
                                 &accountName, &error))
        return context.usage(error);

    OrderListRefresh refresh(operation);
    return refresh.RefreshData(filter, model).failed() ? CliContext::Failed : CliContext::Done;
}

int runInitCommand(CliContext &context, const QStringList &arguments)
{
    const CommandLine line(arguments, {}, {});
    if (!line.isValid())
        return context.usage(line.error());
    if (!line.positionals().isEmpty())
        return context.usage(QStringLiteral("init takes no arguments"));
    if (!context.startWorkspace())
        return CliContext::Failed;
    // The store path is printed with native separators even when start gave warnings. The exit
    // status still follows whether the prompt reported a failure during start.
    context.out() << QDir::toNativeSeparators(context.workspace().folder().storeFile()) << '\n';
    return context.prompt().failed() ? CliContext::Failed : CliContext::Done;
}

int runListCommand(CliContext &context, const QStringList &arguments)
{
    OrderSide side = OrderSide::Source;
    if (arguments.isEmpty() || !ListFilterOptions::parseSide(arguments.first(), &side))
        return context.usage(QStringLiteral("list needs bought or sold"));
    const CommandLine line(arguments.mid(1), ListFilterOptions::valueOptions(side),
                           ListFilterOptions::flags(side));
    // list shares checkAccountLine, so it takes no positional words after the side.
    if (const int status = context.checkAccountLine(line, QStringLiteral("list")))
        return status;
    if (!context.startWorkspace(StoreAccess::ReadOnly))
        return CliContext::Failed;

    OrderListModel model(side);
    if (const int status = fillListFromOptions(context, line, side, model))
        return status;

    QTextStream &out = context.out();
    // The header is "checked" followed by the export header. In each row, column 0 is written as 1
    // or 0 from row.checked, and columns 1 and up come from cellText.
    out << tableLine(QStringList{QStringLiteral("checked")} + model.layout().exportHeader())
        << '\n';
    const int columns = model.columnCount();
    for (int r = 0; r < model.size(); ++r) {
        const OrderRow &row = model.row(r);
        QStringList cells{row.checked ? QStringLiteral("1") : QStringLiteral("0")};
        for (int c = 1; c < columns; ++c)
            cells.append(row.cellText(c));
        out << tableLine(cells) << '\n';
    }
    return CliContext::Done;
}

int runBackupCommand(CliContext &context, const QStringList &arguments)
{
    const CommandLine line(arguments, {}, {});
    if (!line.isValid())
        return context.usage(line.error());
    // Needs exactly one word that is not empty, the target file.
    if (line.positionals().size() != 1 || line.positionals().first().isEmpty())
        return context.usage(QStringLiteral("backup needs FILE"));
    if (!context.startWorkspace(StoreAccess::ReadOnly))
        return CliContext::Failed;
    const QString file = line.positionals().first();
    try {
        // The copy is made with the store password taken from the settings' cipher. A StoreError
        // from the cipher or the backup ends with Failed.
        const PasswordCipher cipher(context.workspace().settings().cipher);
        context.workspace().db().backupTo(file, cipher.storePassword());
    } catch (const StoreError &error) {
        return context.fail(error.message());
    }
    // The absolute path of the copy is printed, so a relative FILE shows where it was written.
    context.out() << QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) << '\n';
    return CliContext::Done;
}
