#include "apishippingstep.h"

#include "config/appsettings.h"
#include "logistics/logisticsstore.h"
#include "orders/rowrules.h"
#include "session/debuglog.h"
#include "session/eventwait.h"
#include "session/progress.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "text/texthelpers.h"
#include "top/sellerauthorization.h"
#include "top/topclient.h"

#include <QRegularExpression>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// The trade states in which Taobao has the goods shipped already.
const QStringList ShippedTradeStates = {QStringLiteral("WAIT_BUYER_CONFIRM_GOODS"),
                                        QStringLiteral("TRADE_BUYER_SIGNED"),
                                        QStringLiteral("TRADE_FINISHED")};

QString codeOf(const QString &reply)
{
    return TextBetween(reply, QStringLiteral("<code>"), QStringLiteral("</code>")).trimmed();
}

// The seconds a rate-limit refusal asks to wait ("This ban will last for 12
// more seconds"; at least one); -1 when the reply is no rate limit.
int banSeconds(const QString &reply)
{
    const QString reason = TopClient::errorReason(reply);
    if (codeOf(reply) != QLatin1String("7") && !reason.contains(QStringLiteral("more seconds")))
        return -1;
    static const QRegularExpression seconds(QStringLiteral("(\\d+)\\s+more seconds"));
    const QRegularExpressionMatch match = seconds.match(reason);
    return match.hasMatch() ? qMax(1, match.captured(1).toInt()) : 1;
}

// A refusal that is not the row's: an invalid or missing session, signature
// or application key (codes 25 to 29), or no answer of the platform at all.
bool isPlatformError(const QString &reply)
{
    bool isNumber = false;
    const int code = codeOf(reply).toInt(&isNumber);
    if (isNumber)
        return code >= 25 && code <= 29;
    return reply == TopClient::fixedErrorReply();
}

// Whether the refusal names one of the trade states.
bool namesTradeState(const QString &reply, const QStringList &states)
{
    const QString reason = TopClient::errorReason(reply);
    for (const QString &state : states) {
        if (reason.contains(state))
            return true;
    }
    return false;
}

} // namespace

ApiShippingStep::ApiShippingStep(const OperationContext &context, TopClient &client)
    : m_context(context), m_client(client)
{}

std::optional<OperationOutcome> ApiShippingStep::prepare()
{
    return SellerAuthorization::authorizeClient(m_context.db, m_context.settings.top,
                                                m_context.state.TLOGIN, m_client, m_context.prompt,
                                                m_context.log);
}

QString ApiShippingStep::caption(const ShippingRow &row, int sent, int total) const
{
    return QStringLiteral("正在发货中...") + QString::number(sent) + QLatin1Char('/') +
           QString::number(total) + QStringLiteral(" (订单号:") + row.orderNumber +
           QLatin1Char(')') + LineEnd + row.method + QStringLiteral("，物流公司:") + row.company +
           QStringLiteral("，运单号：") + row.waybill;
}

QString ApiShippingStep::flagCode(const QString &colour)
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

ShippingStepResult ApiShippingStep::ship(const ShippingRow &row, const ShippingOptions &options)
{
    DebugLog &log = m_context.log;
    QString code;
    try {
        if (const auto found = LogisticsStore(m_context.db).companyByName(row.company))
            code = found->buttonId.trimmed();
    } catch (const StoreError &error) {
        log.append(QStringLiteral("ERR:") + error.statement());
        return {ShippingStepResult::Outcome::Failed, error.message(), error.message(),
                Prompt::Icon::Error};
    }
    log.append(QStringLiteral("发货方式:") + row.method + QStringLiteral(",物流代码") + code +
               QStringLiteral(" ,物流公司名") + row.company);

    QString reply;
    for (;;) {
        reply = taobao_logistics_offline_send(row, code, options);
        if (!TopClient::isErrorReply(reply))
            return recordShipment(row);
        // A rate limit is the platform's, not the row's: it is waited out
        // and the same row tried again, whatever "忽略发货错误" says.
        const int seconds = banSeconds(reply);
        if (seconds < 0)
            break;
        if (!waitOutBan(row, seconds))
            return {ShippingStepResult::Outcome::Cancelled, QString(), QString(),
                    Prompt::Icon::Information};
    }

    const QString reason = log.masked(TopClient::errorReason(reply));
    if (namesTradeState(reply, ShippedTradeStates)) {
        // Taobao shipped it before and the answer was lost (a time-out):
        // the order is served; the store learns it.
        log.append(QStringLiteral("已在淘宝发货，记为已发货: ") + row.orderNumber + LineEnd +
                   reason);
        ShippingStepResult recorded = recordShipment(row);
        if (recorded.outcome == ShippingStepResult::Outcome::Shipped) {
            recorded.outcome = ShippingStepResult::Outcome::AlreadyShipped;
            recorded.reason = QStringLiteral("already shipped");
        }
        return recorded;
    }
    ShippingStepResult refused{ShippingStepResult::Outcome::Refused, reason, QString(),
                               Prompt::Icon::Error};
    if (namesTradeState(reply, {QStringLiteral("TRADE_CLOSED")}))
        refused.reason = QStringLiteral("交易已关闭: ") + reason;
    refused.message = QStringLiteral("发货失败.\r\n错误原因: ") + refused.reason;
    // The session, the signature, the application or the connection failed:
    // every next row would fail the same way, so the batch stops even when
    // refusals of a row are skipped.
    if (isPlatformError(reply))
        refused.outcome = ShippingStepResult::Outcome::Failed;
    return refused;
}

bool ApiShippingStep::waitOutBan(const ShippingRow &row, int seconds)
{
    Progress &progress = m_context.progress;
    for (int left = seconds; left > 0; --left) {
        progress.setCaption(QStringLiteral("淘宝接口调用受限，%1 秒后重试...(订单号:%2)")
                                .arg(left)
                                .arg(row.orderNumber));
        if (EventWait::pause(1000, &m_context.state.CancelRequested) != EventWait::Result::Done)
            return false;
    }
    return true;
}

QString ApiShippingStep::taobao_trade_memo_add(const QString &orderNumber, const QString &colour,
                                               const QString &memo, bool update)
{
    m_client.clearLastReply();
    return m_client.call({QStringLiteral("tid=") + orderNumber,
                          QStringLiteral("flag=") + flagCode(colour),
                          QStringLiteral("memo=") + memo,
                          update ? QStringLiteral("method=taobao.trade.memo.update")
                                 : QStringLiteral("method=taobao.trade.memo.add")});
}

QString ApiShippingStep::taobao_logistics_offline_send(const ShippingRow &row,
                                                       const QString &companyCode,
                                                       const ShippingOptions &options)
{
    // A row with a colour always gets its memo written; a memo text alone
    // only while "不执行标旗" is off. A trade that already has a memo refuses
    // the add, and then the memo is replaced.
    const bool memoStep = !row.flagColour.isEmpty() || (!row.memo.isEmpty() && !options.noFlag);
    QString reply;
    if (memoStep) {
        reply = taobao_trade_memo_add(row.orderNumber, row.flagColour, row.memo, false);
        if (TopClient::isErrorReply(reply))
            reply = taobao_trade_memo_add(row.orderNumber, row.flagColour, row.memo, true);
    }
    if (memoStep && TopClient::isErrorReply(reply))
        return reply;

    m_client.clearLastReply();
    QStringList request{QStringLiteral("tid=") + row.orderNumber};
    if (row.method != RowRules::virtualGoods()) {
        request << QStringLiteral("out_sid=") + row.waybill
                << QStringLiteral("company_code=") + companyCode
                << (options.resend ? QStringLiteral("method=taobao.logistics.consign.resend")
                                   : QStringLiteral("method=taobao.logistics.offline.send"));
    } else {
        request << QStringLiteral("method=taobao.logistics.dummy.send");
    }
    return m_client.call(request);
}

ShippingStepResult ApiShippingStep::recordShipment(const ShippingRow &row)
{
    DebugLog &log = m_context.log;
    // The row's own key; only a number the store gave can name a row.
    bool isNumber = false;
    const qint64 uniqid = row.uniqid.toLongLong(&isNumber);
    try {
        Statement update =
            m_context.db.prepare(QStringLiteral("update TB_Order_Object set trade_status=1\r\n"
                                                "where uniqid=?"),
                                 {isNumber ? QVariant(uniqid) : QVariant(row.uniqid)});
        if (log.isVisible())
            log.append(update.expandedSql());
        update.exec();
    } catch (const StoreError &error) {
        log.append(QStringLiteral("ERR:") + error.statement());
        return {ShippingStepResult::Outcome::ShippedNotRecorded, error.message(), error.message(),
                Prompt::Icon::Error};
    }
    return {};
}
