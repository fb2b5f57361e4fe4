#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One sold trade of the simulated shop: its TOP fields by name ("tid",
// "status", "created", "receiver_city" …), every value kept as text.
struct SimTrade
{
    QMap<QString, QString> fields;

    QString value(const QString &name) const { return fields.value(name); }
    QString tid() const { return value(QStringLiteral("tid")); }
    QString status() const { return value(QStringLiteral("status")); }
    QString created() const { return value(QStringLiteral("created")); }

    // Reads a trade object; numbers become text (fees with two decimals).
    // Without "status" the trade waits for shipment; without "created" it was
    // created now.
    static bool fromJson(const QJsonObject &object, SimTrade *trade, QString *error);
    QJsonObject toJson() const;
};

// A trade memo as the shop keeps it: the flag as sent, the text decoded.
struct SimMemo
{
    QString tid;
    QString flag;
    QString memo;
};

// One accepted shipment request.
struct SimShipment
{
    QString tid;
    QString method;
    QString outSid;
    QString companyCode;
};

// What taobao.trades.sold.get asks for. Empty texts mean "no filter".
struct SoldTradesQuery
{
    QString status;       // a trade status, or ALL_WAIT_PAY / ALL_CLOSED
    QString startCreated; // "yyyy-MM-dd hh:mm:ss", inclusive
    QString endCreated;   // "yyyy-MM-dd hh:mm:ss", inclusive
    int pageNo = 1;
    int pageSize = 40;
};

struct SoldTradesPage
{
    int totalResults = 0;
    QList<SimTrade> trades;
};

// The simulated shop: its trades, memos and shipments. Not thread-safe; the
// server serialises access.
class SimShop
{
public:
    static const QString &WaitSellerSendGoods();
    static const QString &WaitBuyerConfirmGoods();
    // The date-time format of "created" and of the date filters.
    static const QString &TimeFormat();
    static bool isValidTime(const QString &text);
    // The order of every list: newest first by the time ("yyyy-MM-dd
    // HH:mm:ss"); in the same second the higher order number first, numeric
    // order numbers compared by value.
    static bool isNewer(const QString &timeA, const QString &idA, const QString &timeB,
                        const QString &idB);

    // Adds trades from JSON trade objects; a trade whose tid is known replaces
    // the old one, unless `keepKnown` is set, which leaves known trades as they
    // are. Nothing is added when one object is bad.
    bool addTrades(const QJsonArray &trades, bool keepKnown, QString *error);

    int tradeCount() const { return int(m_trades.size()); }
    const SimTrade *trade(const QString &tid) const;
    const QList<SimTrade> &trades() const { return m_trades; }
    QJsonArray tradesJson() const;

    // Matching trades newest first, cut to the requested page.
    SoldTradesPage soldTrades(const SoldTradesQuery &query) const;

    const SimMemo *memo(const QString &tid) const;
    void setMemo(const SimMemo &memo);
    QJsonArray memosJson() const;

    // Records the shipment and marks the trade as waiting for the buyer.
    void ship(const SimShipment &shipment);
    QJsonArray shipmentsJson() const;
    // The last shipment of a trade (a resend replaces the first); null when none.
    const SimShipment *lastShipment(const QString &tid) const;

    // The whole state: trades with their status, memos and shipments.
    QJsonObject toJson() const;
    bool fromJson(const QJsonObject &state, QString *error);
    bool load(const QString &fileName, QString *error);
    bool save(const QString &fileName, QString *error) const;

private:
    void putTrade(const SimTrade &trade, bool keepKnown);

    QList<SimTrade> m_trades;
    QHash<QString, qsizetype> m_tradeIndex;
    QList<SimMemo> m_memos;
    QList<SimShipment> m_shipments;
};
