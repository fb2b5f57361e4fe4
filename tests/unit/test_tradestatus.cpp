/*
 * Checks the mapping between trade status texts and the codes 1 to 5. StatusTextToCode reads page
 * phrases and TOP status constants and gives -1 for anything else. StatusCodeToText turns a code
 * back into one phrase, or 未知.
 */
#include "text/tradestatus.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusTextToCode, Rules)
{
    // Matching is case-sensitive and not plain containment: the lowercase constant and 交易关闭 with a
    // trailing blank both give -1.
    const std::pair<const char *, int> cases[] = {
        {"卖家已发货", 1},
        {"卖家发货", 1},
        {"卖家已发货，等待买家确认", 1},
        {"商家已发货,物流运输中", 1},
        {"快件已揽收", 1},
        {"WAIT_BUYER_CONFIRM_GOODS", 1},
        {"wait_buyer_confirm_goods", -1},
        // Both shipped and paid words: the first rule wins.
        {"买家已付款 已发货", 1},
        {"买家已付款", 2},
        {"买家已付款，等待卖家发货", 2},
        {"订单已付款", 2},
        {"WAIT_SELLER_SEND_GOODS", 2},
        {"等待买家付款", 3},
        {"拍下宝贝", 3},
        {"WAIT_BUYER_PAY", 3},
        {"交易关闭", 4},
        {"TRADE_CLOSED", 4},
        {"TRADE_CLOSED_BY_TAOBAO", 4},
        {"交易关闭 ", -1},
        {"交易成功", 5},
        {"确认收货", 5},
        {"TRADE_FINISHED", 5},
        {"TRADE_NO_CREATE_PAY", -1},
        {"", -1},
    };
    for (const auto &[text, code] : cases)
        EXPECT_EQ(StatusTextToCode(QString::fromUtf8(text)), code) << text;
}

TEST(StatusCodeToText, KnownAndUnknownCodes)
{
    EXPECT_EQ(StatusCodeToText(1), QStringLiteral("卖家已发货"));
    EXPECT_EQ(StatusCodeToText(2), QStringLiteral("买家已付款"));
    EXPECT_EQ(StatusCodeToText(3), QStringLiteral("等待买家付款"));
    EXPECT_EQ(StatusCodeToText(4), QStringLiteral("交易关闭"));
    EXPECT_EQ(StatusCodeToText(5), QStringLiteral("交易成功"));
    // Codes outside 1 to 5, including zero and negatives, all read as 未知.
    for (int code : {-1, 0, 6, 255})
        EXPECT_EQ(StatusCodeToText(code), QStringLiteral("未知")) << code;
}

} // namespace
