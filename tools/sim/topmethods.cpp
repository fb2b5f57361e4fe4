/*
 * Answers the TOP methods the shop simulates. call picks a handler by the request's method name;
 * each handler checks its own parameters, reads or changes the SimShop it was built with, and
 * returns an Outcome holding the XML reply. Refusals are built from TopError and never mark the
 * shop changed, and of the accepted calls only the memo and shipping handlers report a change. The
 * three shipping methods share shipFrom, which checks the trade's status, and ship, which checks
 * the waybill fields and records the shipment. The caller must check the common parameters before
 * call.
 */
#include "topmethods.h"

#include <QDateTime>

namespace {

const QString SoldGet = QStringLiteral("taobao.trades.sold.get");
const QString MemoAdd = QStringLiteral("taobao.trade.memo.add");
const QString MemoUpdate = QStringLiteral("taobao.trade.memo.update");
const QString OfflineSend = QStringLiteral("taobao.logistics.offline.send");
const QString ConsignResend = QStringLiteral("taobao.logistics.consign.resend");
const QString DummySend = QStringLiteral("taobao.logistics.dummy.send");

// The largest page_size sold.get accepts. With no page_size it uses 40, so 40 and 100 pass and 101
// is refused.
constexpr int MaxPageSize = 100;

// A refused call's reply has refused set and changed false, so a refusal never reports a change to
// the shop.
TopMethods::Outcome refusal(const TopError &error)
{
    return {error.toXml(), true, false};
}

// An accepted call's reply; `changed` tells the caller whether the shop's state was written.
TopMethods::Outcome success(const QString &method, const QString &body, bool changed)
{
    return {topSuccessXml(method, body), false, changed};
}

// The process's local time in the shop's time format, used as the created and modified stamps of
// memo replies.
QString now()
{
    return QDateTime::currentDateTime().toString(SimShop::TimeFormat());
}

// A positive whole number, or `fallback` when the parameter is absent.
// Returns -1 for anything else.
int positiveNumber(const TopRequest &request, const char *name, int fallback)
{
    if (!request.has(name))
        return fallback;
    // Traced: "3" gives 3, while "0", "-2" and "abc" all give -1, so callers test for a negative
    // result.
    bool ok = false;
    const int value = request.text(name).toInt(&ok);
    return ok && value > 0 ? value : -1;
}

} // namespace

TopMethods::TopMethods(SimShop &shop) : m_shop(shop) {}

bool TopMethods::isSend(const QString &method)
{
    return method == OfflineSend || method == ConsignResend || method == DummySend;
}

TopMethods::Outcome TopMethods::call(const TopRequest &request)
{
    // Tried in this order: an empty method is code 21, and any name outside the six handled here
    // is code 22 with the name in its sub message.
    const QString method = request.method();
    if (method.isEmpty())
        return refusal(TopError::missingMethod());
    if (method == SoldGet)
        return soldGet(request);
    if (method == MemoAdd)
        return memoAdd(request);
    if (method == MemoUpdate)
        return memoUpdate(request);
    if (method == OfflineSend)
        return offlineSend(request);
    if (method == ConsignResend)
        return consignResend(request);
    if (method == DummySend)
        return dummySend(request);
    return refusal(TopError::invalidMethod(method));
}

TopMethods::Outcome TopMethods::soldGet(const TopRequest &request)
{
    // An empty value counts as missing, so "fields=" is refused just like an absent fields.
    if (request.raw("fields").isEmpty())
        return refusal(TopError::missingArgument(QStringLiteral("fields")));

    SoldTradesQuery query;
    // page_no defaults to 1 and page_size to 40. A value that is given but not positive is refused
    // before the shop is asked.
    query.pageNo = positiveNumber(request, "page_no", 1);
    if (query.pageNo < 0)
        return refusal(TopError::invalidArgument(
            QStringLiteral("page_no"), QStringLiteral("page_no must be a whole number above 0")));
    query.pageSize = positiveNumber(request, "page_size", 40);
    if (query.pageSize < 0 || query.pageSize > MaxPageSize)
        return refusal(TopError::invalidArgument(
            QStringLiteral("page_size"),
            QStringLiteral("page_size must be between 1 and %1").arg(MaxPageSize)));
    query.status = request.text("status");
    query.startCreated = request.text("start_created");
    query.endCreated = request.text("end_created");
    // An empty time sets no filter; a non-empty one must pass SimShop::isValidTime or the call is
    // refused with code 41.
    for (const char *name : {"start_created", "end_created"}) {
        const QString value = request.text(name);
        if (!value.isEmpty() && !SimShop::isValidTime(value))
            return refusal(TopError::invalidArgument(
                QString::fromLatin1(name), QStringLiteral("expected yyyy-MM-dd HH:mm:ss")));
    }

    // The requested fields, in the order asked, each once.
    QStringList fields;
    // Traced: fields=" tid, status,tid,," gives [tid, status]. Blanks around names and empty
    // pieces are dropped.
    for (const QString &field : request.text("fields").split(QLatin1Char(','))) {
        const QString name = field.trimmed();
        if (!name.isEmpty() && !fields.contains(name))
            fields.append(name);
    }

    // The shop works out the filters, the paging and the total; this handler only writes the XML.
    const SoldTradesPage page = m_shop.soldTrades(query);
    QString body = xmlElement(QStringLiteral("total_results"), QString::number(page.totalResults));
    // TOP leaves the list out when a page holds no trade; an empty value is
    // left out like a missing one.
    if (!page.trades.isEmpty()) {
        body += QLatin1String("<trades>");
        for (const SimTrade &trade : page.trades) {
            body += QLatin1String("<trade>");
            // Each trade holds only the fields asked for, in the order asked. A field with no
            // value for that trade is left out, so two trades may carry different elements.
            for (const QString &field : fields) {
                const QString value = trade.value(field);
                if (!value.isEmpty())
                    body += xmlElement(field, value);
            }
            body += QLatin1String("</trade>");
        }
        body += QLatin1String("</trades>");
    }
    return success(SoldGet, body, false);
}

// On refusal this returns null and fills *refused. When a trade is found, *refused is left
// untouched, so callers must test the pointer before returning it.
const SimTrade *TopMethods::namedTrade(const TopRequest &request, Outcome *refused) const
{
    // An empty tid is a missing argument (code 40). An unknown tid is the business refusal
    // isv.trade-not-exist, with the tid in its message.
    const QString tid = request.text("tid");
    if (tid.isEmpty()) {
        *refused = refusal(TopError::missingArgument(QStringLiteral("tid")));
        return nullptr;
    }
    const SimTrade *trade = m_shop.trade(tid);
    if (!trade)
        *refused = refusal(TopError::business(QStringLiteral("isv.trade-not-exist"),
                                              QStringLiteral("交易不存在:%1").arg(tid)));
    return trade;
}

bool TopMethods::readMemo(const TopRequest &request, bool memoRequired, Outcome *refused) const
{
    // The memo is tested with has, so an empty "memo=" is accepted on add.
    if (memoRequired && !request.has("memo")) {
        *refused = refusal(TopError::missingArgument(QStringLiteral("memo")));
        return false;
    }
    const QString flag = request.text("flag");
    // The flag is checked only when it is non-empty: "flag=" passes, while "6" or "x" is refused
    // with code 41.
    if (!flag.isEmpty()) {
        bool ok = false;
        const int value = flag.toInt(&ok);
        if (!ok || value < 0 || value > 5) {
            *refused = refusal(TopError::invalidArgument(QStringLiteral("flag"),
                                                         QStringLiteral("flag must be 0 to 5")));
            return false;
        }
    }
    return true;
}

TopMethods::Outcome TopMethods::memoAdd(const TopRequest &request)
{
    Outcome refused;
    const SimTrade *trade = namedTrade(request, &refused);
    // Checks run in order: tid, then memo and flag, then whether a memo already exists.
    if (!trade || !readMemo(request, true, &refused))
        return refused;
    // A second add on the same trade is refused with isv.trade-memo-exist, and the first memo
    // stays as it was.
    if (m_shop.memo(trade->tid()))
        return refusal(TopError::business(QStringLiteral("isv.trade-memo-exist"),
                                          QStringLiteral("交易备注已存在,请修改备注")));
    // The flag is stored as sent, so an absent flag is kept as an empty string.
    m_shop.setMemo(SimMemo{trade->tid(), request.text("flag"), request.text("memo")});
    return success(MemoAdd,
                   QLatin1String("<trade>") + xmlElement(QStringLiteral("tid"), trade->tid()) +
                       xmlElement(QStringLiteral("created"), now()) + QLatin1String("</trade>"),
                   true);
}

TopMethods::Outcome TopMethods::memoUpdate(const TopRequest &request)
{
    Outcome refused;
    const SimTrade *trade = namedTrade(request, &refused);
    if (!trade || !readMemo(request, false, &refused))
        return refused;
    // What the request leaves out stays as it was.
    SimMemo memo = m_shop.memo(trade->tid()) ? *m_shop.memo(trade->tid()) : SimMemo{};
    memo.tid = trade->tid();
    // The presence of a parameter decides, not its value: "memo=" clears the memo, while leaving
    // memo out keeps it.
    if (request.has("flag"))
        memo.flag = request.text("flag");
    if (request.has("memo"))
        memo.memo = request.text("memo");
    m_shop.setMemo(memo);
    return success(MemoUpdate,
                   QLatin1String("<trade>") + xmlElement(QStringLiteral("tid"), trade->tid()) +
                       xmlElement(QStringLiteral("modified"), now()) + QLatin1String("</trade>"),
                   true);
}

TopMethods::Outcome TopMethods::offlineSend(const TopRequest &request)
{
    // Allowed only from WaitSellerSendGoods, and needs out_sid and company_code.
    return shipFrom(request, SimShop::WaitSellerSendGoods(),
                    QStringLiteral("isv.logistics-offline-service-error:B04"),
                    QStringLiteral("交易状态为%1,不能发货"), true);
}

// Only a trade already shipped and not yet received can get new waybill data.
TopMethods::Outcome TopMethods::consignResend(const TopRequest &request)
{
    // Runs the same checks as offline send but from WaitBuyerConfirmGoods; the recorded shipment
    // carries the resend method's name.
    return shipFrom(request, SimShop::WaitBuyerConfirmGoods(),
                    QStringLiteral("isv.logistics-consign-resend-error"),
                    QStringLiteral("交易状态为%1,不能修改物流信息"), true);
}

TopMethods::Outcome TopMethods::dummySend(const TopRequest &request)
{
    // Ships without waybill data, so out_sid and company_code are neither required nor stored.
    return shipFrom(request, SimShop::WaitSellerSendGoods(),
                    QStringLiteral("isv.logistics-dummy-service-error:B04"),
                    QStringLiteral("交易状态为%1,不能发货"), false);
}

TopMethods::Outcome TopMethods::shipFrom(const TopRequest &request, const QString &requiredStatus,
                                         const QString &refusalCode, const QString &refusalMessage,
                                         bool withWaybill)
{
    Outcome refused;
    const SimTrade *trade = namedTrade(request, &refused);
    if (!trade)
        return refused;
    // The status check comes before the waybill check, so a trade in the wrong status is refused
    // with code 15, its status filling %1, even when out_sid is also missing.
    if (trade->status() != requiredStatus)
        return refusal(TopError::business(refusalCode, refusalMessage.arg(trade->status())));
    return ship(request, *trade, withWaybill);
}

TopMethods::Outcome TopMethods::ship(const TopRequest &request, const SimTrade &trade,
                                     bool withWaybill)
{
    // The shipment records the method that shipped it. Without a waybill, its two waybill fields
    // stay empty strings.
    SimShipment shipment{trade.tid(), request.method(), QString(), QString()};
    if (withWaybill) {
        // TOP treats an empty value as a missing one.
        for (const char *name : {"out_sid", "company_code"}) {
            // Tested with raw, so "out_sid=" is refused as missing, with code 40 naming the first
            // of the two that is empty or absent.
            if (request.raw(name).isEmpty())
                return refusal(TopError::missingArgument(QString::fromLatin1(name)));
        }
        shipment.outSid = request.text("out_sid");
        shipment.companyCode = request.text("company_code");
    }
    const QString method = request.method();
    m_shop.ship(shipment);
    return success(method, QStringLiteral("<shipping><is_success>true</is_success></shipping>"),
                   true);
}
