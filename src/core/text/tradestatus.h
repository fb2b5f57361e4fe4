#pragma once

#include <QString>

// The order status kept in trade_status of both order tables.
namespace TradeStatus {
enum Code {
    Unknown = -1,
    Shipped = 1,    // 卖家已发货: shipped, waiting for the buyer to confirm
    Paid = 2,       // 买家已付款: paid, waiting for the seller to ship
    WaitingPay = 3, // 等待买家付款
    Closed = 4,     // 交易关闭
    Finished = 5,   // 交易成功
};
}

// Maps a status text from a Taobao page or a TOP reply to its code; -1 when no
// rule knows it. Equality tests are exact, containment tests ignore case.
int StatusTextToCode(const QString &text);

// The display text of a code; "未知" for anything but 1 to 5.
QString StatusCodeToText(int code);
