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

    // "完成批量发货，请确认."; when a row was skipped or had been shipped
    // before, a second line with the counts: "已发货 N 项，跳过 M 项，此前已发货 K 项".
    QString doneMessage() const;
};

// Ships the checked rows of the sold list one after the other, one row per
// tick of the step's timer, through a shipping step of the chosen interface.
// The check marks are the work queue: each tick takes the first row still
// checked, so rows the user checks or unchecks during the batch count. A
// shipped row is unchecked and shows "卖家已发货"; a refused row stops the
// batch, or is unchecked and skipped under "忽略发货错误".
//
// Before the confirmation, the checked rows whose logistics company is not in
// the company list are named in one message: the user either skips them and
// ships the rest, or stops. Virtual goods need no company.
//
// A skipped row keeps its reason as the row's refusal (its tooltip) and in
// the debug log.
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

    // Prunes the checked rows, lets the step prepare, checks the rows'
    // logistics companies, asks, and starts the batch. Running when it
    // started; otherwise Busy, Refused (nothing left to ship, the step
    // refused, or no checked row has a listed company; warned), Declined (a
    // question answered No), or Failed (the company list could not be read).
    OperationOutcome start();

    const ShippingReport &report() const { return m_report; }
    QTimer *timer() const { return m_timer; }
    ShippingStep &step() const { return *m_step; }

    // Unchecks the checked rows that cannot be shipped: no waybill number
    // unless virtual goods, or a status other than paid.
    static void pruneCheckedRows(OrderListModel &model);

    // The start of the message that names the rows whose logistics company
    // is not in the company list, and of each such row's refusal.
    static QString unknownCompanyText() { return QStringLiteral("物流公司不在快递公司列表中"); }

signals:
    // A row is done with (shipped, skipped or failed), as soon as it is: a
    // batch that is killed still leaves a record of what went out.
    void rowFinished(const ShippedRow &row);

private:
    // A checked row whose logistics company is not in the company list.
    struct UnknownCompanyRow
    {
        int row;
        QString orderNumber;
        QString company;
    };
    // The checked rows, other than virtual goods, whose company is not
    // listed, in list order. Throws StoreError.
    QList<UnknownCompanyRow> rowsWithUnknownCompany() const;
    // The message naming each unknown company once with its rows.
    static QString unknownCompanyMessage(const QList<UnknownCompanyRow> &rows);
    // Unchecks the rows and reports them skipped.
    void skipUnknownCompanies(const QList<UnknownCompanyRow> &rows);

    // Adds a row to the report and says so.
    void record(const ShippedRow &row);
    // Unchecks row r (when it is still there), reports it skipped for
    // `reason` and keeps the reason on the row and in the debug log.
    void skip(int r, const QString &orderNumber, const QString &reason);
    // Unchecks row r (when it is still there) and shows it shipped.
    void markShipped(int r);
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
