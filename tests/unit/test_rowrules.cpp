/*
 * Tests the row rules: whether a sold order is ready to ship, which flag image a colour name
 * picks, what tone each grid cell is drawn in, and which fill colour a row gets. soldRow builds a
 * complete row through OrderRow::Builder, so cellTone sees every column filled. Each test walks a
 * table of cases and tags any failure with the inputs that caused it.
 */
#include "orders/orderrow.h"
#include "orders/rowrules.h"

#include <gtest/gtest.h>

namespace {

using RowRules::Tone;

// A sold row with the given status text, supplier order number, shipping
// method and waybill; every other cell is filled.
OrderRow soldRow(const QString &status, const QString &otherOrder, const QString &method,
                 const QString &waybill)
{
    // Cells are added in column order: column 1 is the status, 4 the supplier order number, 8 the
    // shipping method, 9 the carrier and 10 the waybill, which are the positions SoldCellTone
    // expects to turn navy.
    OrderRow::Builder builder;
    builder.add(u"1").add(status).add(u"2024-05-01 10:00:00").add(u"S1").add(otherOrder);
    builder.add(u"10.00").add(u"0.00").add(u"").add(method).add(u"顺丰").add(waybill);
    builder.add(u"地址").add(u"张三").add(u"13800000000").add(u"").add(u"shop").add(u"buyer");
    // The last three cells stay empty, giving 21 cells in all; SoldCellTone walks every one of
    // them through cellCount.
    builder.add(u"7").add(u"").add(u"").add(u"");
    return builder.take();
}

TEST(RowRules, ReadyToShipWhenPaidWithWaybillOrVirtual)
{
    struct Case
    {
        // Per the cases, only status 2 can be ready, and then only with a waybill or the
        // virtual-goods method; statuses 1, 3 and -1 are never ready, even with both present.
        int status;
        QString waybill;
        QString method;
        bool ready;
    };
    const QList<Case> cases = {
        {2, QStringLiteral("SF1"), QString(), true},
        {2, QString(), QStringLiteral("虚拟物品"), true},
        {2, QStringLiteral("SF1"), QStringLiteral("快递"), true},
        {2, QString(), QStringLiteral("快递"), false},
        {2, QString(), QString(), false},
        {1, QStringLiteral("SF1"), QStringLiteral("虚拟物品"), false},
        {3, QStringLiteral("SF1"), QString(), false},
        {-1, QStringLiteral("SF1"), QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RowRules::isReadyToShip(c.status, c.waybill, c.method), c.ready)
            << c.status << ' ' << c.waybill.toStdString() << ' ' << c.method.toStdString();
}

TEST(RowRules, FlagImageByColour)
{
    // Each of the five colour names maps to one of 41 to 45, and surrounding spaces are trimmed
    // first. A name's prefix, an unlisted name or an empty string gives 0.
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("红色"), 41},
        {QStringLiteral("黄色"), 42},
        {QStringLiteral("绿色"), 43},
        {QStringLiteral("蓝色"), 44},
        {QStringLiteral("粉红色"), 45},
        {QStringLiteral(" 蓝色 "), 44},
        {QStringLiteral("紫色"), 0},
        {QStringLiteral("红"), 0},
        {QString(), 0},
    };
    for (const auto &[colour, image] : cases)
        EXPECT_EQ(RowRules::flagImageIndex(colour), image) << colour.toStdString();
}

TEST(RowRules, BoughtCellsAreNavyOnlyWhenShipped)
{
    // Column 1 carries the status: the shipped status tones every sampled column navy, and any
    // other status, known or not, leaves it black.
    const std::pair<QString, Tone> cases[] = {
        {QStringLiteral("卖家已发货"), Tone::Navy},
        {QStringLiteral("买家已付款"), Tone::Black},
        {QStringLiteral("交易成功"), Tone::Black},
        {QStringLiteral("未知"), Tone::Black},
    };
    for (const auto &[status, tone] : cases) {
        // A paid row with a waybill is never red on the bought list.
        const OrderRow row = soldRow(status, QStringLiteral("B1"), QString(), QStringLiteral("SF"));
        // Columns are sampled across the row with the association flag set, so only the status
        // decides the tone.
        for (int column : {0, 1, 4, 10, 16})
            EXPECT_EQ(RowRules::cellTone(OrderSide::Source, row, column, true), tone)
                << status.toStdString() << " column " << column;
    }
}

TEST(RowRules, SoldCellTone)
{
    const QString paid = QStringLiteral("买家已付款");
    const QString shipped = QStringLiteral("卖家已发货");
    const QString virtualGoods = QStringLiteral("虚拟物品");
    struct Case
    {
        QString what;
        OrderRow row;
        bool association;
        // A supplier column turns navy only when its cell is non-empty, which is why column 9,
        // always filled by soldRow, stays navy in the empty case.
        QList<int> navyColumns; // every other column black, unless red
        bool red;
    };
    const QList<Case> cases = {
        {QStringLiteral("paid with waybill is red everywhere"),
         soldRow(paid, QStringLiteral("B1"), QString(), QStringLiteral("SF1")),
         true,
         {},
         true},
        {QStringLiteral("paid virtual goods is red"),
         soldRow(paid, QString(), virtualGoods, {}),
         false,
         {},
         true},
        {QStringLiteral("filled supplier columns are navy"),
         soldRow(shipped, QStringLiteral("B1"), QStringLiteral("快递"), QStringLiteral("SF1")),
         true,
         {4, 8, 9, 10},
         false},
        {QStringLiteral("empty supplier columns stay black"),
         soldRow(paid, QString(), QString(), QString()),
         true,
         {9},
         false},
        {QStringLiteral("no navy without an association"),
         soldRow(shipped, QStringLiteral("B1"), QStringLiteral("快递"), QStringLiteral("SF1")),
         false,
         {},
         false},
    };
    for (const Case &c : cases) {
        for (int column = 0; column < c.row.cellCount(); ++column) {
            // Red overrides everything: when c.red is set, every column expects Red whatever
            // navyColumns lists.
            const Tone expected = c.red                            ? Tone::Red
                                  : c.navyColumns.contains(column) ? Tone::Navy
                                                                   : Tone::Black;
            EXPECT_EQ(RowRules::cellTone(OrderSide::Object, c.row, column, c.association), expected)
                << c.what.toStdString() << ", column " << column;
        }
    }
}

TEST(RowRules, FillColoursCycleEverySixRows)
{
    const RowRules::Rgb colours[] = {{240, 255, 240}, {255, 255, 240}, {255, 240, 240},
                                     {240, 255, 255}, {240, 240, 255}, {255, 240, 255}};
    for (int row = 0; row < 13; ++row) {
        // Rows 6 and 12 repeat row 0's colour; 13 rows cover two full cycles of six plus one more
        // row.
        const RowRules::Rgb fill = RowRules::SetFillColor(row);
        const RowRules::Rgb &expected = colours[row % 6];
        EXPECT_EQ(fill.red, expected.red) << row;
        EXPECT_EQ(fill.green, expected.green) << row;
        EXPECT_EQ(fill.blue, expected.blue) << row;
    }
}

} // namespace
