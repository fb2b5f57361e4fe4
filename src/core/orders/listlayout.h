#pragma once

#include <QList>
#include <QString>

// The two order lists: 0 the bought orders (Source), 1 the sold orders (Object).
enum class OrderSide { Source = 0, Object = 1 };

// Positions of a row's sub-items; sub-item k is shown in column k + 1 and
// column 0 shows the row's caption (its doctype).
namespace SubItem {
enum : int {
    Status = 0,
    DealTime = 1,
    OwnOrder = 2,   // the row's own order number
    OtherOrder = 3, // the partner order number (the supplier's on the sold list)
    Amount = 4,
    Postage = 5,
    ConsignTime = 6,
    Method = 7,  // shipping method, "虚拟物品" for virtual goods
    Company = 8, // logistics company
    Waybill = 9,
    Address = 10,
    Receiver = 11,
    Mobile = 12,
    Phone = 13,
    Seller = 14,
    Buyer = 15,
    Uniqid = 16,
    IdentCode = 17, // sold list only from here on
    FlagColour = 18,
    Memo = 19,
};
}

struct ListColumn
{
    QString caption;
    int width = 0; // 0 hides the column
    bool rightAligned = false;
};

// The columns of a list, their captions, widths and alignment.
class ListLayout
{
public:
    static const ListLayout &of(OrderSide side);

    OrderSide side() const { return m_side; }
    const QList<ListColumn> &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // Cells a row holds: the caption and every sub-item (the bought list's
    // uniqid is a sub-item without a column).
    int cellCount() const { return m_cellCount; }

    // The captions an export file's header shows: every column's caption
    // from the first on, an empty caption skipped while the header is still
    // empty and kept as an empty field after that.
    QStringList exportHeader() const;

private:
    ListLayout(OrderSide side, QList<ListColumn> columns, int cellCount);

    OrderSide m_side;
    QList<ListColumn> m_columns;
    int m_cellCount;
};
