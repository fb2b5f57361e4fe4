/*
 * Checks the SQL text RefreshQuery::build produces from a ListFilter for the bought table
 * TB_Order_Source and the sold table TB_Order_Object. The bought statement selects every column.
 * The sold statement lists alias a's columns and takes four supplier columns from a, or, for
 * association modes 1 to 4, from the bought row b joined on that mode's condition. Both quote the
 * shop with doubled apostrophes, filter status codes and whole days, and sort by deal time, newest
 * first.
 */
#include "orders/refreshquery.h"

#include <gtest/gtest.h>

namespace {

// build's result is compared as one string, so the expected lines must be joined with the same
// CRLF separator the builder uses.
QString joined(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

// The apostrophe in the shop name makes every statement show it doubled, and the dates span five
// whole days from midnight to 23:59:59.
ListFilter filterOf(OrderSide side)
{
    ListFilter filter;
    filter.side = side;
    filter.shop = QStringLiteral("O'Shop");
    filter.from = QDate(2024, 3, 5);
    filter.to = QDate(2024, 3, 9);
    return filter;
}

// These column lines open every sold statement; the four supplier columns after them vary with the
// association, so each test appends its own. The static list is built once and shared by
// reference.
const QStringList &soldColumns()
{
    static const QStringList lines = {
        QStringLiteral("select"),
        QStringLiteral("a.identcode,a.tag_memo,a.tag_color,"),
        QStringLiteral("a.doctype,a.nick,a.trade_status,a.dealtime"),
        QStringLiteral(",a.bizOrderId,a.real_price,a.post_fee"),
        QStringLiteral(",a.consign_time"),
        QStringLiteral(",a.addr,a.receiver_name,a.receiver_mobile,a.receiver_phone, "
                       "a.seller_nick,a.uniqid"),
    };
    return lines;
}

// The whole bought statement: owner quoted, keyword trimmed and quoted in the
// three searched columns, checked codes in ascending order after -1, whole days.
TEST(RefreshQuery, BoughtStatementWithKeywordAndStatuses)
{
    ListFilter filter = filterOf(OrderSide::Source);
    filter.keyword = QStringLiteral("  O'Neil \t");
    filter.statuses = {5, 1, 3};
    const QString expected = joined({
        QStringLiteral("select * from TB_Order_Source"),
        QStringLiteral("where lower(rtrim(nick))=lower(rtrim('O''Shop'))"),
        QStringLiteral("and ("),
        QStringLiteral("(bizOrderId like '%O''Neil%')"),
        QStringLiteral("or (logistics_id like '%O''Neil%')"),
        QStringLiteral("or (addr like '%O''Neil%')"),
        QStringLiteral(")"),
        QStringLiteral("and trade_status in (-1,1,3,5)"),
        QStringLiteral("and dealtime between '2024-03-05 00:00:00' and '2024-03-09 23:59:59'"),
        QStringLiteral("order by dealtime desc"),
    });
    EXPECT_EQ(RefreshQuery::build(filter), expected);
}

// A blank keyword adds no search lines; codes outside 1..5 never reach the list.
TEST(RefreshQuery, BoughtStatementWithoutKeywordOrStatuses)
{
    ListFilter filter = filterOf(OrderSide::Source);
    // A keyword of only blanks trims to empty and counts as no keyword.
    filter.keyword = QStringLiteral("   ");
    // All three codes are dropped, yet -1 appears exactly once because the builder starts the list
    // with it rather than copying it from the filter.
    filter.statuses = {0, 6, -1};
    const QString expected = joined({
        QStringLiteral("select * from TB_Order_Source"),
        QStringLiteral("where lower(rtrim(nick))=lower(rtrim('O''Shop'))"),
        QStringLiteral("and trade_status in (-1)"),
        QStringLiteral("and dealtime between '2024-03-05 00:00:00' and '2024-03-09 23:59:59'"),
        QStringLiteral("order by dealtime desc"),
    });
    EXPECT_EQ(RefreshQuery::build(filter), expected);
}

// Without an association the supplier columns are the sold row's own, and
// every condition names the sold table.
TEST(RefreshQuery, SoldStatementWithoutAssociation)
{
    // On the sold side the shop is matched against a.seller_nick rather than nick, and every
    // column carries the a. prefix.
    ListFilter filter = filterOf(OrderSide::Object);
    filter.keyword = QStringLiteral("SF1");
    filter.statuses = {2};
    filter.joinOnly = true; // means nothing without an association
    const QString expected =
        joined(soldColumns() +
               QStringList{
                   QStringLiteral(",a.bizOrderId_fk"),
                   QStringLiteral(",a.logistics_type"),
                   QStringLiteral(",a.logistics_company"),
                   QStringLiteral(",a.logistics_id"),
                   QStringLiteral("from TB_Order_Object a"),
                   QStringLiteral("where lower(rtrim(a.seller_nick))=lower(rtrim('O''Shop'))"),
                   QStringLiteral("and ("),
                   QStringLiteral("(a.bizOrderId like '%SF1%')"),
                   QStringLiteral("or (a.logistics_id like '%SF1%')"),
                   QStringLiteral("or (a.addr like '%SF1%')"),
                   QStringLiteral(")"),
                   QStringLiteral("and a.trade_status in (-1,2)"),
                   QStringLiteral(
                       "and a.dealtime between '2024-03-05 00:00:00' and '2024-03-09 23:59:59'"),
                   QStringLiteral("order by a.dealtime desc"),
               });
    EXPECT_EQ(RefreshQuery::build(filter), expected);
}

// Each association joins the bought table on its own condition and takes the
// supplier columns from the joined row; "join only" decides inner or left.
TEST(RefreshQuery, SoldStatementWithAssociation)
{
    // mode is the association number, join the expected join kind, and condition the ON clause
    // that build must emit and associationCondition must return.
    struct Case
    {
        int mode;
        bool joinOnly;
        QString join;
        QString condition;
    };
    // The join kind here follows joinOnly alone: modes 1 and 3 leave it false and get left, while
    // 2 and 4 set it and get inner. Modes 1, 3 and 4 also require a non-blank receiver name on the
    // sold row. Mode 2 matches the sold order number against b.bizOrderId_fk.
    const QList<Case> cases = {
        {1, false, QStringLiteral("left"),
         QStringLiteral(
             "lower(rtrim(a.addr))=lower(rtrim(b.addr)) and rtrim(a.receiver_name)<>''")},
        {2, true, QStringLiteral("inner"),
         QStringLiteral("lower(rtrim(a.bizOrderId))=lower(rtrim(b.bizOrderId_fk))")},
        {3, false, QStringLiteral("left"),
         QStringLiteral("lower(rtrim(a.receiver_name))=lower(rtrim(b.receiver_name)) and "
                        "lower(rtrim(a.receiver_mobile))=lower(rtrim(b.receiver_mobile)) "
                        "and rtrim(a.receiver_name)<>''")},
        {4, true, QStringLiteral("inner"),
         QStringLiteral("lower(rtrim(a.receiver_name))=lower(rtrim(b.receiver_name)) and "
                        "lower(rtrim(a.receiver_mobile))=lower(rtrim(b.receiver_mobile)) and "
                        "lower(rtrim(a.receiver_phone))=lower(rtrim(b.receiver_phone)) "
                        "and rtrim(a.receiver_name)<>''")},
    };
    for (const Case &c : cases) {
        ListFilter filter = filterOf(OrderSide::Object);
        filter.association = c.mode;
        filter.joinOnly = c.joinOnly;
        // All five codes are checked and no keyword is set, so no search block sits between the
        // shop line and the status line.
        filter.statuses = {1, 2, 3, 4, 5};
        const QString expected = joined(
            soldColumns() +
            QStringList{
                QStringLiteral(",b.bizOrderId_fk"),
                QStringLiteral(",b.logistics_type"),
                QStringLiteral(",b.logistics_company"),
                QStringLiteral(",b.logistics_id"),
                QStringLiteral("from TB_Order_Object a"),
                c.join + QStringLiteral(" join TB_Order_Source b"),
                QStringLiteral("on ") + c.condition,
                QStringLiteral("where lower(rtrim(a.seller_nick))=lower(rtrim('O''Shop'))"),
                QStringLiteral("and a.trade_status in (-1,1,2,3,4,5)"),
                QStringLiteral(
                    "and a.dealtime between '2024-03-05 00:00:00' and '2024-03-09 23:59:59'"),
                QStringLiteral("order by a.dealtime desc"),
            });
        EXPECT_EQ(RefreshQuery::build(filter), expected) << "mode " << c.mode;
        EXPECT_EQ(RefreshQuery::associationCondition(c.mode), c.condition) << "mode " << c.mode;
    }
    // Mode 0 and mode 5, just past the last association, both give an empty condition.
    EXPECT_TRUE(RefreshQuery::associationCondition(0).isEmpty());
    EXPECT_TRUE(RefreshQuery::associationCondition(5).isEmpty());
}

TEST(RefreshQuery, AssociationItemsInModeOrder)
{
    const QStringList expected = {QStringLiteral("不使用关联"), QStringLiteral("收货地址"),
                                  QStringLiteral("买卖订单号"), QStringLiteral("收货人+手机号"),
                                  QStringLiteral("收货人+手机号+电话")};
    // The five labels are in mode order, so index 0 pairs with mode 0 and indexes 1 to 4 with the
    // conditions checked above.
    EXPECT_EQ(RefreshQuery::associationItems(), expected);
}

} // namespace
