/*
 * Runs the batch shipment of the sold list as a timer-driven loop. start() prunes the checked
 * rows, lets the step prepare, screens logistics companies against the store, asks for
 * confirmation and starts the tick timer. On each tick, shipNextRow() takes the first checked row,
 * reads its cells into a ShippingRow and hands it to the step. It then turns the step's outcome
 * into model changes and report entries, and either restarts the timer or finishes. The check
 * marks are the shared queue, so every path that moves on must uncheck the row it handled;
 * SendIndex, SendTotal and SentCount in the login state carry progress from start into the ticks.
 */
#include "batchshipping.h"

#include "session/debuglog.h"

#include "logistics/logisticsstore.h"
#include "orders/orderlistmodel.h"
#include "orders/rowrules.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "session/sessionstate.h"
#include "store/storeerror.h"
#include "text/tradestatus.h"

#include <QHash>
#include <QTimer>

namespace {

// CRLF joins the lines of each prompt message, the same break the step captions use.
const QString LineEnd = QStringLiteral("\r\n");

// How many order numbers the message lists for one company; a long list
// ends with the count instead.
constexpr int ListedOrdersPerCompany = 10;

// A company name as the messages show it: an empty one is named as such.
QString shownCompany(const QString &company)
{
    // A name of only spaces also counts as empty, so a blank company cell still shows as (空)
    // instead of vanishing from the message.
    return company.trimmed().isEmpty() ? QStringLiteral("(空)") : company;
}

} // namespace

QString ShippingReport::doneMessage() const
{
    QString text = QStringLiteral("完成批量发货，请确认.");
    // Only a batch with skips or earlier shipments gets the count line; a plain run of, say, 5
    // shipped rows shows the first sentence alone.
    if (skipped > 0 || alreadyShipped > 0)
        text += LineEnd + QStringLiteral("已发货 %1 项，跳过 %2 项，此前已发货 %3 项")
                              .arg(shipped)
                              .arg(skipped)
                              .arg(alreadyShipped);
    return text;
}

BatchShipping::BatchShipping(const OperationContext &context, OrderListModel &model,
                             std::unique_ptr<ShippingStep> step, QObject *parent)
    : LongOperation(context, CancelRule::ClearAtStart, parent), m_model(model),
      m_step(std::move(step)), m_options([] { return ShippingOptions(); })
{
    // Each tick ships at most one row; shipNextRow calls start() on this timer again whenever
    // another checked row follows.
    m_timer = createTickTimer(m_step->timerName(), TickIntervalMs, [this] { shipNextRow(); });
}

BatchShipping::~BatchShipping() = default;

void BatchShipping::pruneCheckedRows(OrderListModel &model)
{
    for (int r = 0; r < model.size(); ++r) {
        if (!model.isChecked(r))
            continue;
        const OrderRow &row = model.row(r);
        // A row needs a waybill number unless its method is virtual goods; a row unchecked here
        // goes straight to the next without the status test.
        if (row.subItem(SubItem::Waybill).isEmpty() &&
            row.subItem(SubItem::Method) != RowRules::virtualGoods()) {
            model.setChecked(r, false);
            continue;
        }
        // Only rows whose status text maps to Paid stay checked.
        if (StatusTextToCode(row.subItem(SubItem::Status).toString()) != TradeStatus::Paid)
            model.setChecked(r, false);
    }
}

OperationOutcome BatchShipping::start()
{
    using Status = OperationOutcome::Status;
    // A batch already running is left untouched: its timer, report and shipped-order set are not
    // reset.
    if (isBusy())
        return OperationOutcome::of(Status::Busy);

    pruneCheckedRows(m_model);
    LoginState &login = context().state.TLOGIN;
    Prompt &prompt = context().prompt;
    // Read after pruning, so -1 means no checked row survived the waybill and status checks.
    login.SendIndex = m_model.GetItemIndex();
    if (login.SendIndex == -1) {
        const QString warning = QStringLiteral("请勾选要批量发货的订单.");
        prompt.message(warning, Prompt::Icon::Warning);
        return OperationOutcome::of(Status::Refused, 0, warning);
    }
    // The checked count before rows with unknown companies are subtracted below.
    login.SendTotal = m_model.GetItemCount();

    // A step's prepare may return an outcome of its own; it is passed back unchanged before
    // anything is sent or reset.
    if (const auto refusal = m_step->prepare())
        return *refusal;

    // A company that is not listed has no code: Taobao would refuse the
    // row (API) or the page could not be filled in (web). The user learns
    // it before anything is sent.
    QList<UnknownCompanyRow> unknown;
    try {
        unknown = rowsWithUnknownCompany();
    } catch (const StoreError &error) {
        context().log.append(QStringLiteral("ERR:") + error.statement());
        prompt.message(error.message(), Prompt::Icon::Error);
        return OperationOutcome::of(Status::Failed, 0, error.message());
    }
    // The report and shipped-order set are reset only after the store read succeeded, so a failed
    // start leaves the previous batch's report readable.
    m_report = ShippingReport();
    m_shippedOrders.clear();
    if (!unknown.isEmpty()) {
        const QString message = unknownCompanyMessage(unknown);
        // When every checked row has an unknown company (e.g. 3 checked, 3 unknown), nothing could
        // ship: those rows are still skipped, so they end unchecked with the reason, and start
        // refuses without a question.
        if (unknown.size() == login.SendTotal) {
            prompt.message(message, Prompt::Icon::Warning);
            skipUnknownCompanies(unknown);
            return OperationOutcome::of(Status::Refused, 0, unknownCompanyText());
        }
        if (!prompt.ask(message + LineEnd + LineEnd +
                            QStringLiteral("是否跳过这些订单，继续发货其余的订单?"),
                        Prompt::Icon::Question))
            return OperationOutcome::of(Status::Declined);
        // E.g. 8 checked rows with 2 unknown: the confirmation below asks about 6.
        login.SendTotal -= int(unknown.size());
    }

    if (!prompt.ask(QStringLiteral("是否开始执行批量发货?  (订单数:") +
                        QString::number(login.SendTotal) + QLatin1Char(')'),
                    Prompt::Icon::Question))
        return OperationOutcome::of(Status::Declined);

    // Skipping happens only now, after both answers were Yes; a No to either question leaves the
    // unknown rows checked and unrecorded.
    skipUnknownCompanies(unknown);
    // Read again because the skips just unchecked rows, which can move the first checked row.
    login.SendIndex = m_model.GetItemIndex();
    // A cancel left over from an earlier operation does not end this batch
    // at its first tick: the user has just confirmed it.
    begin();
    showPanel(1);
    login.SentCount = 0;
    m_timer->start();
    return OperationOutcome::of(Status::Running);
}

QList<BatchShipping::UnknownCompanyRow> BatchShipping::rowsWithUnknownCompany() const
{
    LogisticsStore store(context().db);
    // Each name is looked up once, however many rows carry it.
    QHash<QString, bool> listed;
    QList<UnknownCompanyRow> unknown;
    for (int r = 0; r < m_model.size(); ++r) {
        if (!m_model.isChecked(r))
            continue;
        const OrderRow &row = m_model.row(r);
        if (row.subItem(SubItem::Method) == RowRules::virtualGoods())
            continue;
        const QString company = row.subItem(SubItem::Company).toString();
        auto known = listed.find(company);
        if (known == listed.end())
            known = listed.insert(company, store.companyByName(company).has_value());
        if (!*known)
            unknown.append({r, row.subItem(SubItem::OwnOrder).toString(), company});
    }
    return unknown;
}

QString BatchShipping::unknownCompanyMessage(const QList<UnknownCompanyRow> &rows)
{
    // Each company once, in the order its first row stands, with its rows.
    QStringList companies;
    QHash<QString, QStringList> orders;
    for (const UnknownCompanyRow &row : rows) {
        // Tested before operator[] below inserts the key, so each company enters the ordered list
        // once, at its first row.
        if (!orders.contains(row.company))
            companies.append(row.company);
        orders[row.company].append(row.orderNumber);
    }
    QString text = unknownCompanyText() + QLatin1Char(':');
    for (const QString &company : companies) {
        const QStringList &numbers = orders.value(company);
        // E.g. 12 orders for one company: the first 10 are joined with commas, then the suffix
        // states the total of 12.
        QString listed = numbers.mid(0, ListedOrdersPerCompany).join(QStringLiteral(", "));
        if (numbers.size() > ListedOrdersPerCompany)
            listed += QStringLiteral(" 等, 共 %1 项").arg(numbers.size());
        text += LineEnd + shownCompany(company) + QStringLiteral(" (订单号: ") + listed +
                QLatin1Char(')');
    }
    return text;
}

void BatchShipping::skipUnknownCompanies(const QList<UnknownCompanyRow> &rows)
{
    // The row indexes were taken when the rows were collected; nothing between collection and this
    // call changes the list order.
    for (const UnknownCompanyRow &row : rows)
        skip(row.row, row.orderNumber,
             unknownCompanyText() + QStringLiteral(": ") + shownCompany(row.company));
}

ShippingRow BatchShipping::readRow(int r) const
{
    const OrderRow &row = m_model.row(r);
    const auto cell = [&row](int subItem) { return row.subItem(subItem).toString(); };
    ShippingRow values;
    values.uniqid = cell(SubItem::Uniqid);
    values.orderNumber = cell(SubItem::OwnOrder);
    values.company = cell(SubItem::Company);
    values.waybill = cell(SubItem::Waybill);
    values.method = cell(SubItem::Method);
    // Ident code, flag colour and memo are read only on the Object side; elsewhere they stay
    // empty, and ConsignPageStep then fills no ident code.
    if (m_model.side() == OrderSide::Object) {
        values.identCode = cell(SubItem::IdentCode).trimmed();
        values.flagColour = cell(SubItem::FlagColour);
        values.memo = cell(SubItem::Memo);
    }
    return values;
}

int BatchShipping::rowNow(const ShippingRow &shipped, int rowBefore) const
{
    // Both Uniqid and order number must match, so two rows carrying one order number are still
    // told apart.
    const auto holds = [this, &shipped](int r) {
        return r >= 0 && r < m_model.size() &&
               m_model.row(r).subItem(SubItem::Uniqid) == shipped.uniqid &&
               m_model.row(r).subItem(SubItem::OwnOrder) == shipped.orderNumber;
    };
    // The old index is the usual case and is checked first; otherwise a linear scan, and -1 when
    // the row is gone.
    if (holds(rowBefore))
        return rowBefore;
    for (int r = 0; r < m_model.size(); ++r) {
        if (holds(r))
            return r;
    }
    return -1;
}

void BatchShipping::record(const ShippedRow &row)
{
    m_report.rows.append(row);
    // Emitted right after the append, so listeners see each row while the batch is still running.
    emit rowFinished(row);
}

void BatchShipping::skip(int r, const QString &orderNumber, const QString &reason)
{
    context().log.append(QStringLiteral("SYS:跳过订单 ") + orderNumber + QStringLiteral(": ") +
                         reason);
    // A negative r means the row was not found again; the skip is still logged, reported and
    // counted.
    if (r >= 0) {
        m_model.setChecked(r, false);
        m_model.setRefusal(r, reason);
    }
    record({orderNumber, ShippedRow::Outcome::Skipped, reason});
    ++m_report.skipped;
}

void BatchShipping::markShipped(int r)
{
    if (r < 0)
        return;
    m_model.setChecked(r, false);
    // Clears a refusal left from an earlier skipped attempt at this row.
    m_model.setRefusal(r, QString());
    m_model.setSubItem(r, SubItem::Status, StatusCodeToText(TradeStatus::Shipped));
}

void BatchShipping::endWithDoneMessage()
{
    // An empty final caption leaves the last row's caption in place while the panel is hidden.
    const QString caption = m_step->finalCaption();
    if (!caption.isEmpty())
        context().progress.setCaption(caption);
    context().progress.hide();
    context().prompt.message(m_report.doneMessage(), Prompt::Icon::Information);
    // The reported count is shipped only; rows found already shipped are not included.
    finish(OperationOutcome::of(OperationOutcome::Status::Done, m_report.shipped));
}

void BatchShipping::shipNextRow()
{
    using Status = OperationOutcome::Status;
    // A step whose endsOnCancel is false keeps shipping through a cancel request until the queue
    // is empty.
    if (m_step->endsOnCancel() && cancelRequested()) {
        // The cancel button has already hidden the panel.
        finish(OperationOutcome::of(Status::Cancelled, m_report.shipped), Panel::KeepShown);
        return;
    }

    LoginState &login = context().state.TLOGIN;
    // Read at every tick because the user may check or uncheck rows between ticks; no checked row
    // left ends the batch as Done.
    login.SendIndex = m_model.GetItemIndex();
    if (login.SendIndex == -1) {
        endWithDoneMessage();
        return;
    }

    const ShippingRow row = readRow(login.SendIndex);
    // One sold order listed on two rows (matched by two bought orders) is
    // shipped once: its later rows are unchecked and passed over.
    if (m_shippedOrders.contains(row.orderNumber)) {
        skip(login.SendIndex, row.orderNumber, QStringLiteral("同一订单已在本批发货"));
        // The skip unchecked the duplicate, so the next checked row is taken; the timer restarts
        // without shipping and SentCount does not grow.
        login.SendIndex = m_model.GetItemIndex();
        if (login.SendIndex == -1) {
            endWithDoneMessage();
            return;
        }
        m_timer->start();
        return;
    }
    Progress &progress = context().progress;
    progress.setCaption(m_step->caption(row, login.SentCount, login.SendTotal));
    progress.show();
    progress.setCount(login.SentCount, login.SendTotal);

    // Options are read for each row, so toggling a check box mid-batch affects the next row.
    const ShippingOptions options = m_options();
    const ShippingStepResult result = m_step->ship(row, options);

    // The list may have been sorted or changed while Taobao answered: the
    // row is found again by its key, and a row that is gone is left alone.
    const int r = rowNow(row, login.SendIndex);
    Prompt &prompt = context().prompt;
    switch (result.outcome) {
    case ShippingStepResult::Outcome::Refused:
        // Without ignore errors a refusal stops the batch like a failure; with it the row is
        // skipped and the loop continues.
        if (!options.ignoreErrors) {
            prompt.message(result.message, result.icon);
            record({row.orderNumber, ShippedRow::Outcome::Failed, result.reason});
            finish(OperationOutcome::of(Status::Failed, m_report.shipped, result.reason));
            return;
        }
        skip(r, row.orderNumber, result.reason);
        break;
    // A failure stops the batch whatever ignore errors says.
    case ShippingStepResult::Outcome::Failed:
        prompt.message(result.message, result.icon);
        record({row.orderNumber, ShippedRow::Outcome::Failed, result.reason});
        finish(OperationOutcome::of(Status::Failed, m_report.shipped, result.reason));
        return;
    case ShippingStepResult::Outcome::ShippedNotRecorded:
        // Taobao has shipped the order, but the store does not know it: the
        // batch stops here with the panel shown, so the user sees where it
        // ended.
        if (r >= 0) {
            m_model.setChecked(r, false);
            m_model.setRefusal(r, QString());
        }
        prompt.message(result.message, result.icon);
        record({row.orderNumber, ShippedRow::Outcome::Shipped, QString()});
        ++m_report.shipped;
        finish(OperationOutcome::of(Status::Failed, m_report.shipped, result.reason),
               Panel::KeepShown);
        return;
    case ShippingStepResult::Outcome::Cancelled:
        finish(OperationOutcome::of(Status::Cancelled, m_report.shipped), Panel::KeepShown);
        return;
    case ShippingStepResult::Outcome::AlreadyShipped:
        // A shipment Taobao took before (its answer was lost): the order is
        // served, and counted apart.
        markShipped(r);
        // Counted apart from shipped, so the finished count leaves these rows out.
        ++m_report.alreadyShipped;
        // Listed so that a later row of the same order is skipped as a duplicate.
        m_shippedOrders.insert(row.orderNumber);
        record({row.orderNumber, ShippedRow::Outcome::Shipped, result.reason});
        break;
    case ShippingStepResult::Outcome::Shipped:
        markShipped(r);
        record({row.orderNumber, ShippedRow::Outcome::Shipped, QString()});
        ++m_report.shipped;
        m_shippedOrders.insert(row.orderNumber);
        break;
    }

    // The handled row was unchecked above (unless it was gone), so this finds the next row in the
    // queue.
    login.SendIndex = m_model.GetItemIndex();
    if (login.SendIndex == -1) {
        endWithDoneMessage();
        return;
    }
    // Counts rows the step handled, including ones skipped under ignore errors; e.g. the third
    // row's caption shows 2 of the total.
    ++login.SentCount;
    m_timer->start();
}
