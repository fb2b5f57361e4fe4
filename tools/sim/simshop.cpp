/*
 * Keeps the simulated shop's trades, memos and shipments in memory and moves them to and from JSON
 * and a state file. Trades arrive as JSON objects. textOf and SimTrade::fromJson turn them into
 * text fields, and they are stored in m_trades, where m_tradeIndex maps each tid to its position,
 * so lookup, replacement and shipping find a trade without a scan. soldTrades filters by status
 * and creation time, sorts with isNewer and cuts out one page. Loading builds a fresh SimShop and
 * assigns it only on success, so a bad state leaves the current one as it was.
 */
#include "simshop.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <limits>

namespace {

// Turns one JSON value into the text kept in SimTrade::fields. `ok` becomes false only for arrays,
// objects and undefined values; null gives an empty text.
QString textOf(const QString &name, const QJsonValue &value, bool *ok)
{
    *ok = true;
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        // Fees are amounts; tids and other numbers keep all their digits.
        if (name == QLatin1String("total_fee") || name == QLatin1String("post_fee"))
            return QString::number(value.toDouble(), 'f', 2);
        // toInteger returns this default when the double is not exactly a whole number, so it
        // marks "not whole". For example, 1234567890123 becomes "1234567890123" rather than the
        // six-digit "1.23457e+12" that QString::number(double) would give, and 12.5 falls through
        // to "12.5".
        constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
        const qint64 whole = value.toInteger(notWhole);
        if (whole != notWhole)
            return QString::number(whole);
        return QString::number(value.toDouble());
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QString();
    default:
        *ok = false;
        return QString();
    }
}

// An empty text is not digits, so isNewer then falls back to plain text order.
bool isDigits(const QString &text)
{
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

// Adapts isNewer to trades for std::stable_sort.
bool newerThan(const SimTrade &a, const SimTrade &b)
{
    return SimShop::isNewer(a.created(), a.tid(), b.created(), b.tid());
}

// An empty filter matches every status. The two group names each cover two statuses, and any other
// name must match exactly.
bool statusMatches(const QString &wanted, const QString &status)
{
    if (wanted.isEmpty())
        return true;
    if (wanted == QLatin1String("ALL_WAIT_PAY"))
        return status == QLatin1String("WAIT_BUYER_PAY") ||
               status == QLatin1String("TRADE_NO_CREATE_PAY");
    if (wanted == QLatin1String("ALL_CLOSED"))
        return status == QLatin1String("TRADE_CLOSED") ||
               status == QLatin1String("TRADE_CLOSED_BY_TAOBAO");
    return status == wanted;
}

} // namespace

// Parses into a local trade and writes `*trade` only when every check passes, so on failure
// `*trade` is untouched and `*error` says why.
bool SimTrade::fromJson(const QJsonObject &object, SimTrade *trade, QString *error)
{
    SimTrade result;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        bool ok = false;
        const QString text = textOf(it.key(), it.value(), &ok);
        if (!ok) {
            *error = QStringLiteral("trade field \"%1\" must be text or a number").arg(it.key());
            return false;
        }
        result.fields.insert(it.key(), text);
    }
    // A tid of only spaces counts as missing. A null tid also ends here, because textOf gives it
    // an empty text.
    if (result.tid().trimmed().isEmpty()) {
        *error = QStringLiteral("a trade needs a \"tid\"");
        return false;
    }
    if (result.status().isEmpty())
        result.fields.insert(QStringLiteral("status"), SimShop::WaitSellerSendGoods());
    // A missing "created" takes the computer's local time now, in TimeFormat.
    if (result.created().isEmpty())
        result.fields.insert(QStringLiteral("created"),
                             QDateTime::currentDateTime().toString(SimShop::TimeFormat()));
    else if (!SimShop::isValidTime(result.created())) {
        *error = QStringLiteral("trade %1: \"created\" must look like 2013-01-05 08:07:09")
                     .arg(result.tid());
        return false;
    }
    *trade = result;
    return true;
}

// Every field goes back out as a JSON string, so a number read in returns as text; for example,
// total_fee 5 returns as "5.00".
QJsonObject SimTrade::toJson() const
{
    QJsonObject object;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Each of these builds its text once, on the first call, and returns a reference to that one
// static.
const QString &SimShop::WaitSellerSendGoods()
{
    static const QString text = QStringLiteral("WAIT_SELLER_SEND_GOODS");
    return text;
}

const QString &SimShop::WaitBuyerConfirmGoods()
{
    static const QString text = QStringLiteral("WAIT_BUYER_CONFIRM_GOODS");
    return text;
}

const QString &SimShop::TimeFormat()
{
    static const QString text = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return text;
}

// For example, "2013-01-05 08:07:09" has 19 characters and parses. Because every stored time has
// this fixed shape, comparing the texts with < and > orders them by time, which isNewer and
// soldTrades rely on.
bool SimShop::isValidTime(const QString &text)
{
    // The exact length keeps texts comparable as strings (no single-digit
    // months or hours slip through).
    return text.size() == 19 && QDateTime::fromString(text, TimeFormat()).isValid();
}

// Strict: equal times and ids give false, as stable_sort needs. For example, in the same second,
// "1000" beats "999" because it is longer, while plain text order would put "999" first. Ids that
// are not both digits compare as text.
bool SimShop::isNewer(const QString &timeA, const QString &idA, const QString &timeB,
                      const QString &idB)
{
    if (timeA != timeB)
        return timeA > timeB;
    if (isDigits(idA) && isDigits(idB) && idA.size() != idB.size())
        return idA.size() > idB.size();
    return idA > idB;
}

// Two passes. Every object is parsed before any is stored, so a bad object at any position adds
// nothing. When one array holds a tid twice, the later trade wins, or the first with keepKnown.
bool SimShop::addTrades(const QJsonArray &trades, bool keepKnown, QString *error)
{
    QList<SimTrade> parsed;
    for (const QJsonValue &value : trades) {
        if (!value.isObject()) {
            *error = QStringLiteral("every trade must be a JSON object");
            return false;
        }
        SimTrade trade;
        if (!SimTrade::fromJson(value.toObject(), &trade, error))
            return false;
        parsed.append(trade);
    }
    for (const SimTrade &trade : parsed)
        putTrade(trade, keepKnown);
    return true;
}

// A new trade's index entry is its position in m_trades. Nothing in this class removes a trade, so
// the positions stay valid.
void SimShop::putTrade(const SimTrade &trade, bool keepKnown)
{
    const auto known = m_tradeIndex.constFind(trade.tid());
    if (known != m_tradeIndex.constEnd()) {
        if (!keepKnown)
            m_trades[*known] = trade;
        return;
    }
    m_tradeIndex.insert(trade.tid(), m_trades.size());
    m_trades.append(trade);
}

// The pointer points into m_trades, so it is good only until the trade list next changes.
const SimTrade *SimShop::trade(const QString &tid) const
{
    const auto known = m_tradeIndex.constFind(tid);
    return known == m_tradeIndex.constEnd() ? nullptr : &m_trades.at(*known);
}

QJsonArray SimShop::tradesJson() const
{
    QJsonArray array;
    for (const SimTrade &trade : m_trades)
        array.append(trade.toJson());
    return array;
}

// The start and end filters compare creation texts inclusively. totalResults counts every match,
// not just the page.
SoldTradesPage SimShop::soldTrades(const SoldTradesQuery &query) const
{
    QList<const SimTrade *> matching;
    for (const SimTrade &trade : m_trades) {
        const QString created = trade.created();
        if (!statusMatches(query.status, trade.status()))
            continue;
        if (!query.startCreated.isEmpty() && created < query.startCreated)
            continue;
        if (!query.endCreated.isEmpty() && created > query.endCreated)
            continue;
        matching.append(&trade);
    }
    std::stable_sort(matching.begin(), matching.end(),
                     [](const SimTrade *a, const SimTrade *b) { return newerThan(*a, *b); });

    SoldTradesPage page;
    page.totalResults = int(matching.size());
    // The product is taken in 64 bits so a large pageNo cannot overflow int. For example, pageNo 2
    // with pageSize 40 gives first 40, so the page holds matches 40 to 79, or fewer at the end.
    const qint64 first = qint64(query.pageNo - 1) * query.pageSize;
    for (qint64 i = first; i < matching.size() && i < first + query.pageSize; ++i)
        page.trades.append(*matching.at(i));
    return page;
}

// A linear search over the memos; null when the tid has none.
const SimMemo *SimShop::memo(const QString &tid) const
{
    for (const SimMemo &memo : m_memos) {
        if (memo.tid == tid)
            return &memo;
    }
    return nullptr;
}

// One memo per tid: a second memo for the same tid replaces the whole first one.
void SimShop::setMemo(const SimMemo &memo)
{
    for (SimMemo &known : m_memos) {
        if (known.tid == memo.tid) {
            known = memo;
            return;
        }
    }
    m_memos.append(memo);
}

QJsonArray SimShop::memosJson() const
{
    QJsonArray array;
    for (const SimMemo &memo : m_memos)
        array.append(QJsonObject{{QStringLiteral("tid"), memo.tid},
                                 {QStringLiteral("flag"), memo.flag},
                                 {QStringLiteral("memo"), memo.memo}});
    return array;
}

// An unknown tid is still recorded as a shipment, only without a status change. Every call
// appends, so a resend adds a second record.
void SimShop::ship(const SimShipment &shipment)
{
    const auto known = m_tradeIndex.constFind(shipment.tid);
    if (known != m_tradeIndex.constEnd())
        m_trades[*known].fields.insert(QStringLiteral("status"), WaitBuyerConfirmGoods());
    m_shipments.append(shipment);
}

QJsonArray SimShop::shipmentsJson() const
{
    QJsonArray array;
    for (const SimShipment &shipment : m_shipments)
        array.append(QJsonObject{{QStringLiteral("tid"), shipment.tid},
                                 {QStringLiteral("method"), shipment.method},
                                 {QStringLiteral("out_sid"), shipment.outSid},
                                 {QStringLiteral("company_code"), shipment.companyCode}});
    return array;
}

// Searches from the end, so the latest shipment of the trade wins.
const SimShipment *SimShop::lastShipment(const QString &tid) const
{
    for (auto it = m_shipments.crbegin(); it != m_shipments.crend(); ++it) {
        if (it->tid == tid)
            return &*it;
    }
    return nullptr;
}

QJsonObject SimShop::toJson() const
{
    return QJsonObject{{QStringLiteral("trades"), tradesJson()},
                       {QStringLiteral("memos"), memosJson()},
                       {QStringLiteral("shipments"), shipmentsJson()}};
}

// A missing key reads as an empty array. Memo and shipment entries are taken without checks, so a
// missing field becomes an empty text. Only trades can make loading fail.
bool SimShop::fromJson(const QJsonObject &state, QString *error)
{
    SimShop loaded;
    if (!loaded.addTrades(state.value(QStringLiteral("trades")).toArray(), false, error))
        return false;
    for (const QJsonValue &value : state.value(QStringLiteral("memos")).toArray()) {
        const QJsonObject object = value.toObject();
        loaded.setMemo(SimMemo{object.value(QStringLiteral("tid")).toString(),
                               object.value(QStringLiteral("flag")).toString(),
                               object.value(QStringLiteral("memo")).toString()});
    }
    for (const QJsonValue &value : state.value(QStringLiteral("shipments")).toArray()) {
        const QJsonObject object = value.toObject();
        // Only the record: the trade's status was saved with the trade.
        loaded.m_shipments.append(
            SimShipment{object.value(QStringLiteral("tid")).toString(),
                        object.value(QStringLiteral("method")).toString(),
                        object.value(QStringLiteral("out_sid")).toString(),
                        object.value(QStringLiteral("company_code")).toString()});
    }
    *this = loaded;
    return true;
}

// Tells a JSON syntax error apart from valid JSON that is not an object, and gives the matching
// message for each.
bool SimShop::load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("not a JSON object");
        return false;
    }
    return fromJson(document.object(), error);
}

bool SimShop::save(const QString &fileName, QString *error) const
{
    // Written whole and renamed into place, so a reader never sees half a file.
    // It holds the shop's orders and customers: for its owner's eyes only.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    // Set after the commit, on the renamed file, so only the owner can read or write it.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
