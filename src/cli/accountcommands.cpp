// account list|add|remove: the Taobao accounts, under the same rules and
// messages as the account dialog.

#include "accounts/accountstore.h"
#include "clicommands.h"
#include "clicontext.h"
#include "commandline.h"
#include "session/workspace.h"
#include "store/storeerror.h"

namespace {

// "buyer" or "seller" as the account's use; false for anything else.
bool parseType(const QString &text, int *type)
{
    // Exact, case-sensitive match: "Buyer" or " buyer" is refused. On false, *type is left as the
    // caller set it.
    if (text == QLatin1String("buyer")) {
        *type = AccountRecord::Buyer;
        return true;
    }
    if (text == QLatin1String("seller")) {
        *type = AccountRecord::Seller;
        return true;
    }
    return false;
}

// Values other than the two known uses print as their number, so a stored type of 7 still lists as
// "7" instead of dropping the row.
QString typeName(int ntype)
{
    switch (ntype) {
    case AccountRecord::Buyer:
        return QStringLiteral("buyer");
    case AccountRecord::Seller:
        return QStringLiteral("seller");
    default:
        return QString::number(ntype);
    }
}

// Reads --type and --name, both required.
bool readTypeAndName(CliContext &context, const CommandLine &line, const QString &command,
                     int *type, QString *name, int *status)
{
    // Each refusal goes through context.usage, and its result is handed back in *status for the
    // caller to return. Positionals are checked first, so "remove bob --type buyer" reports the
    // stray "bob" and not the options.
    if (!line.positionals().isEmpty()) {
        *status =
            context.usage(QStringLiteral("unexpected argument %1").arg(line.positionals().first()));
        return false;
    }
    if (!line.has(QStringLiteral("type")) || !line.has(QStringLiteral("name"))) {
        *status = context.usage(
            QStringLiteral("account %1 needs --type buyer|seller and --name NAME").arg(command));
        return false;
    }
    // Only the type is checked here; the name is passed on exactly as typed.
    if (!parseType(line.value(QStringLiteral("type")), type)) {
        *status = context.usage(QStringLiteral("--type must be buyer or seller"));
        return false;
    }
    *name = line.value(QStringLiteral("name"));
    return true;
}

// A table of every account, buyers first. Passwords and session keys are
// never shown; "authorized" tells whether the shop authorization is there.
int listAccounts(CliContext &context, const QStringList &arguments)
{
    // No options and no flags are allowed, so any option makes the line invalid, and its own error
    // is shown as usage.
    const CommandLine line(arguments, {}, {});
    if (!line.isValid())
        return context.usage(line.error());
    if (!line.positionals().isEmpty())
        return context.usage(
            QStringLiteral("unexpected argument %1").arg(line.positionals().first()));
    // Reading is enough for a listing; if the workspace cannot start, the command ends with
    // Failed.
    if (!context.startWorkspace(StoreAccess::ReadOnly))
        return CliContext::Failed;

    AccountStore store(context.workspace().db(), context.workspace().settings());
    QList<AccountRecord> accounts;
    // A store error turns into a failure message with the error's text instead of leaving the
    // command.
    try {
        accounts = store.list(0);
    } catch (const StoreError &error) {
        return context.fail(error.message());
    }
    QTextStream &out = context.out();
    // The header names six columns; each row below must give the same six, in the same order.
    out << tableLine({QStringLiteral("uniqid"), QStringLiteral("type"), QStringLiteral("name"),
                      QStringLiteral("remark"), QStringLiteral("appkey"),
                      QStringLiteral("authorized")})
        << '\n';
    for (const AccountRecord &account : std::as_const(accounts)) {
        out << tableLine({QString::number(account.uniqid), typeName(account.ntype),
                          account.userName, account.remark, account.appkey,
                          account.isAuthorized() ? QStringLiteral("yes") : QStringLiteral("no")})
            << '\n';
    }
    return CliContext::Done;
}

// Adds an account; the password is the first line of standard input.
int addAccount(CliContext &context, const QStringList &arguments)
{
    const CommandLine line(arguments,
                           {QStringLiteral("type"), QStringLiteral("name"),
                            QStringLiteral("remark"), QStringLiteral("session"),
                            QStringLiteral("refresh-token"), QStringLiteral("appkey")},
                           {});
    if (!line.isValid())
        return context.usage(line.error());
    AccountEdit edit;
    int status = CliContext::Done;
    if (!readTypeAndName(context, line, QStringLiteral("add"), &edit.ntype, &edit.userName,
                         &status))
        return status;
    // Defaults to "a" and is lowered first, so "--appkey B" picks b. Any other value is a usage
    // error.
    const QString appkey = line.value(QStringLiteral("appkey"), QStringLiteral("a")).toLower();
    if (appkey != QLatin1String("a") && appkey != QLatin1String("b"))
        return context.usage(QStringLiteral("--appkey must be a or b"));
    edit.appkeyB = appkey == QLatin1String("b");
    edit.remark = line.value(QStringLiteral("remark"));
    // Every argument has been checked before the workspace opens and before any input is read, so
    // a usage error reads no standard input.
    if (!context.startWorkspace())
        return CliContext::Failed;
    // Keys given as "-" are read from the lines after the password, in the
    // order of the options here, so that other users never see them in the
    // process list.
    edit.password = context.readInputLine();
    const auto keyValue = [&context, &line](const QString &option) {
        const QString value = line.value(option);
        return value == QLatin1String("-") ? context.readInputLine() : value;
    };
    edit.session = keyValue(QStringLiteral("session"));
    edit.refreshToken = keyValue(QStringLiteral("refresh-token"));

    AccountStore store(context.workspace().db(), context.workspace().settings());
    try {
        // A save the store refuses is no exception: its outcome carries the message shown to the
        // user.
        const AccountSaveOutcome outcome = store.save(edit);
        if (!outcome.saved)
            return context.fail(outcome.message);
    } catch (const StoreError &error) {
        return context.fail(error.message());
    }
    return CliContext::Done;
}

int removeAccount(CliContext &context, const QStringList &arguments)
{
    const CommandLine line(arguments, {QStringLiteral("type"), QStringLiteral("name")}, {});
    if (!line.isValid())
        return context.usage(line.error());
    // Set beforehand because parseType writes the type only on success.
    int type = AccountRecord::Buyer;
    QString name;
    int status = CliContext::Done;
    if (!readTypeAndName(context, line, QStringLiteral("remove"), &type, &name, &status))
        return status;
    if (!context.startWorkspace())
        return CliContext::Failed;

    AccountStore store(context.workspace().db(), context.workspace().settings());
    try {
        // Found by use and name together, so a buyer and a seller with the same name stay apart.
        // The message trims the name: --name " bob " reports "bob".
        const std::optional<AccountRecord> account = store.find(type, name);
        if (!account)
            return context.fail(
                QStringLiteral("no %1 account named \"%2\"").arg(typeName(type), name.trimmed()));
        // Removed by its uniqid, as a list of one.
        store.remove({account->uniqid});
    } catch (const StoreError &error) {
        return context.fail(error.message());
    }
    return CliContext::Done;
}

} // namespace

// The first argument picks the subcommand and the rest goes to it. With no arguments, value(0) is
// empty and the usage line is shown.
int runAccountCommand(CliContext &context, const QStringList &arguments)
{
    const QString command = arguments.value(0);
    if (command == QLatin1String("list"))
        return listAccounts(context, arguments.mid(1));
    if (command == QLatin1String("add"))
        return addAccount(context, arguments.mid(1));
    if (command == QLatin1String("remove"))
        return removeAccount(context, arguments.mid(1));
    return context.usage(QStringLiteral("account needs list, add or remove"));
}
