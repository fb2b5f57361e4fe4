// The shipping batch of "api ship" and "web ship": the same driver, its rows
// reported line by line.

#include "clicommands.h"
#include "clicontext.h"
#include "shipping/batchshipping.h"

namespace {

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

} // namespace

int runShippingBatch(CliContext &context, OrderListModel &model, std::unique_ptr<ShippingStep> step,
                     const ShippingOptions &options)
{
    BatchShipping shipping(context.operation(), model, std::move(step));
    shipping.setOptions(options);

    OperationOutcome result;
    QObject::connect(&shipping, &BatchShipping::finished, &shipping,
                     [&result](const OperationOutcome &done) { result = done; });
    // Each row's line goes out as soon as the row is done.
    QTextStream &out = context.out();
    QObject::connect(
        &shipping, &BatchShipping::rowFinished, &shipping, [&out](const ShippedRow &row) {
            out << tableLine({row.orderNumber, outcomeText(row.outcome), row.reason}) << '\n';
            out.flush();
        });
    // A batch refused at its start ships nothing: exit 1. Rows refused
    // before it (no listed logistics company) were reported; their count
    // closes the output as after a batch.
    const bool started = shipping.start().status == OperationOutcome::Status::Running;
    if (!started && shipping.report().rows.isEmpty())
        return CliContext::Failed;
    if (started)
        shipping.waitUntilFinished();

    const ShippingReport &report = shipping.report();
    out << QStringLiteral("shipped %1, skipped %2").arg(report.shipped).arg(report.skipped);
    // Orders Taobao had shipped before (their answer lost) are counted apart.
    if (report.alreadyShipped > 0)
        out << QStringLiteral(", already shipped %1").arg(report.alreadyShipped);
    out << '\n';
    return !started || result.failed() ? CliContext::Failed : CliContext::Done;
}
