#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One order as an order detail page gives it. Every field is text, named
// after its column of the order tables.
struct DetailRecord
{
    QString doctype;           // "0" a Taobao page, "1" a Tmall page
    QString nick;              // the buyer's member name
    QString status;            // the page's status wording, as cut out of the page
    QString bizOrderId;        // the order number; empty when the page was no detail page
    QString dealtime;          // deal (or payment) time as the page writes it
    QString real_price;        // amount paid or received, freight included
    QString post_fee;          // freight
    QString consign_time;      // time of shipping
    QString logistics_type;    // shipping method
    QString logistics_company; // logistics company name
    QString logistics_id;      // waybill number
    QString addr;              // delivery address line: receiver, phones, address
    QString seller_nick;       // the seller's member name
    QString receiver_name;
    QString receiver_mobile;
    QString receiver_phone;

    // The trade_status code of the status wording (StatusTextToCode).
    int tradeStatus() const;
    // Every field as (column name, value): doctype, nick, status,
    // trade_status, bizOrderId, dealtime, real_price, post_fee, consign_time,
    // logistics_type, logistics_company, logistics_id, addr, seller_nick,
    // receiver_name, receiver_mobile, receiver_phone.
    QList<QPair<QString, QString>> fields() const;
};

// What one detail page gave: the record and two debug log lines.
struct DetailParse
{
    DetailRecord record;
    // "order:" + the order block of a Taobao bought-order page, empty for the
    // other layouts. It goes to the debug log whether the log is shown or not.
    QString orderLine;
    // The record labelled field by field ("订单类型:0|买家昵称:…|"), added to
    // the debug log when the log is shown.
    QString summaryLine;
};

// Parses the text of one order detail page. `side` is 0 for a bought order,
// 1 for a sold one; `accountText` the trimmed text of that side's account
// picker, taken when the page names no member; `tmallTitleMarker` the text
// that marks a Tmall page (WebHosts::tmallTitleMarker()).
//
// Pure text work: values are cut out between fixed markers, matched exactly
// as written (upper-case tags and unquoted attributes included). It never
// fails: a missing marker gives an empty value, and the status, freight and
// amount get their fallbacks. The time is linear in the page size.
DetailParse parseDetailPage(const QString &page, int side, const QString &accountText,
                            const QString &tmallTitleMarker);
