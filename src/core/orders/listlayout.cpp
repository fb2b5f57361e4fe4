/*
 * Defines the column sets of the two order lists and derives the export header from them. The sold
 * list's columns start as a copy of the bought list's and are then changed in place, so the
 * indexes used in objectColumns are the bought list's positions. Each layout is built once and
 * then shared.
 */
#include "listlayout.h"

namespace {

// Order numbers run to 19 digits and waybill numbers to 18 or 19: their
// columns are as wide as such a number needs in the default font, with the
// cell's margins.
constexpr int OrderNumberWidth = 151;

QList<ListColumn> sourceColumns()
{
    return {
        {QString(), 36, false},
        {QStringLiteral("交易状态"), 90, false},
        {QStringLiteral("成交日期"), 135, false},
        {QStringLiteral("订单号(买)"), OrderNumberWidth, false},
        {QStringLiteral("订单号(卖)"), OrderNumberWidth, false},
        {QStringLiteral("金额-含运费"), 80, true},
        {QStringLiteral("运费"), 48, true},
        {QStringLiteral("发货时间"), 135, false},
        {QStringLiteral("发货方式"), 60, false},
        {QStringLiteral("物流公司"), 80, false},
        {QStringLiteral("运单号码"), OrderNumberWidth, false},
        {QStringLiteral("收货地址"), 200, false},
        {QStringLiteral("收货人"), 90, false},
        {QStringLiteral("手机"), 90, false},
        {QStringLiteral("电话"), 120, false},
        {QStringLiteral("卖家昵称"), 120, false},
        {QStringLiteral("下单旺旺"), 120, false},
    };
}

QList<ListColumn> objectColumns()
{
    QList<ListColumn> columns = sourceColumns();
    // Columns 3 and 4 swap captions: column 3 shows the row's own order number, which on the sold
    // list is the seller's.
    columns[3] = {QStringLiteral("订单号(卖)"), OrderNumberWidth, false};
    columns[4] = {QStringLiteral("订单号(买)"), OrderNumberWidth, false};
    // Width 0 hides 发货时间 on the sold list.
    columns[7].width = 0;
    columns[11].width = 180;
    // This hidden, unnamed column holds the uniqid sub-item (16, column 17), so that 识别码, 旗帜 and
    // 备注 fall on sub-items 17 to 19.
    columns.append({QString(), 0, false});
    columns.append({QStringLiteral("识别码"), 80, false});
    columns.append({QStringLiteral("交易备注旗帜"), 120, false});
    columns.append({QStringLiteral("交易备注"), 120, false});
    return columns;
}

} // namespace

ListLayout::ListLayout(OrderSide side, QList<ListColumn> columns, int cellCount)
    : m_side(side), m_columns(std::move(columns)), m_cellCount(cellCount)
{}

const ListLayout &ListLayout::of(OrderSide side)
{
    // The bought list has 18 cells: the row caption plus sub-items 0 to 16, with uniqid having no
    // column among the 17. The sold list's 21 cells match its 21 columns.
    static const ListLayout source(OrderSide::Source, sourceColumns(), 18);
    static const ListLayout object(OrderSide::Object, objectColumns(), 21);
    return side == OrderSide::Source ? source : object;
}

QStringList ListLayout::exportHeader() const
{
    QStringList header;
    for (const ListColumn &column : m_columns) {
        // The first column's empty caption is dropped, so the bought header has 16 fields. The
        // sold list's later empty caption (the uniqid column) is kept, which gives 20 fields.
        if (column.caption.isEmpty() && header.isEmpty())
            continue;
        header.append(column.caption);
    }
    return header;
}
