#include "apishippingstep.h"

#include "config/appsettings.h"
#include "logistics/logisticsstore.h"
#include "orders/rowrules.h"
#include "session/debuglog.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "top/sellerauthorization.h"
#include "top/topclient.h"

namespace {

const QString LineEnd = QStringLiteral("\r\n");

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

    const QString reply = taobao_logistics_offline_send(row, code, options);
    if (!TopClient::isErrorReply(reply))
        return recordShipment(row);

    const QString reason = log.masked(TopClient::errorReason(reply));
    ShippingStepResult refused{ShippingStepResult::Outcome::Refused, reason, QString(),
                               Prompt::Icon::Error};
    if (reason.contains(QStringLiteral("more seconds"))) {
        refused.message = QStringLiteral("发货失败.\r\n") + TopClient::DescribeTopError(reason);
        refused.icon = Prompt::Icon::Warning;
    } else {
        refused.message = QStringLiteral("发货失败.\r\n错误原因: ") + reason;
    }
    return refused;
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
