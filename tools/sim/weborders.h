#pragma once

#include "simshop.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The orders of Taobao's order list and order detail pages: one record per
// order with what the pages show, the bought orders of the buyer accounts
// (loaded by the tests) and the sold trades of the shop seen as such records.
struct WebOrder
{
    // The page an order's detail is shown on.
    enum class Layout { TaobaoBought, TaobaoSold, Tmall };

    Layout layout = Layout::TaobaoBought;
    QString bizOrderId;
    QString status;   // the page's wording, "卖家已发货" …
    QString dealtime; // "yyyy-MM-dd HH:mm:ss"
    QString realPrice;
    QString postFee;
    QString consignTime;
    QString logisticsType;
    QString logisticsCompany;
    QString logisticsId;
    QString buyerNick;
    QString sellerNick;
    QString receiverName;
    QString receiverMobile;
    QString receiverPhone;
    QString state;
    QString city;
    QString district;
    QString street;
    QString zip;

    // The path and query of the order's detail page.
    QString detailPath() const;
    // The address without the receiver: province, city, district and street,
    // the ones given, separated by blanks.
    QString place() const;
};

// The status text the sold list and the detail page show for a TOP trade
// status; a status without one is shown as its code.
QString statusTextOf(const QString &topStatus);

// The sold trade as its pages show it; `shipment` (may be null) gives the
// logistics company (its company code) and the waybill.
WebOrder soldOrder(const SimTrade &trade, const SimShipment *shipment);

// What an order list asks for, read from the query or the posted form.
struct ListFilter
{
    QString begin;         // "yyyy-MM-dd HH:mm:ss", inclusive; empty: no bound
    QString end;           // the same
    QString auctionStatus; // "SEND", "PAID", "NOT_PAID", "DROP", "SUCCESS"; "ALL" or empty: all

    // The bought list's query: whole days.
    static ListFilter boughtList(const QHash<QString, QString> &query);
    // The sold list's form: days with the hour and minute fields.
    static ListFilter soldList(const QHash<QString, QString> &form);

    bool matches(const WebOrder &order) const;
};

// The matching orders of `orders`, newest first.
QList<WebOrder> selectOrders(const QList<WebOrder> &orders, const ListFilter &filter);

// The orders of one list page.
struct ListPage
{
    static constexpr int PageSize = 20;

    int page = 1;      // the page shown, 1 the first
    int pageCount = 0; // 0 when no order matches
    QList<WebOrder> orders;

    // Page `page` of `orders` (already in list order); a page out of range
    // gives no orders. `repeatLast`: every page after the first starts with
    // the last order of the page before, as a list that moved between two
    // requests shows it.
    static ListPage of(const QList<WebOrder> &orders, int page, bool repeatLast);
    static int pageCountOf(qsizetype orders) { return int((orders + PageSize - 1) / PageSize); }
};

// The bought orders of the buyer accounts ("已买到的宝贝"), by order number.
class BoughtOrders
{
public:
    // Adds orders from a JSON array of objects {"member", "bizOrderId",
    // "status", "dealtime", …}; an order number already known is replaced.
    // Nothing is added when one object is bad.
    bool add(const QJsonArray &orders, QString *error);
    int count() const { return int(m_orders.size()); }

    // The order `bizOrderId` when it is `member`'s; null otherwise.
    const WebOrder *find(const QString &member, const QString &bizOrderId) const;
    QList<WebOrder> ofMember(const QString &member) const;

private:
    struct Entry
    {
        QString member;
        WebOrder order;
    };
    static bool read(const QJsonObject &object, Entry *entry, QString *error);

    QList<Entry> m_orders;
    QHash<QString, qsizetype> m_index; // by order number
};
