#pragma once

#include "session/longoperation.h"
#include "shippingstep.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class OrderListModel;
class QTimer;

// What happened to one row of a batch.
struct ShippedRow
{
    enum class Outcome { Shipped, Skipped, Failed };

    QString orderNumber;
    Outcome outcome = Outcome::Shipped;
    QString reason; // why it was refused; empty when shipped
};

// The rows of a batch in the order they were worked on, with their counts.
struct ShippingReport
{
    QList<ShippedRow> rows;
    int shipped = 0;
    int skipped = 0;
    int alreadyShipped = 0; // shipped before on Taobao, now recorded as such
};

// Ships the checked rows of the sold list one after the other, one row per
// tick of the step's timer, through a shipping step of the chosen interface.
// The check marks are the work queue: each tick takes the first row still
// checked, so rows the user checks or unchecks during the batch count. A
// shipped row is unchecked and shows "卖家已发货"; a refused row stops the
// batch, or is unchecked and skipped under "忽略发货错误".
//
// `finished` reports Done (no checked row left), Cancelled (the cancel button,
// where the step ends on it) or Failed (a refusal or a store error stopped
// the batch); the count is the rows shipped.
class BatchShipping : public LongOperation
{
    Q_OBJECT
public:
    static constexpr int TickIntervalMs = 100;

    BatchShipping(const OperationContext &context, OrderListModel &model,
                  std::unique_ptr<ShippingStep> step, QObject *parent = nullptr);
    ~BatchShipping() override;

    // The options as the check boxes hold them, asked at every row.
    void setOptionsSource(std::function<ShippingOptions()> source)
    {
        m_options = std::move(source);
    }
    void setOptions(const ShippingOptions &options)
    {
        m_options = [options] { return options; };
    }

    // Prunes the checked rows, lets the step prepare, asks, and starts the
    // batch. Running when it started; otherwise Busy, Refused (nothing left
    // to ship, or the step refused; warned), Declined, or Failed.
    OperationOutcome start();

    const ShippingReport &report() const { return m_report; }
    QTimer *timer() const { return m_timer; }
    ShippingStep &step() const { return *m_step; }

    // Unchecks the checked rows that cannot be shipped: no waybill number
    // unless virtual goods, or a status other than paid.
    static void pruneCheckedRows(OrderListModel &model);

signals:
    // A row is done with (shipped, skipped or failed), as soon as it is: a
    // batch that is killed still leaves a record of what went out.
    void rowFinished(const ShippedRow &row);

private:
    // Adds a row to the report and says so.
    void record(const ShippedRow &row);
    void shipNextRow();
    ShippingRow readRow(int row) const;
    // The list row holding `shipped` now: found by its store key.
    int rowNow(const ShippingRow &shipped, int rowBefore) const;
    void endWithDoneMessage();

    OrderListModel &m_model;
    std::unique_ptr<ShippingStep> m_step;
    std::function<ShippingOptions()> m_options;
    QTimer *m_timer;
    ShippingReport m_report;
    // The order numbers shipped in this batch.
    QSet<QString> m_shippedOrders;
};
