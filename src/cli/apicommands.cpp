// api download|ship: the sold side's work through the TOP API, with the same
// workflows, checks and messages as the window in API mode.

#include "clicommands.h"
#include "clicontext.h"
#include "commandline.h"
#include "listfilteroptions.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "session/consoleprompt.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/sessionstate.h"
#include "session/workspace.h"
#include "shipping/apibatchshipping.h"
#include "store/parameters.h"
#include "store/storeerror.h"
#include "top/networktoptransport.h"
#include "top/topclient.h"
#include "top/tradesdownload.h"

#include <QDate>
#include <QEventLoop>

namespace {

// The workflows' messages on the console: questions are answered yes, the
// warnings and errors go to standard error, and the closing information box
// is left out: the command prints its own summary instead.
class ApiPrompt : public Prompt
{
public:
    explicit ApiPrompt(ConsolePrompt &console) : m_console(console) {}

    void message(const QString &text, Icon icon, const QString &caption) override
    {
        if (icon == Icon::Information)
            return;
        m_shown = true;
        m_console.message(text, icon, caption);
    }
    bool ask(const QString &, Icon, const QString &) override { return true; }
    QString openFileName(const QString &, const QString &, const QString &) override
    {
        return QString();
    }
    QString saveFileName(const QString &, const QString &, const QString &,
                         const QString &) override
    {
        return QString();
    }

    // Whether a warning or an error reached the console.
    bool shown() const { return m_shown; }

private:
    ConsolePrompt &m_console;
    bool m_shown = false;
};

// The seller account chosen with --account, as the picker would set it.
void chooseAccount(SessionState &state, const QString &name)
{
    state.interfaceType = InterfaceType::TopApi;
    state.TLOGIN.ObjectName = name.trimmed();
    state.TLOGIN.ObjectShop = shopNameOf(state.TLOGIN.ObjectName);
}

bool readDate(const CommandLine &line, const QString &option, QDate *date, QString *error)
{
    if (!line.has(option))
        return true;
    *date = QDate::fromString(line.value(option), QStringLiteral("yyyy-MM-dd"));
    if (date->isValid())
        return true;
    *error = QStringLiteral("--%1 needs a date YYYY-MM-DD, not %2").arg(option, line.value(option));
    return false;
}

QString outcomeText(ShippedRow::Outcome outcome)
{
    switch (outcome) {
    case ShippedRow::Outcome::Shipped:
        return QStringLiteral("shipped");
    case ShippedRow::Outcome::Skipped:
        return QStringLiteral("skipped");
    case ShippedRow::Outcome::Failed:
        break;
    }
    return QStringLiteral("failed");
}

int download(CliContext &context, const QStringList &arguments)
{
    const CommandLine line(
        arguments, {QStringLiteral("account"), QStringLiteral("from"), QStringLiteral("to")},
        {QStringLiteral("all-statuses"), QStringLiteral("ignore-errors")});
    if (const int status = context.checkAccountLine(line, QStringLiteral("api download")))
        return status;
    if (!context.startWorkspace())
        return CliContext::Failed;
    Workspace &workspace = context.workspace();

    // The range the sold side shows at start, unless given.
    TradesDownloadOptions options;
    try {
        options.from = QDate::currentDate().addDays(
            -GetIntParameter(workspace.db(), ParameterKey::SoldDaysBack, 7));
    } catch (const StoreError &error) {
        return context.fail(error.message());
    }
    options.to = QDate::currentDate();
    QString error;
    if (!readDate(line, QStringLiteral("from"), &options.from, &error) ||
        !readDate(line, QStringLiteral("to"), &options.to, &error))
        return context.usage(error);
    options.allStatuses = line.has(QStringLiteral("all-statuses"));
    options.accountText = line.value(QStringLiteral("account"));
    const bool ignoreErrors = line.has(QStringLiteral("ignore-errors"));

    SessionState state;
    chooseAccount(state, line.value(QStringLiteral("account")));
    SilentProgress progress;
    DebugLog log;
    ApiPrompt prompt(context.prompt());
    NetworkTopTransport transport;
    TopClient client(transport, log, workspace.settings().top.url);
    TradesDownload trades(workspace.db(), state, progress, log, prompt, client,
                          workspace.settings().top);
    trades.setIgnoreErrors([ignoreErrors] { return ignoreErrors; });

    QEventLoop loop;
    TradesDownload::Result result;
    QObject::connect(&trades, &TradesDownload::finished, &loop,
                     [&loop, &result](const TradesDownload::Result &done) {
                         result = done;
                         loop.quit();
                     });
    if (trades.downtradesClick(options) != TradesDownload::Start::Started)
        return CliContext::Failed;
    if (trades.isRunning())
        loop.exec();

    if (result.failed) {
        // A refusal was shown already; a store error the window only logs.
        if (!prompt.shown())
            return context.fail(result.error);
        return CliContext::Failed;
    }
    context.out() << QStringLiteral("downloaded %1").arg(result.downloaded) << '\n';
    return CliContext::Done;
}

int ship(CliContext &context, const QStringList &arguments)
{
    const OrderSide side = OrderSide::Object;
    const CommandLine line(arguments, ListFilterOptions::valueOptions(side),
                           ListFilterOptions::flags(side) +
                               QStringList{QStringLiteral("ignore-errors"),
                                           QStringLiteral("resend"), QStringLiteral("no-flag")});
    if (const int status = context.checkAccountLine(line, QStringLiteral("api ship")))
        return status;
    if (!context.startWorkspace())
        return CliContext::Failed;
    Workspace &workspace = context.workspace();

    ListFilter filter;
    QString accountName;
    QString error;
    try {
        if (!ListFilterOptions::read(line, side, workspace.db(), &filter, &accountName, &error))
            return context.usage(error);
    } catch (const StoreError &storeError) {
        return context.fail(storeError.message());
    }

    SessionState state;
    chooseAccount(state, accountName);
    SilentProgress progress;
    DebugLog log;
    ApiPrompt prompt(context.prompt());
    OrderListModel model(side);
    OrderListRefresh refresh(workspace.db(), state, progress, log, prompt);
    if (refresh.RefreshData(filter, model).failed)
        return CliContext::Failed;

    NetworkTopTransport transport;
    TopClient client(transport, log, workspace.settings().top.url);
    ApiBatchShipping shipping(workspace.db(), state, progress, log, prompt, client,
                              workspace.settings().top, model);
    ShippingOptions options;
    options.ignoreErrors = line.has(QStringLiteral("ignore-errors"));
    options.resend = line.has(QStringLiteral("resend"));
    options.noFlag = line.has(QStringLiteral("no-flag"));
    shipping.setOptions(options);

    QEventLoop loop;
    ShippingResult result;
    QObject::connect(&shipping, &ApiBatchShipping::finished, &loop,
                     [&loop, &result](const ShippingResult &done) {
                         result = done;
                         loop.quit();
                     });
    if (shipping.SendClick() != ApiBatchShipping::Start::Started)
        return CliContext::Failed;
    if (shipping.isRunning())
        loop.exec();

    QTextStream &out = context.out();
    for (const ShippedRow &row : std::as_const(result.rows))
        out << tableLine({row.orderNumber, outcomeText(row.outcome), row.reason}) << '\n';
    out << QStringLiteral("shipped %1, skipped %2").arg(result.shipped).arg(result.skipped) << '\n';
    return result.stopped ? CliContext::Failed : CliContext::Done;
}

} // namespace

int runApiCommand(CliContext &context, const QStringList &arguments)
{
    if (arguments.isEmpty())
        return context.usage(QStringLiteral("api needs download or ship"));
    const QString command = arguments.first();
    if (command == QLatin1String("download"))
        return download(context, arguments.mid(1));
    if (command == QLatin1String("ship"))
        return ship(context, arguments.mid(1));
    return context.usage(QStringLiteral("unknown api command %1").arg(command));
}
