// api download|ship: the sold side's work through the TOP API, with the same
// workflows, checks and messages as the window in API mode.

#include "clicommands.h"
#include "clicontext.h"
#include "commandline.h"
#include "config/appsettings.h"
#include "listfilteroptions.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "platform/clock.h"
#include "session/consoleprompt.h"
#include "session/sessionstate.h"
#include "shipping/apishippingstep.h"
#include "shipping/batchshipping.h"
#include "store/parameters.h"
#include "store/storeerror.h"
#include "top/networktoptransport.h"
#include "top/topclient.h"
#include "top/tradesdownload.h"

#include <QDate>

namespace {

// The seller account chosen with --account, as the picker would set it; the
// command line works in API mode. The window's closing boxes are left out:
// the command prints its own summary.
void chooseAccount(CliContext &context, const QString &name)
{
    // Must run after startWorkspace, because state() reads the session that startWorkspace
    // creates. It switches the session to the TOP API interface and fills the seller-side login.
    // The shop name is derived from the trimmed name, so the two login fields always match. Quiet
    // information stops the prompt's closing boxes.
    SessionState &state = context.state();
    state.interfaceType = InterfaceType::TopApi;
    state.TLOGIN.ObjectName = name.trimmed();
    state.TLOGIN.ObjectShop = shopNameOf(state.TLOGIN.ObjectName);
    context.prompt().setQuietInformation(true);
}

// Checks the words, opens the workspace and builds the date range. It then runs TradesDownload
// through a TopClient on the network transport and waits for the result. It prints "downloaded N"
// only when the final outcome is Done.
int download(CliContext &context, const QStringList &arguments)
{
    const CommandLine line(
        arguments, {QStringLiteral("account"), QStringLiteral("from"), QStringLiteral("to")},
        {QStringLiteral("all-statuses"), QStringLiteral("ignore-errors")});
    // Done is 0, so this branch is taken only when checkAccountLine has already written a usage
    // error.
    if (const int status = context.checkAccountLine(line, QStringLiteral("api download")))
        return status;
    if (!context.startWorkspace())
        return CliContext::Failed;
    // operation() is valid only after startWorkspace has succeeded.
    const OperationContext &operation = context.operation();

    // The range the sold side shows at start, unless given.
    TradesDownloadOptions options;
    try {
        // The default range starts SoldDaysBack days before today, with 7 as the default the call
        // passes. If that is 7, the range covers the last seven days up to today. Reading the
        // parameter can throw StoreError, which ends the run with Failed.
        options.from = operation.clock.today().addDays(
            -GetIntParameter(operation.db, ParameterKey::SoldDaysBack, 7));
    } catch (const StoreError &error) {
        return context.fail(error.message());
    }
    options.to = operation.clock.today();
    QString error;
    // --from and --to replace the defaults. If --from fails, --to is not read, and the command
    // ends with Usage and the reader's message.
    if (!ListFilterOptions::readDateOption(line, QStringLiteral("from"), &options.from, &error) ||
        !ListFilterOptions::readDateOption(line, QStringLiteral("to"), &options.to, &error))
        return context.usage(error);
    options.allStatuses = line.has(QStringLiteral("all-statuses"));
    // The raw text goes to the download options, while chooseAccount stores a trimmed copy in the
    // session.
    options.accountText = line.value(QStringLiteral("account"));
    const bool ignoreErrors = line.has(QStringLiteral("ignore-errors"));

    chooseAccount(context, line.value(QStringLiteral("account")));
    NetworkTopTransport transport;
    TopClient client(transport, operation.log, operation.clock, operation.settings.top.url);
    TradesDownload trades(operation, client);
    // The lambda copies the flag, so the answer stays the same for the whole run.
    trades.setIgnoreErrors([ignoreErrors] { return ignoreErrors; });

    OperationOutcome result;
    // The lambda writes into result by reference. Both result and trades live until this function
    // returns, and trades is the connection's context.
    QObject::connect(&trades, &TradesDownload::finished, &trades,
                     [&result](const OperationOutcome &done) { result = done; });
    // start either finishes at once and returns its outcome, or returns Running. In the Running
    // case waitUntilFinished blocks until finished stores the outcome in result. An immediate
    // outcome is copied directly, because only the Running path waits for the signal.
    const OperationOutcome started = trades.start(options);
    if (started.status == OperationOutcome::Status::Running)
        trades.waitUntilFinished();
    else
        result = started;
    // Any status other than Done is a failure. A message is written only when the prompt has not
    // already reported one, so a reason never appears twice.
    if (result.status != OperationOutcome::Status::Done) {
        // A refusal was shown already; a store error the window only logs.
        if (!context.prompt().failed())
            return context.fail(result.error);
        return CliContext::Failed;
    }
    context.out() << QStringLiteral("downloaded %1").arg(result.count) << '\n';
    return CliContext::Done;
}

// Reads the sold-side list filters plus three shipping flags and fills the model the way the
// window's list would. It then passes the model's pre-checked rows to runShippingBatch with an API
// shipping step.
int ship(CliContext &context, const QStringList &arguments)
{
    const OrderSide side = OrderSide::Object;
    // The accepted words are the list filter options for this side plus ignore-errors, resend and
    // no-flag. Any other option is a usage error.
    const CommandLine line(arguments, ListFilterOptions::valueOptions(side),
                           ListFilterOptions::flags(side) +
                               QStringList{QStringLiteral("ignore-errors"),
                                           QStringLiteral("resend"), QStringLiteral("no-flag")});
    if (const int status = context.checkAccountLine(line, QStringLiteral("api ship")))
        return status;
    if (!context.startWorkspace())
        return CliContext::Failed;
    const OperationContext &operation = context.operation();

    ListFilter filter;
    QString accountName;
    QString error;
    // Resolving the filters reads the store and can throw StoreError. That error is reported with
    // fail, while a bad filter gives Usage.
    try {
        if (!ListFilterOptions::read(line, side, operation.db, operation.clock.today(), &filter,
                                     &accountName, &error))
            return context.usage(error);
    } catch (const StoreError &storeError) {
        return context.fail(storeError.message());
    }

    // The account name returned by the filter reader is used here, not the raw --account text.
    chooseAccount(context, accountName);
    OrderListModel model(side);
    OrderListRefresh refresh(operation);
    // A failed refresh returns Failed without a message of its own, the same way
    // fillListFromOptions does.
    if (refresh.RefreshData(filter, model).failed())
        return CliContext::Failed;

    NetworkTopTransport transport;
    // client is declared in this scope, so it lasts through the whole runShippingBatch call that
    // the step built from it runs in.
    TopClient client(transport, operation.log, operation.clock, operation.settings.top.url);
    ShippingOptions options;
    options.ignoreErrors = line.has(QStringLiteral("ignore-errors"));
    options.resend = line.has(QStringLiteral("resend"));
    options.noFlag = line.has(QStringLiteral("no-flag"));
    return runShippingBatch(context, model, std::make_unique<ApiShippingStep>(operation, client),
                            options);
}

} // namespace

// Dispatches on the first word and passes the remaining words to the subcommand. An empty list or
// an unknown word gives Usage.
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
