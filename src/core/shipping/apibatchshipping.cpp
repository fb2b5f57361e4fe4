/*
 * Runs a batch shipment through the TOP API as a chain of single-shot timer ticks, one checked row
 * per tick. SendClick prunes the checks, authorizes the seller account, asks the user, resets the
 * cancel flag and the result, and starts the timer. Each tick reads the current checked row, looks
 * up its company code, sends the memo and the shipment, then unchecks the row and restarts the
 * timer. The check marks, the LoginState counters and m_result carry state between ticks. Every
 * ending path goes through endBatch, which clears m_running and emits finished with the collected
 * result.
 */
#include "apibatchshipping.h"

#include "config/appsettings.h"
#include "logistics/logisticsstore.h"
#include "orders/orderlistmodel.h"
#include "orders/rowrules.h"
#include "sellerauthorization.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "text/tradestatus.h"

#include <QTimer>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

QString doneMessage()
{
    return QStringLiteral("完成批量发货，请确认.");
}

// Reads one cell of a row as text; the row index must be valid in the model.
QString cell(const OrderListModel &model, int row, int subItem)
{
    return model.row(row).subItem(subItem).toString();
}

} // namespace

// m_options gives all options off until setOptionsSource or setOptions replaces it. The timer is a
// child of this object and is destroyed with it.
ApiBatchShipping::ApiBatchShipping(Database &db, SessionState &state, Progress &progress,
                                   DebugLog &log, Prompt &prompt, TopClient &client,
                                   const TopSettings &top, OrderListModel &model, QObject *parent)
    : QObject(parent), m_db(db), m_state(state), m_progress(progress), m_log(log), m_prompt(prompt),
      m_client(client), m_top(top), m_model(model), m_options([] { return ShippingOptions(); }),
      m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("_TimerUpload"));
    m_timer->setInterval(TickIntervalMs);
    // Single-shot means a new tick is scheduled only once the current row is finished, so two rows
    // are never worked on at the same time.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ApiBatchShipping::TimerUploadTimer);
}

// Returns the colour's position in the list plus one, by exact match: "绿色" at index 2 gives "3".
// Any other text, including an empty one, gives "0".
QString ApiBatchShipping::flagCode(const QString &colour)
{
    static const QString colours[] = {QStringLiteral("红色"), QStringLiteral("黄色"),
                                      QStringLiteral("绿色"), QStringLiteral("蓝色"),
                                      QStringLiteral("粉红色")};
    for (int i = 0; i < 5; ++i) {
        if (colour == colours[i])
            return QString::number(i + 1);
    }
    return QStringLiteral("0");
}

// Unchecked rows are left alone. A checked row is unchecked when it has no waybill and is not
// virtual goods. It is also unchecked when its status text does not map to Paid, so a
// virtual-goods row must still be paid.
void ApiBatchShipping::pruneCheckedRows(OrderListModel &model)
{
    for (int r = 0; r < model.size(); ++r) {
        if (!model.isChecked(r))
            continue;
        const OrderRow &row = model.row(r);
        if (row.subItem(SubItem::Waybill).isEmpty() &&
            row.subItem(SubItem::Method) != RowRules::virtualGoods()) {
            model.setChecked(r, false);
            continue;
        }
        if (StatusTextToCode(row.subItem(SubItem::Status).toString()) != TradeStatus::Paid)
            model.setChecked(r, false);
    }
}

ApiBatchShipping::Start ApiBatchShipping::SendClick()
{
    // A shown progress panel means another long operation holds it, so no batch starts.
    if (m_running || m_progress.isVisible())
        return Start::Busy;

    pruneCheckedRows(m_model);
    LoginState &login = m_state.TLOGIN;
    // -1 means no checked row remains; the pruning above may have unchecked them all.
    login.SendIndex = m_model.GetItemIndex();
    if (login.SendIndex == -1) {
        m_prompt.message(QStringLiteral("请勾选要批量发货的订单."), Prompt::Icon::Warning);
        return Start::NothingToShip;
    }
    // SendTotal is the checked count at start; it feeds the question and the progress display.
    login.SendTotal = m_model.GetItemCount();

    // Each outcome other than Ready returns at once; per the Start values, its message has already
    // been shown.
    switch (SellerAuthorization::authorizeClient(m_db, m_top, login, m_client, m_prompt, m_log)) {
    case SellerAuthorization::Outcome::NotAuthorized:
        return Start::NotAuthorized;
    case SellerAuthorization::Outcome::StoreFailed:
        return Start::StoreFailed;
    case SellerAuthorization::Outcome::Ready:
        break;
    }

    if (!m_prompt.ask(QStringLiteral("是否开始执行批量发货?  (订单数:") +
                          QString::number(login.SendTotal) + QLatin1Char(')'),
                      Prompt::Icon::Question))
        return Start::Declined;

    // A cancel left over from an earlier operation must not end this batch
    // at its first tick: the user has just confirmed it.
    m_state.CancelRequested = false;
    m_result = ShippingResult();
    m_running = true;
    // The panel is set up and shown before the first tick, and SentCount restarts at zero for the
    // caption.
    m_progress.ShowProcessPanel(1);
    m_progress.show();
    login.SentCount = 0;
    // The first row is worked on after TickIntervalMs, from the event loop, not inside this call.
    m_timer->start();
    return Start::Started;
}

void ApiBatchShipping::TimerUploadTimer()
{
    m_timer->stop();
    // Cancel is checked only at the start of a tick, so a row whose requests were sent is finished
    // before the batch ends.
    if (m_state.CancelRequested) {
        // The cancel button has already hidden the panel.
        m_result.cancelled = true;
        endBatch();
        return;
    }

    LoginState &login = m_state.TLOGIN;
    // The row is read again on each tick, because the user may change the checks between ticks.
    login.SendIndex = m_model.GetItemIndex();
    // No checked row is left, for example because the user unchecked the rest, so the batch ends
    // normally.
    if (login.SendIndex == -1) {
        m_progress.hide();
        m_prompt.message(doneMessage(), Prompt::Icon::Information);
        endBatch();
        return;
    }

    const int r = login.SendIndex;
    const QString orderNumber = cell(m_model, r, SubItem::OwnOrder);
    const QString company = cell(m_model, r, SubItem::Company);
    const QString waybill = cell(m_model, r, SubItem::Waybill);
    const QString method = cell(m_model, r, SubItem::Method);
    const QString colour = cell(m_model, r, SubItem::FlagColour);
    const QString memo = cell(m_model, r, SubItem::Memo);

    // An unknown company leaves the code empty. A store error stops the batch with the panel
    // hidden and sends no request.
    QString code;
    try {
        if (const auto found = LogisticsStore(m_db).companyByName(company))
            code = found->buttonId.trimmed();
    } catch (const StoreError &error) {
        m_log.append(QStringLiteral("ERR:") + error.statement());
        m_prompt.message(error.message(), Prompt::Icon::Error);
        m_progress.hide();
        stopBatch(error.message());
        return;
    }
    m_log.append(QStringLiteral("发货方式:") + method + QStringLiteral(",物流代码") + code +
                 QStringLiteral(" ,物流公司名") + company);

    // The caption counts the rows finished before this one: with SentCount 2 and SendTotal 5 it
    // reads 2/5 while the third row is sent.
    m_progress.setCaption(QStringLiteral("正在发货中...") + QString::number(login.SentCount) +
                          QLatin1Char('/') + QString::number(login.SendTotal) +
                          QStringLiteral(" (订单号:") + orderNumber + QLatin1Char(')') + LineEnd +
                          method + QStringLiteral("，物流公司:") + company +
                          QStringLiteral("，运单号：") + waybill);
    m_progress.show();
    m_progress.setCount(login.SentCount, login.SendTotal);

    // The network calls, the store update and the scheduling of the next tick all happen inside
    // this call.
    taobao_logistics_offline_send(orderNumber, waybill, code, method, colour, memo);
}

QString ApiBatchShipping::taobao_trade_memo_add(const QString &orderNumber, const QString &colour,
                                                const QString &memo, bool update)
{
    m_client.clearLastReply();
    // The memo is URL-escaped from its UTF-8 bytes, and the flag is the colour's code, "0" for no
    // or an unknown colour.
    return m_client.call({QStringLiteral("tid=") + orderNumber,
                          QStringLiteral("flag=") + flagCode(colour),
                          QStringLiteral("memo=") + TopClient::UrlEscape(memo.toUtf8()),
                          update ? QStringLiteral("method=taobao.trade.memo.update")
                                 : QStringLiteral("method=taobao.trade.memo.add")});
}

void ApiBatchShipping::taobao_logistics_offline_send(const QString &orderNumber,
                                                     const QString &waybill,
                                                     const QString &companyCode,
                                                     const QString &method, const QString &colour,
                                                     const QString &memo)
{
    // Options are read once per row, so a check box changed during the batch counts from the next
    // row.
    const ShippingOptions options = m_options();

    // A row with a colour always gets its memo written; a memo text alone
    // only while "不执行标旗" is off. A trade that already has a memo refuses
    // the add, and then the memo is replaced.
    const bool memoStep = !colour.isEmpty() || (!memo.isEmpty() && !options.noFlag);
    QString reply;
    if (memoStep) {
        reply = taobao_trade_memo_add(orderNumber, colour, memo, false);
        // The update is tried only after the add is refused, and its reply replaces the add's.
        if (TopClient::isErrorReply(reply))
            reply = taobao_trade_memo_add(orderNumber, colour, memo, true);
    }

    // A memo step that still fails skips the shipment; its error reply is then handled below as
    // the row's refusal.
    if (!memoStep || !TopClient::isErrorReply(reply)) {
        m_client.clearLastReply();
        QStringList request{QStringLiteral("tid=") + orderNumber};
        // Virtual goods send no waybill or company code, and the resend option does not affect
        // them.
        if (method != RowRules::virtualGoods()) {
            request << QStringLiteral("out_sid=") + waybill
                    << QStringLiteral("company_code=") + companyCode
                    << (options.resend ? QStringLiteral("method=taobao.logistics.consign.resend")
                                       : QStringLiteral("method=taobao.logistics.offline.send"));
        } else {
            request << QStringLiteral("method=taobao.logistics.dummy.send");
        }
        reply = m_client.call(request);
    }

    LoginState &login = m_state.TLOGIN;
    const int r = login.SendIndex;
    const bool refused = TopClient::isErrorReply(reply);
    if (refused) {
        // The reason is redacted by the client before it is shown or kept in the result.
        const QString reason = m_client.redacted(TopClient::errorReason(reply));
        if (!options.ignoreErrors) {
            // A rate-limit reason is shown as a warning with the described text; any other reason
            // is shown raw as an error.
            if (reason.contains(QStringLiteral("more seconds")))
                m_prompt.message(QStringLiteral("发货失败.\r\n") +
                                     TopClient::DescribeTopError(reason),
                                 Prompt::Icon::Warning);
            else
                m_prompt.message(QStringLiteral("发货失败.\r\n错误原因: ") + reason,
                                 Prompt::Icon::Error);
            m_progress.hide();
            m_result.rows.append({orderNumber, ShippedRow::Outcome::Failed, reason});
            // Without ignoreErrors the refused row stays checked and the batch stops with the
            // panel hidden.
            stopBatch(reason);
            return;
        }
        // With ignoreErrors the row is recorded as skipped and unchecked below, so the next tick
        // moves past it.
        m_result.rows.append({orderNumber, ShippedRow::Outcome::Skipped, reason});
        ++m_result.skipped;
    }

    // Unchecking takes the row out of the queue, so the next GetItemIndex finds the following
    // checked row.
    m_model.setChecked(r, false);

    if (!refused) {
        // The row's own key; only a number the store gave can name a row.
        bool isNumber = false;
        // A key that does not parse as a number is bound as its text instead.
        const qint64 uniqid = cell(m_model, r, SubItem::Uniqid).toLongLong(&isNumber);
        try {
            Statement update = m_db.prepare(
                QStringLiteral("update TB_Order_Object set trade_status=1\r\n"
                               "where uniqid=?"),
                {isNumber ? QVariant(uniqid) : QVariant(cell(m_model, r, SubItem::Uniqid))});
            // The expanded SQL goes to the log only while the log is visible.
            if (m_log.isVisible())
                m_log.append(update.expandedSql());
            update.exec();
        } catch (const StoreError &error) {
            // Taobao has shipped the order, but the store does not know it:
            // the batch stops here with the panel shown, so the user sees
            // where it ended.
            m_log.append(QStringLiteral("ERR:") + error.statement());
            m_prompt.message(error.message(), Prompt::Icon::Error);
            // The row counts as shipped because Taobao accepted it. Unlike a refusal, this path
            // leaves the panel shown.
            m_result.rows.append({orderNumber, ShippedRow::Outcome::Shipped, QString()});
            ++m_result.shipped;
            stopBatch(error.message());
            return;
        }
        // The list shows the shipped status only after the store has accepted the update.
        m_model.setSubItem(r, SubItem::Status, StatusCodeToText(TradeStatus::Shipped));
        m_result.rows.append({orderNumber, ShippedRow::Outcome::Shipped, QString()});
        ++m_result.shipped;
    }

    login.SendIndex = m_model.GetItemIndex();
    // When no checked row remains, the batch ends here without another tick.
    if (login.SendIndex == -1) {
        m_progress.setCaption(QStringLiteral("完成批量发货."));
        m_progress.hide();
        m_prompt.message(doneMessage(), Prompt::Icon::Information);
        endBatch();
        return;
    }
    // SentCount grows only when another row follows, so it equals the rows finished before the one
    // now being worked on.
    ++login.SentCount;
    m_timer->start();
}

void ApiBatchShipping::endBatch()
{
    // m_running is cleared before finished is emitted, so a slot already sees the batch as ended.
    m_running = false;
    emit finished(m_result);
}

void ApiBatchShipping::stopBatch(const QString &error)
{
    // The stop reason is recorded, then the common end path emits the result.
    m_result.stopped = true;
    m_result.error = error;
    endBatch();
}
