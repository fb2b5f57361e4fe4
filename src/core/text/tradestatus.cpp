/*
 * Turns order status texts, from shop pages or API replies, into TradeStatus codes and back.
 * StatusTextToCode tries its rules in a fixed order, shipped before paid before the rest, and the
 * first rule that matches wins. StatusCodeToText gives one text per code, and each of those texts
 * maps back to the same code.
 */
#include "tradestatus.h"

#include <QStringList>

namespace {

bool equalsAny(const QString &text, const QStringList &candidates)
{
    return candidates.contains(text, Qt::CaseSensitive);
}

bool containsAny(const QString &text, const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        if (text.contains(candidate, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

int StatusTextToCode(const QString &text)
{
    // The order of the rules matters: a text that says both "已发货" and
    // "已付款" is a shipped order.
    if (equalsAny(text, {QStringLiteral("卖家已发货"), QStringLiteral("卖家发货"),
                         QStringLiteral("卖家已发货，等待买家确认")}) ||
        containsAny(text, {QStringLiteral("卖家已发货"), QStringLiteral("商家已发货"),
                           QStringLiteral("已发货"), QStringLiteral("快件已揽收"),
                           QStringLiteral("物流运输中"), QStringLiteral("快件已签收")}) ||
        text == QLatin1String("WAIT_BUYER_CONFIRM_GOODS"))
        return TradeStatus::Shipped;
    // Once the shipped rules have failed, any text containing 已付款 counts as paid: 买家已付款，卖家已发货 has
    // already returned Shipped above, while 买家已付款 alone lands here.
    if (text == QStringLiteral("买家已付款") ||
        text.contains(QStringLiteral("已付款"), Qt::CaseInsensitive) ||
        text == QStringLiteral("买家已付款，等待卖家发货") ||
        text.contains(QStringLiteral("买家已付款"), Qt::CaseInsensitive) ||
        text == QLatin1String("WAIT_SELLER_SEND_GOODS"))
        return TradeStatus::Paid;
    // From here on only exact matches count, so a longer text such as 交易关闭(超时) falls through to
    // Unknown.
    if (equalsAny(text, {QStringLiteral("等待买家付款"), QStringLiteral("拍下宝贝"),
                         QStringLiteral("WAIT_BUYER_PAY")}))
        return TradeStatus::WaitingPay;
    if (equalsAny(text, {QStringLiteral("交易关闭"), QStringLiteral("TRADE_CLOSED"),
                         QStringLiteral("TRADE_CLOSED_BY_TAOBAO")}))
        return TradeStatus::Closed;
    if (equalsAny(text, {QStringLiteral("交易成功"), QStringLiteral("确认收货"),
                         QStringLiteral("TRADE_FINISHED")}))
        return TradeStatus::Finished;
    return TradeStatus::Unknown;
}

QString StatusCodeToText(int code)
{
    switch (code) {
    case TradeStatus::Shipped:
        return QStringLiteral("卖家已发货");
    case TradeStatus::Paid:
        return QStringLiteral("买家已付款");
    case TradeStatus::WaitingPay:
        return QStringLiteral("等待买家付款");
    case TradeStatus::Closed:
        return QStringLiteral("交易关闭");
    case TradeStatus::Finished:
        return QStringLiteral("交易成功");
    // Unknown (-1) and every number outside 1 to 5 share this text.
    default:
        return QStringLiteral("未知");
    }
}
