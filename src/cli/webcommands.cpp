// web login and web download: log an account in to Taobao's web pages in an
// offscreen browser and download a side's orders by pages, with the same
// workflows, checks and messages as "登录" and "下载订单(买)/(卖)" in the window.

#include "accounts/accountstore.h"
#include "clicommands.h"
#include "clicontext.h"
#include "commandline.h"
#include "listfilteroptions.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "platform/clock.h"
#include "session/consoleprompt.h"
#include "session/sessionstate.h"
#include "session/workspace.h"
#include "shipping/consignpagestep.h"
#include "shipping/shippingstep.h"
#include "store/storeerror.h"
#include "taobao/orderdetailloop.h"
#include "taobao/orderlistdownload.h"
#include "taobao/weblogin.h"
#include "webenginebrowsers.h"

#include <QGuiApplication>

namespace {

// How long a login may take before the command gives up: the login page,
// the submit and the page after it, each within the browser's own deadline.
constexpr int LoginTimeoutMs = 180000;

// Logs `name` in on `side` with its stored password, as "登录" does; Done or
// the exit status after the reason was written.
int logIn(CliContext &context, int side, const QString &name, WebLogin &webLogin)
{
    // Side 0 looks up a buyer row and side 1 a seller row; a StoreError from the lookup becomes
    // the failure message.
    std::optional<AccountRecord> account;
    try {
        AccountStore store(context.workspace().db(), context.workspace().settings());
        account = store.find(side == 0 ? AccountRecord::Buyer : AccountRecord::Seller, name);
    } catch (const StoreError &error) {
        return context.fail(error.message());
    }
    // With no matching row the message names the side in Chinese: 买家 for buyers, 卖家 for sellers.
    if (!account)
        return context.fail(
            QStringLiteral("没有这个%1账号: %2")
                .arg(side == 0 ? QStringLiteral("买家") : QStringLiteral("卖家"), name));

    SessionState &state = context.state();
    (side == 0 ? state.TLOGIN.SourceShop : state.TLOGIN.ObjectShop) = shopNameOf(name);
    OperationOutcome outcome;
    // The lambda writes into the local `outcome`. It is disconnected after the wait, so a finish
    // that arrives after a timeout cannot write into a variable that no longer exists.
    const QMetaObject::Connection connection =
        QObject::connect(&webLogin, &WebLogin::finished, &webLogin,
                         [&outcome](const OperationOutcome &end) { outcome = end; });
    const OperationOutcome started =
        webLogin.start(side, WebLogin::Account{name, account->storedPassword, true});
    // A start that is not Running was refused; its warning has already been written.
    if (started.status != OperationOutcome::Status::Running)
        return CliContext::Failed; // the warning was written
    // The wait is bounded by LoginTimeoutMs: 180000 ms, reported as 180 seconds.
    const bool ended = webLogin.waitUntilFinished(LoginTimeoutMs);
    QObject::disconnect(connection);
    if (!ended)
        return context.fail(
            QStringLiteral("登录超时: 淘宝在 %1 秒内没有完成登录").arg(LoginTimeoutMs / 1000));
    if (outcome.status == OperationOutcome::Status::Done)
        return CliContext::Done;
    // A login step that needed a person cannot finish here, so the message sends the user to the
    // desktop program.
    if (webLogin.neededUser())
        return context.fail(
            outcome.error +
            QStringLiteral(" — 命令行无法完成这一步，请在桌面程序 Parcelon 中登录."));
    // An error box was already written as the window would show it.
    if (context.prompt().failed())
        return CliContext::Failed;
    // Fallback text for an outcome that carries no error message.
    return context.fail(outcome.error.isEmpty() ? QStringLiteral("登录没有完成") : outcome.error);
}

// What every web command needs once its command line is read: a graphical
// application object for the browsers and the workspace. Done or the exit
// status.
int startBrowsersWorkspace(CliContext &context)
{
    // main creates a QGuiApplication only when the first non-option word is "web". Any other route
    // here is refused rather than starting browsers without one.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return context.fail(QStringLiteral("web commands need a graphical application object"));
    if (!context.startWorkspace())
        return CliContext::Failed;
    // Information messages are silenced only after the workspace has started.
    context.prompt().setQuietInformation(true);
    return CliContext::Done;
}

// Checks the side word and --account of login and download, then starts
// as every web command does. Done or the exit status.
int prepare(CliContext &context, const CommandLine &line, const QString &command, int *side)
{
    // The line, the side word and --account are all checked before the workspace opens, so a usage
    // error leaves the data folder untouched.
    if (!line.isValid())
        return context.usage(line.error());
    OrderSide orderSide = OrderSide::Source;
    // Exactly one positional argument is allowed, and it must be bought or sold.
    if (line.positionals().size() != 1 ||
        !ListFilterOptions::parseSide(line.positionals().first(), &orderSide))
        return context.usage(QStringLiteral("%1 needs bought or sold").arg(command));
    if (!line.has(QStringLiteral("account")))
        return context.usage(QStringLiteral("%1 needs --account NAME").arg(command));
    *side = orderSide == OrderSide::Source ? 0 : 1;
    return startBrowsersWorkspace(context);
}

int login(CliContext &context, const QStringList &arguments)
{
    const CommandLine line(arguments, {QStringLiteral("account")}, {});
    int side = 0;
    // Any nonzero status is returned as the exit status, so this relies on CliContext::Done being
    // 0.
    if (const int status = prepare(context, line, QStringLiteral("web login"), &side))
        return status;
    const QString name = line.value(QStringLiteral("account")).trimmed();
    // browsers is declared before webLogin, so it is destroyed after the login that uses its login
    // browser.
    WebEngineBrowsers browsers;
    WebLogin webLogin(context.operation(), *browsers.set().login);
    if (const int status = logIn(context, side, name, webLogin))
        return status;
    context.out() << WebLogin::successCaption(name) << '\n';
    return CliContext::Done;
}

int download(CliContext &context, const QStringList &arguments)
{
    // Both sides' value options are accepted, so --association passes for bought but read ignores
    // it. No flags are accepted, so --join is refused here.
    const CommandLine line(arguments,
                           ListFilterOptions::valueOptions(OrderSide::Source) +
                               ListFilterOptions::valueOptions(OrderSide::Object),
                           {});
    int side = 0;
    if (const int status = prepare(context, line, QStringLiteral("web download"), &side))
        return status;
    const OrderSide orderSide = side == 0 ? OrderSide::Source : OrderSide::Object;
    ListFilter filter;
    QString name, error;
    if (!ListFilterOptions::read(line, orderSide, context.workspace().db(),
                                 context.operation().clock.today(), &filter, &name, &error))
        return context.usage(error);
    name = name.trimmed();

    WebEngineBrowsers browsers;
    // One browser set is taken so that login, details and list pages share the same browsers.
    const BrowserSet set = browsers.set();
    WebLogin webLogin(context.operation(), *set.login);
    if (const int status = logIn(context, side, name, webLogin))
        return status;

    // The detail loop is built first because the page download needs it, and it is given webLogin.
    OrderDetailLoop details(context.operation(), *set.get, webLogin);
    OrderListDownload pages(context.operation(), *set.source, details);
    OperationOutcome detailsEnd;
    // The handler is connected before pages.start so no finish of the detail loop is missed.
    QObject::connect(&details, &OrderDetailLoop::finished, &details,
                     [&detailsEnd](const OperationOutcome &end) { detailsEnd = end; });
    WebDownloadRequest request;
    request.side = side;
    request.accountText = name;
    request.from = filter.from;
    request.to = filter.to;
    // Codes 1..5 map to indexes 0..4: --status 2,4 sets statuses[1] and statuses[3], and "none"
    // leaves all false.
    for (int code : filter.statuses) {
        if (code >= 1 && code <= 5)
            request.statuses[size_t(code - 1)] = true;
    }
    const OperationOutcome listed = pages.start(request);
    // A list download that is not Done has already written its reason.
    if (listed.status != OperationOutcome::Status::Done)
        return CliContext::Failed; // the reason was written
    // With zero listed orders the command does not wait for the detail loop.
    if (listed.count == 0) {
        context.out() << "downloaded 0\n";
        return CliContext::Done;
    }
    // The count is printed either way; the exit status follows the detail loop's outcome.
    details.waitUntilFinished();
    context.out() << "downloaded " << detailsEnd.count << '\n';
    return detailsEnd.status == OperationOutcome::Status::Done ? CliContext::Done
                                                               : CliContext::Failed;
}

int ship(CliContext &context, const QStringList &arguments)
{
    // Shipping exists only for the sold side.
    const OrderSide side = OrderSide::Object;
    // The sold side's options and join flag, plus ignore-errors.
    const CommandLine line(arguments, ListFilterOptions::valueOptions(side),
                           ListFilterOptions::flags(side) +
                               QStringList{QStringLiteral("ignore-errors")});
    if (const int status = context.checkAccountLine(line, QStringLiteral("web ship")))
        return status;
    if (const int status = startBrowsersWorkspace(context))
        return status;
    const OperationContext &operation = context.operation();
    ListFilter filter;
    QString name, error;
    // Here, unlike download, a StoreError while reading parameters is caught and reported.
    try {
        if (!ListFilterOptions::read(line, side, operation.db, operation.clock.today(), &filter,
                                     &name, &error))
            return context.usage(error);
    } catch (const StoreError &storeError) {
        return context.fail(storeError.message());
    }
    name = name.trimmed();
    // The seller login state is filled in before the list is refreshed.
    LoginState &login = context.state().TLOGIN;
    login.ObjectName = name;
    login.ObjectShop = shopNameOf(name);
    OrderListModel model(side);
    // The order list is filled from the store before any browser starts; a failed refresh exits
    // with Failed.
    if (OrderListRefresh(operation).RefreshData(filter, model).failed())
        return CliContext::Failed;

    WebEngineBrowsers browsers;
    const BrowserSet set = browsers.set();
    WebLogin webLogin(operation, *set.login);
    // Shipping always logs in as a seller (side 1).
    if (const int status = logIn(context, 1, name, webLogin))
        return status;
    ShippingOptions options;
    options.ignoreErrors = line.has(QStringLiteral("ignore-errors"));
    // The consign step drives the send browser, which stays alive because `browsers` outlives
    // runShippingBatch.
    return runShippingBatch(context, model, std::make_unique<ConsignPageStep>(operation, *set.send),
                            options);
}

} // namespace

int runWebCommand(CliContext &context, const QStringList &arguments)
{
    // With no subcommand, value(0) is empty and the usage message is returned.
    const QString sub = arguments.value(0);
    if (sub == QLatin1String("login"))
        return login(context, arguments.mid(1));
    if (sub == QLatin1String("download"))
        return download(context, arguments.mid(1));
    if (sub == QLatin1String("ship"))
        return ship(context, arguments.mid(1));
    return context.usage(QStringLiteral("web needs login, download or ship"));
}
