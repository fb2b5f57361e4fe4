#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Database;
class PasswordCipher;

// The sample shop of demo mode: a buyer and a seller account, a list of
// common logistics companies, bought orders whose suppliers have shipped, and
// the paid sold orders of the seller's shop that the TOP stand-in serves.
// The sold orders match the bought ones in different ways (by address, by
// order number, by receiver and mobile); a few are virtual goods, a few match
// nothing and one is refused by the stand-in when shipped.
class DemoShop
{
public:
    static QString buyerAccount() { return QStringLiteral("demo_buyer"); }
    static QString sellerAccount() { return QStringLiteral("demo_shop"); }
    // The password both demo accounts are stored with.
    static QString accountPassword() { return QStringLiteral("demo1234"); }
    // The buyer and the shop as the stand-in's web login knows them.
    static QByteArray webAccountsJson();

    // One sold order as the stand-in holds it.
    struct Trade
    {
        QString tid;
        QDateTime created;
        double totalFee = 0;
        double postFee = 0;
        QString state, city, district, address;
        QString receiverName, receiverMobile, receiverPhone;
        QString buyerNick;
    };

    // How a bought order serves its sold order.
    enum class Match { All, AddressOnly, OrderNumberOnly, ReceiverOnly, Virtual, None, Refused };

    // Builds the shop relative to `now` (orders of the last three days).
    explicit DemoShop(const QDateTime &now);

    const QList<Trade> &trades() const { return m_trades; }
    // The order number the stand-in is told to refuse.
    QString refusedTid() const { return m_refusedTid; }
    // The sold orders a batch of receiver + mobile association ships, in
    // the sold list's order (newest first), and the one of them refused.
    QStringList shippedByReceiver() const;
    QStringList virtualTids() const;

    // The trades as the stand-in's seed file (a JSON array).
    QByteArray seedJson() const;

    // One bought order: what the supplier's order of a sold order says.
    struct BoughtOrder
    {
        QString bizOrderId;
        QString soldTid; // the sold order it serves, when the supplier noted it
        QDateTime dealtime;
        QDateTime consignTime;
        double realPrice = 0;
        double postFee = 0;
        QString logisticsType, logisticsCompany, logisticsId;
        QString addr, receiverName, receiverMobile, receiverPhone;
        QString sellerNick; // the supplier
    };
    QList<BoughtOrder> boughtOrders() const;
    // The bought orders as the stand-in's web pages show them to demo_buyer
    // (a JSON array for its --web-bought file).
    QByteArray webBoughtJson() const;

    // Writes the accounts (the seller authorized with `session` and Appkey A),
    // the logistics companies and the bought orders into the store, in one
    // transaction. Throws StoreError.
    void fillStore(Database &db, const PasswordCipher &cipher, const QString &session,
                   const QString &appKey) const;

private:
    struct Bought
    {
        Match match;
        int tradeIndex;
        QString company;
        QString waybill;
    };

    QDateTime m_now;
    QList<Trade> m_trades;
    QList<Bought> m_bought;
    QString m_refusedTid;
};
