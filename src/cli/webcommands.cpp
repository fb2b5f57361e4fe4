// web login: logs an account in to Taobao's web pages in an offscreen
// browser, with the same workflow, checks and messages as "登录" in the window.

#include "accounts/accountstore.h"
#include "clicommands.h"
#include "clicontext.h"
#include "commandline.h"
#include "session/consoleprompt.h"
#include "session/sessionstate.h"
#include "session/workspace.h"
#include "store/storeerror.h"
#include "taobao/weblogin.h"
#include "webenginebrowsers.h"

#include <QGuiApplication>

namespace {

// How long a login may take before the command gives up: the login page,
// the submit and the page after it, each within the browser's own deadline.
constexpr int LoginTimeoutMs = 180000;

// The side named on the command line: 0 bought, 1 sold, -1 neither.
int sideOf(const QString &word)
{
    if (word == QLatin1String("bought"))
        return 0;
    if (word == QLatin1String("sold"))
        return 1;
    return -1;
}

int login(CliContext &context, const QStringList &arguments)
{
    const CommandLine line(arguments, {QStringLiteral("account")}, {});
    if (!line.isValid())
        return context.usage(line.error());
    if (line.positionals().size() != 1 || sideOf(line.positionals().first()) < 0)
        return context.usage(QStringLiteral("web login needs bought or sold"));
    if (!line.has(QStringLiteral("account")))
        return context.usage(QStringLiteral("web login needs --account NAME"));
    const int side = sideOf(line.positionals().first());
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return context.fail(QStringLiteral("web commands need a graphical application object"));
    if (!context.startWorkspace())
        return CliContext::Failed;

    // The account plays the side's picker: its name and its stored password.
    const QString name = line.value(QStringLiteral("account")).trimmed();
    std::optional<AccountRecord> account;
    try {
        AccountStore store(context.workspace().db(), context.workspace().settings());
        account = store.find(side == 0 ? AccountRecord::Buyer : AccountRecord::Seller, name);
    } catch (const StoreError &error) {
        return context.fail(error.message());
    }
    if (!account)
        return context.fail(
            QStringLiteral("没有这个%1账号: %2")
                .arg(side == 0 ? QStringLiteral("买家") : QStringLiteral("卖家"), name));

    context.prompt().setQuietInformation(true);
    SessionState &state = context.state();
    (side == 0 ? state.TLOGIN.SourceShop : state.TLOGIN.ObjectShop) = shopNameOf(name);
    WebEngineBrowsers browsers;
    WebLogin webLogin(context.operation(), *browsers.set().login);
    OperationOutcome outcome;
    QObject::connect(&webLogin, &WebLogin::finished, &webLogin,
                     [&outcome](const OperationOutcome &end) { outcome = end; });
    const OperationOutcome started =
        webLogin.start(side, WebLogin::Account{name, account->storedPassword, true});
    if (started.status != OperationOutcome::Status::Running)
        return CliContext::Failed; // the warning was written
    if (!webLogin.waitUntilFinished(LoginTimeoutMs))
        return context.fail(
            QStringLiteral("登录超时: 淘宝在 %1 秒内没有完成登录").arg(LoginTimeoutMs / 1000));
    if (outcome.status == OperationOutcome::Status::Done) {
        context.out() << WebLogin::successCaption(name) << '\n';
        return CliContext::Done;
    }
    if (webLogin.neededUser())
        return context.fail(
            outcome.error +
            QStringLiteral(" — 命令行无法完成这一步，请在桌面程序 Parcelon 中登录."));
    // An error box was already written as the window would show it.
    if (context.prompt().failed())
        return CliContext::Failed;
    return context.fail(outcome.error.isEmpty() ? QStringLiteral("登录没有完成") : outcome.error);
}

} // namespace

int runWebCommand(CliContext &context, const QStringList &arguments)
{
    const QString sub = arguments.value(0);
    if (sub == QLatin1String("login"))
        return login(context, arguments.mid(1));
    return context.usage(QStringLiteral("web needs login"));
}
