/*
 * Turns the shop's sold trades and the buyer accounts' bought orders into WebOrder records and
 * serves the order lists from them. soldOrder maps a SimTrade and its optional shipment to a
 * record, while BoughtOrders reads JSON objects into records kept by order number. A list request
 * becomes a ListFilter read from its query or form, selectOrders keeps the matching records newest
 * first, and ListPage::of cuts one page out of that result. Times are compared as "yyyy-MM-dd
 * HH:mm:ss" texts, whose fixed width makes text order the same as time order.
 */
#include "weborders.h"

#include <QDate>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

// Put in for an empty receiver zip, both in sold orders and in bought orders.
const QString NoZip = QStringLiteral("000000");
// The logistics type of an order that was shipped without a company and waybill.
const QString Virtual = QStringLiteral("虚拟物品");

// The status texts of the shipped orders: every state of the parcel on its way.
const QStringList &shippedTexts()
{
    // Built once on the first call and then shared by every call of matches with the "SEND"
    // filter.
    static const QStringList texts{QStringLiteral("卖家已发货"), QStringLiteral("快件已签收"),
                                   QStringLiteral("物流运输中"), QStringLiteral("快件已揽收")};
    return texts;
}

// An amount with two decimals; a text that is no number stays as written,
// so that a test can show the program words where an amount belongs.
QString amountText(const QString &text)
{
    // A blank or whitespace-only amount counts as zero. For example, "" and "  " give "0.00", "
    // 12.5" gives "12.50", and "abc" stays "abc" as written, untrimmed.
    if (text.trimmed().isEmpty())
        return QStringLiteral("0.00");
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? QString::number(value, 'f', 2) : text;
}

bool isDigits(const QString &text)
{
    // An empty text is not digits, so a missing order number fails. Only ASCII '0' to '9' count.
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A two-digit clock field of the sold list's form; `fallback` when it is
// missing or out of range.
QString clockField(const QHash<QString, QString> &form, const QString &name, int maximum,
                   const QString &fallback)
{
    bool ok = false;
    // A missing field gives an empty text, which toInt refuses, so it takes the fallback just like
    // an out-of-range value. For example, hour "7" gives "07", and hour "24" with maximum 23 gives
    // the fallback.
    const int value = form.value(name).toInt(&ok);
    if (!ok || value < 0 || value > maximum)
        return fallback;
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "yyyy-MM-dd" + `time` when the field holds a date; empty otherwise.
QString dateBound(const QHash<QString, QString> &fields, const QString &name, const QString &time)
{
    const QString text = fields.value(name).trimmed();
    // Only a ten-character valid date is taken. "2013-01-05" with "00:00:00" gives "2013-01-05
    // 00:00:00", while "2013-02-30" or other text gives an empty string, meaning no bound.
    if (text.size() != 10 || !QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid())
        return QString();
    return text + QLatin1Char(' ') + time;
}

} // namespace

QString WebOrder::detailPath() const
{
    // The order number is percent-encoded so it can sit in the query unchanged. Both Taobao
    // layouts share the trade detail path, and only Tmall has its own.
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(bizOrderId));
    if (layout == Layout::Tmall)
        return QStringLiteral("/detail/orderdetail.htm?bizOrderId=") + id;
    return QStringLiteral("/trade/detail/trade_item_detail.htm?bizOrderId=") + id;
}

QString WebOrder::place() const
{
    QStringList pieces;
    // Empty parts are left out so that no doubled blanks appear. With only city and street set,
    // the result is city, a blank, then street.
    for (const QString &piece : {state, city, district, street}) {
        if (!piece.isEmpty())
            pieces.append(piece);
    }
    return pieces.join(QLatin1Char(' '));
}

QString statusTextOf(const QString &topStatus)
{
    // Both closed codes map to the same text, so the list filters cannot tell them apart. An
    // unknown code comes back unchanged through value's default.
    static const QHash<QString, QString> texts{
        {QStringLiteral("WAIT_SELLER_SEND_GOODS"), QStringLiteral("买家已付款")},
        {QStringLiteral("WAIT_BUYER_CONFIRM_GOODS"), QStringLiteral("卖家已发货")},
        {QStringLiteral("TRADE_FINISHED"), QStringLiteral("交易成功")},
        {QStringLiteral("TRADE_CLOSED"), QStringLiteral("交易关闭")},
        {QStringLiteral("TRADE_CLOSED_BY_TAOBAO"), QStringLiteral("交易关闭")},
        {QStringLiteral("WAIT_BUYER_PAY"), QStringLiteral("等待买家付款")},
    };
    return texts.value(topStatus, topStatus);
}

WebOrder soldOrder(const SimTrade &trade, const SimShipment *shipment)
{
    WebOrder order;
    // Sold trades always get the sold layout. Their status is turned into page wording so that
    // ListFilter::matches can compare it.
    order.layout = WebOrder::Layout::TaobaoSold;
    order.bizOrderId = trade.tid();
    order.status = statusTextOf(trade.status());
    order.dealtime = trade.created();
    // Amounts go through amountText, so an unset fee shows as "0.00".
    order.realPrice = amountText(trade.value(QStringLiteral("total_fee")));
    order.postFee = amountText(trade.value(QStringLiteral("post_fee")));
    order.consignTime = trade.value(QStringLiteral("consign_time"));
    order.buyerNick = trade.value(QStringLiteral("buyer_nick"));
    order.sellerNick = trade.value(QStringLiteral("seller_nick"));
    order.receiverName = trade.value(QStringLiteral("receiver_name"));
    order.receiverMobile = trade.value(QStringLiteral("receiver_mobile"));
    order.receiverPhone = trade.value(QStringLiteral("receiver_phone"));
    order.state = trade.value(QStringLiteral("receiver_state"));
    order.city = trade.value(QStringLiteral("receiver_city"));
    order.district = trade.value(QStringLiteral("receiver_district"));
    order.street = trade.value(QStringLiteral("receiver_address"));
    order.zip = trade.value(QStringLiteral("receiver_zip"));
    if (order.zip.isEmpty())
        order.zip = NoZip;
    // Without a shipment, the logistics type, company and waybill all stay empty.
    if (shipment) {
        // Shipped without logistics (virtual goods: by TOP's dummy send, or on
        // the consign page without a company) or by a company with a waybill.
        if (shipment->method == QLatin1String("taobao.logistics.dummy.send") ||
            (shipment->method == QLatin1String("web") && shipment->companyCode.isEmpty())) {
            order.logisticsType = Virtual;
        } else {
            order.logisticsType = QStringLiteral("快递");
            order.logisticsCompany = shipment->companyCode;
            order.logisticsId = shipment->outSid;
        }
    }
    return order;
}

ListFilter ListFilter::boughtList(const QHash<QString, QString> &query)
{
    ListFilter filter;
    // Whole days: the begin bound starts at midnight and the end bound at the last second, so a
    // deal made on the end date still matches.
    filter.begin =
        dateBound(query, QStringLiteral("bizOrderTimeBegin"), QStringLiteral("00:00:00"));
    filter.end = dateBound(query, QStringLiteral("bizOrderTimeEnd"), QStringLiteral("23:59:59"));
    filter.auctionStatus = query.value(QStringLiteral("auctionStatus"));
    return filter;
}

ListFilter ListFilter::soldList(const QHash<QString, QString> &form)
{
    ListFilter filter;
    // Seconds are fixed at ":00" and ":59" so whole minutes are included. For example, begin hour
    // 8 and minute 5 give "08:05:00", and missing end fields give "23:59:59".
    const QString beginTime =
        clockField(form, QStringLiteral("bizOrderHourBegin"), 23, QStringLiteral("00")) + u':' +
        clockField(form, QStringLiteral("bizOrderMinBegin"), 59, QStringLiteral("00")) +
        QStringLiteral(":00");
    const QString endTime =
        clockField(form, QStringLiteral("bizOrderHourEnd"), 23, QStringLiteral("23")) + u':' +
        clockField(form, QStringLiteral("bizOrderMinEnd"), 59, QStringLiteral("59")) +
        QStringLiteral(":59");
    // The hour and minute fields only matter when the date field holds a valid date; otherwise
    // that bound stays empty.
    filter.begin = dateBound(form, QStringLiteral("bizOrderTimeBegin"), beginTime);
    filter.end = dateBound(form, QStringLiteral("bizOrderTimeEnd"), endTime);
    filter.auctionStatus = form.value(QStringLiteral("auctionStatus"));
    return filter;
}

bool ListFilter::matches(const WebOrder &order) const
{
    // This is a plain text comparison. Both ends are inclusive, since only a strictly earlier or
    // later dealtime is refused.
    if (!begin.isEmpty() && order.dealtime < begin)
        return false;
    if (!end.isEmpty() && order.dealtime > end)
        return false;
    const QString &text = order.status;
    // Compares against the page wording. Sold records carry it through statusTextOf, and bought
    // records carry the status text exactly as loaded.
    if (auctionStatus == QLatin1String("SEND"))
        return shippedTexts().contains(text);
    if (auctionStatus == QLatin1String("PAID"))
        return text == QStringLiteral("买家已付款");
    if (auctionStatus == QLatin1String("NOT_PAID"))
        return text == QStringLiteral("等待买家付款");
    if (auctionStatus == QLatin1String("DROP"))
        return text == QStringLiteral("交易关闭");
    if (auctionStatus == QLatin1String("SUCCESS"))
        return text == QStringLiteral("交易成功");
    // "ALL", none, or a filter the site does not know: it is ignored.
    return true;
}

QList<WebOrder> selectOrders(const QList<WebOrder> &orders, const ListFilter &filter)
{
    QList<WebOrder> selected;
    for (const WebOrder &order : orders) {
        if (filter.matches(order))
            selected.append(order);
    }
    // The stable sort keeps the filtered input order for any pair that SimShop::isNewer ranks
    // neither way.
    std::stable_sort(selected.begin(), selected.end(), [](const WebOrder &a, const WebOrder &b) {
        return SimShop::isNewer(a.dealtime, a.bizOrderId, b.dealtime, b.bizOrderId);
    });
    return selected;
}

ListPage ListPage::of(const QList<WebOrder> &orders, int page, bool repeatLast)
{
    ListPage result;
    result.page = page;
    // pageCountOf rounds up: 45 orders give 3 pages and none give 0. With no orders every page is
    // out of range and empty, but page still echoes the request.
    result.pageCount = pageCountOf(orders.size());
    if (page < 1 || page > result.pageCount)
        return result;
    const qsizetype first = qsizetype(page - 1) * PageSize;
    // Since page is at most pageCount, first - 1 is a valid index. For example, with 45 orders and
    // page 3, first is 40, and repeatLast puts order 39 before orders 40 to 44, six in all.
    if (repeatLast && page > 1)
        result.orders.append(orders.at(first - 1));
    result.orders += orders.mid(first, PageSize);
    return result;
}

bool BoughtOrders::read(const QJsonObject &object, Entry *entry, QString *error)
{
    Entry result;
    WebOrder &order = result.order;
    // Maps each plain text key to the field it fills. Any key that is neither here nor handled by
    // the branches below is refused.
    const QHash<QString, QString *> texts{
        {QStringLiteral("member"), &result.member},
        {QStringLiteral("status"), &order.status},
        {QStringLiteral("dealtime"), &order.dealtime},
        {QStringLiteral("consign_time"), &order.consignTime},
        {QStringLiteral("logistics_type"), &order.logisticsType},
        {QStringLiteral("logistics_company"), &order.logisticsCompany},
        {QStringLiteral("logistics_id"), &order.logisticsId},
        {QStringLiteral("seller_nick"), &order.sellerNick},
        {QStringLiteral("receiver_name"), &order.receiverName},
        {QStringLiteral("receiver_mobile"), &order.receiverMobile},
        {QStringLiteral("receiver_phone"), &order.receiverPhone},
        {QStringLiteral("receiver_state"), &order.state},
        {QStringLiteral("receiver_city"), &order.city},
        {QStringLiteral("receiver_district"), &order.district},
        {QStringLiteral("addr"), &order.street},
        {QStringLiteral("receiver_zip"), &order.zip},
    };
    QString layout;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString &key = it.key();
        const QJsonValue value = it.value();
        if (key == QLatin1String("bizOrderId")) {
            // A JSON number becomes its integer digits. A negative or fractional number falls to
            // toString, which gives empty text for a number, and the digit check below then
            // rejects it.
            const qint64 number = value.isDouble() ? value.toInteger(-1) : -1;
            order.bizOrderId = number >= 0 ? QString::number(number) : value.toString();
        } else if (key == QLatin1String("real_price") || key == QLatin1String("post_fee")) {
            if (!value.isDouble() && !value.isString()) {
                *error = QStringLiteral("\"%1\" must be a number or text").arg(key);
                return false;
            }
            // Numeric prices are formatted here with two decimals. Text prices stay as written
            // until amountText runs after the loop.
            const QString text =
                value.isDouble() ? QString::number(value.toDouble(), 'f', 2) : value.toString();
            (key == QLatin1String("real_price") ? order.realPrice : order.postFee) = text;
        } else if (key == QLatin1String("layout")) {
            layout = value.toString();
            if (layout != QLatin1String("taobao") && layout != QLatin1String("tmall")) {
                *error = QStringLiteral("\"layout\" must be \"taobao\" or \"tmall\"");
                return false;
            }
        } else if (QString *field = texts.value(key)) {
            if (!value.isString()) {
                *error = QStringLiteral("\"%1\" must be text").arg(key);
                return false;
            }
            *field = value.toString();
        } else {
            *error = QStringLiteral("unknown field \"%1\"").arg(key);
            return false;
        }
    }
    // Required fields are checked only after the loop, because keys may arrive in any order.
    if (result.member.isEmpty()) {
        *error = QStringLiteral("needs the buyer's \"member\" name");
        return false;
    }
    if (!isDigits(order.bizOrderId)) {
        *error = QStringLiteral("needs a \"bizOrderId\" of digits");
        return false;
    }
    if (order.status.isEmpty()) {
        *error = QStringLiteral("needs a \"status\" text");
        return false;
    }
    // consign_time is optional and is only checked when it is given.
    if (!SimShop::isValidTime(order.dealtime) ||
        (!order.consignTime.isEmpty() && !SimShop::isValidTime(order.consignTime))) {
        *error = QStringLiteral("\"dealtime\" (and \"consign_time\" when given) must look like "
                                "2013-01-05 08:07:09");
        return false;
    }
    // A missing "layout" means the Taobao bought layout.
    order.layout =
        layout == QLatin1String("tmall") ? WebOrder::Layout::Tmall : WebOrder::Layout::TaobaoBought;
    // The buyer nick is always the member the order was loaded for.
    order.buyerNick = result.member;
    // A second pass through amountText: numbers already have two decimals and stay the same,
    // blanks become "0.00", and other text is kept.
    order.realPrice = amountText(order.realPrice);
    order.postFee = amountText(order.postFee);
    if (order.zip.isEmpty())
        order.zip = NoZip;
    *entry = result;
    return true;
}

bool BoughtOrders::add(const QJsonArray &orders, QString *error)
{
    QList<Entry> parsed;
    // The first pass parses every element, so one bad element aborts before the store changes. The
    // index in the message counts from 0, and why is preset for an element that is not an object.
    for (qsizetype i = 0; i < orders.size(); ++i) {
        Entry entry;
        QString why = QStringLiteral("must be a JSON object");
        if (!orders.at(i).isObject() || !read(orders.at(i).toObject(), &entry, &why)) {
            *error = QStringLiteral("bought order %1: %2").arg(i).arg(why);
            return false;
        }
        parsed.append(entry);
    }
    // A known order number is replaced in place, keeping its slot and index entry. When a number
    // repeats within one array, the later object wins.
    for (const Entry &entry : parsed) {
        const auto known = m_index.constFind(entry.order.bizOrderId);
        if (known != m_index.constEnd()) {
            m_orders[*known] = entry;
        } else {
            m_index.insert(entry.order.bizOrderId, m_orders.size());
            m_orders.append(entry);
        }
    }
    return true;
}

const WebOrder *BoughtOrders::find(const QString &member, const QString &bizOrderId) const
{
    // An order number that belongs to another member gives null, just as an unknown one does.
    const auto known = m_index.constFind(bizOrderId);
    if (known == m_index.constEnd() || m_orders.at(*known).member != member)
        return nullptr;
    // Points into m_orders, so it is only good until the next add.
    return &m_orders.at(*known).order;
}

QList<WebOrder> BoughtOrders::ofMember(const QString &member) const
{
    QList<WebOrder> orders;
    // Orders come in the order they were first added; a replaced order keeps its slot.
    for (const Entry &entry : m_orders) {
        if (entry.member == member)
            orders.append(entry.order);
    }
    return orders;
}
