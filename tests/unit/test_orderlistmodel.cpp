/*
 * Tests OrderListModel, the table model of an order list. Rows are built with soldRow and rowsOf,
 * loaded with appendRows, and read back through data(), row(), flags() and the check-mark
 * accessors. The first test drives every mutating call under Qt's QAbstractItemModelTester and
 * collects its warnings through a process-wide message handler, which must be restored before the
 * test ends. The other tests cover column counts and headers for each side, check marks as read by
 * GetItemIndex and GetItemCount, single-cell edits, painting roles, sorting with persistent
 * indexes, and clearing.
 */
#include "orders/orderlistmodel.h"
#include "orders/rowrules.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

namespace {

// A sold row: order number, amount, status text and waybill where the list
// shows them, the other cells filled with their column number.
OrderRow soldRow(const QString &order, const QString &amount,
                 const QString &status = QStringLiteral("卖家已发货"),
                 const QString &waybill = QString(), int image = 0)
{
    OrderRow::Builder builder;
    // The cell count comes from the sold-side layout, so these rows fit an Object model. Sub-item
    // k sits in cell k + 1, which is why every comparison below adds one.
    for (int c = 0; c < ListLayout::of(OrderSide::Object).cellCount(); ++c) {
        QString text = QString::number(c);
        if (c == SubItem::Status + 1)
            text = status;
        else if (c == SubItem::OwnOrder + 1)
            text = order;
        else if (c == SubItem::Amount + 1)
            text = amount;
        else if (c == SubItem::Waybill + 1 || c == SubItem::Method + 1)
            text = c == SubItem::Waybill + 1 ? waybill : QString();
        builder.add(text);
    }
    OrderRow row = builder.take();
    // The image index is set on the finished row. Rows built without one keep 0, which
    // PaintingRoles reads back for its second row.
    row.imageIndex = image;
    return row;
}

// Each pair becomes one sold row with the default shipped status and no waybill. The UTF-8
// conversion keeps non-ASCII order numbers, such as the one the sort test uses.
QVector<OrderRow> rowsOf(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    QVector<OrderRow> result;
    for (const auto &[order, amount] : rows)
        result.append(soldRow(QString::fromUtf8(order), QString::fromUtf8(amount)));
    return result;
}

// Lists the own-order sub-item of every row in the model's present order, so a test can see where
// a sort put each row.
QStringList orderColumn(const OrderListModel &model)
{
    QStringList orders;
    for (int r = 0; r < model.size(); ++r)
        orders.append(model.row(r).subItem(SubItem::OwnOrder).toString());
    return orders;
}

// Collects what the model tester reports.
QStringList testerFailures;
void recordFailure(QtMsgType, const QMessageLogContext &, const QString &message)
{
    testerFailures.append(message);
}

// The model keeps Qt's model rules while it is filled, checked, edited,
// sorted and cleared.
TEST(OrderListModel, KeepsTheModelRulesThroughEveryChange)
{
    testerFailures.clear();
    // The previous handler is saved so it can be put back. Until then every qWarning in the
    // process, not only the tester's, lands in testerFailures.
    const QtMessageHandler previous = qInstallMessageHandler(recordFailure);
    {
        // The inner scope destroys the tester and model before the handler is restored, so
        // anything reported while they are torn down is still collected.
        OrderListModel model(OrderSide::Object);
        // Warning mode makes the tester report a broken rule as a warning instead of stopping the
        // run, so every failure reaches the single expectation at the end.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        model.appendRows(rowsOf({{"C", "3.00"}, {"A", "1.00"}}));
        model.appendRows(rowsOf({{"B", "2.00"}}));
        // An empty batch here and the repeated clear below are no-op calls; they are in the
        // sequence so the tester can confirm they leave the model consistent.
        model.appendRows({});
        model.setChecked(1, true);
        model.setAllChecked(true);
        model.setCheckedRows({0, 2}, false);
        model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole);
        model.setSubItem(0, SubItem::Waybill, QStringLiteral("SF9"));
        model.setAssociationInUse(true);
        model.sortByColumn(SubItem::OwnOrder + 1, true);
        model.sort(SubItem::Amount + 1, Qt::DescendingOrder);
        model.clear();
        model.clear();
        model.appendRows(rowsOf({{"D", "4.00"}}));
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(testerFailures.isEmpty()) << testerFailures.join(QLatin1Char('\n')).toStdString();
}

TEST(OrderListModel, ShapeAndHeaders)
{
    // Each side has its own column count: 17 for the bought list and 21 for the sold list. Column
    // 3's header names the order number of that side.
    const std::pair<OrderSide, int> sides[] = {{OrderSide::Source, 17}, {OrderSide::Object, 21}};
    for (const auto &[side, columns] : sides) {
        OrderListModel model(side);
        EXPECT_EQ(model.columnCount(), columns);
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
                  side == OrderSide::Source ? QStringLiteral("订单号(买)")
                                            : QStringLiteral("订单号(卖)"));
        // One past the last column, and any vertical section, give an invalid QVariant rather than
        // a header.
        EXPECT_FALSE(model.headerData(columns, Qt::Horizontal, Qt::DisplayRole).isValid());
        EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    }
}

// Only column 0 carries a check box; the check marks are the batch's queue.
TEST(OrderListModel, CheckMarks)
{
    OrderListModel model(OrderSide::Object);
    model.appendRows(rowsOf({{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}));
    EXPECT_EQ(model.GetItemIndex(), -1);
    EXPECT_EQ(model.GetItemCount(), 0);

    // Only a CheckStateRole write to column 0 is accepted; the same role on column 1, or another
    // role on column 0, returns false.
    EXPECT_TRUE(model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(model.index(1, 0), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(model.data(model.index(2, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model.data(model.index(2, 1), Qt::CheckStateRole).isValid());
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
    // GetItemIndex gives the first checked row. Checking 2 gives 2, adding 3 and 1 gives 1,
    // unchecking 1 gives 2 again, and with nothing checked it is -1.
    EXPECT_EQ(model.GetItemIndex(), 2);
    EXPECT_EQ(model.GetItemCount(), 1);

    model.setCheckedRows({3, 1}, true);
    EXPECT_EQ(model.GetItemIndex(), 1);
    EXPECT_EQ(model.GetItemCount(), 3);
    model.setChecked(1, false);
    // Row 99 and row -1 lie outside the four rows, so the count stays at 2.
    model.setChecked(99, true); // out of range: ignored
    model.setChecked(-1, true);
    EXPECT_EQ(model.GetItemIndex(), 2);
    EXPECT_EQ(model.GetItemCount(), 2);

    model.setAllChecked(true);
    EXPECT_EQ(model.GetItemIndex(), 0);
    EXPECT_EQ(model.GetItemCount(), 4);
    model.setAllChecked(false);
    EXPECT_EQ(model.GetItemIndex(), -1);
    EXPECT_EQ(model.GetItemCount(), 0);
}

TEST(OrderListModel, SetSubItemChangesOneCell)
{
    OrderListModel model(OrderSide::Object);
    model.appendRows(rowsOf({{"A", "1.00"}, {"B", "2.00"}}));
    // A copy of row 1 taken before the edits. Every other cell must still match it afterwards, and
    // the write to row 5 of a two-row model must change nothing.
    const OrderRow before = model.row(1);
    model.setSubItem(1, SubItem::Status, QStringLiteral("卖家已发货(部分)"));
    model.setSubItem(1, SubItem::Memo, QStringLiteral("last"));
    model.setSubItem(5, SubItem::Status, QStringLiteral("x")); // no such row
    for (int c = 0; c < before.cellCount(); ++c) {
        const QString expected = c == SubItem::Status + 1 ? QStringLiteral("卖家已发货(部分)")
                                 : c == SubItem::Memo + 1 ? QStringLiteral("last")
                                                          : before.cellText(c);
        EXPECT_EQ(model.data(model.index(1, c), Qt::DisplayRole).toString(), expected) << c;
    }
    // setSubItem replaces a cell in place, so the row keeps its cell count.
    EXPECT_EQ(model.row(1).cellCount(), before.cellCount());
    EXPECT_EQ(model.row(0).subItem(SubItem::Status), QStringLiteral("卖家已发货"));
}

TEST(OrderListModel, PaintingRoles)
{
    OrderListModel model(OrderSide::Object);
    QVector<OrderRow> rows;
    rows.append(soldRow(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("买家已付款"),
                        QStringLiteral("SF1"), 41));
    rows.append(soldRow(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("卖家已发货"),
                        QStringLiteral("SF2")));
    model.appendRows(std::move(rows));
    const int waybill = SubItem::Waybill + 1;
    auto tone = [&model](int r, int c) {
        return model.data(model.index(r, c), OrderListModel::ToneRole).toInt();
    };

    // The paid row reads Red in column 2. The shipped row's waybill reads Black until association
    // is turned on and Navy after, while its column 2 stays Black, so here association changes
    // only the waybill's tone.
    EXPECT_EQ(tone(0, 2), int(RowRules::Tone::Red));
    EXPECT_EQ(tone(1, waybill), int(RowRules::Tone::Black));
    model.setAssociationInUse(true);
    EXPECT_TRUE(model.associationInUse());
    EXPECT_EQ(tone(1, waybill), int(RowRules::Tone::Navy));
    EXPECT_EQ(tone(1, 2), int(RowRules::Tone::Black));

    // ImageRole answers only on column 0, where it gives the row's imageIndex; on column 1 it
    // gives an invalid QVariant.
    EXPECT_EQ(model.data(model.index(0, 0), OrderListModel::ImageRole).toInt(), 41);
    EXPECT_EQ(model.data(model.index(1, 0), OrderListModel::ImageRole).toInt(), 0);
    EXPECT_FALSE(model.data(model.index(0, 1), OrderListModel::ImageRole).isValid());
    // FillRole tells the two rows apart on the same column: 0 for row 0 and 1 for row 1.
    EXPECT_EQ(model.data(model.index(0, 3), OrderListModel::FillRole).toInt(), 0);
    EXPECT_EQ(model.data(model.index(1, 3), OrderListModel::FillRole).toInt(), 1);
    const int amountAlignment =
        model.data(model.index(0, SubItem::Amount + 1), Qt::TextAlignmentRole).toInt();
    EXPECT_TRUE(amountAlignment & Qt::AlignRight);
}

// Sorting by a column moves whole rows (check marks and icons with them) and
// keeps persistent indexes on the same rows.
TEST(OrderListModel, SortMovesWholeRows)
{
    OrderListModel model(OrderSide::Object);
    // Row C is checked and row a carries image 44, so the sorts below can show that marks and
    // images move with their rows.
    QVector<OrderRow> rows = rowsOf({{"b", "100.00"}, {"C", "20.50"}, {"a", "3"}, {"阿", "0.40"}});
    rows[1].checked = true;
    rows[2].imageIndex = 44;
    model.appendRows(std::move(rows));
    const QPersistentModelIndex c(model.index(1, SubItem::Amount + 1));
    const QPersistentModelIndex a(model.index(2, 0));

    const int orderColumnNumber = SubItem::OwnOrder + 1;
    // Ascending by order number gives a, b, C, 阿: letter case does not decide the order, and the
    // CJK text sorts after the Latin ones. Row C moves from 1 to 2, so the persistent index and
    // GetItemIndex both follow it to 2.
    model.sortByColumn(orderColumnNumber, true);
    EXPECT_EQ(orderColumn(model), (QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                               QStringLiteral("C"), QStringLiteral("阿")}));
    EXPECT_EQ(c.row(), 2);
    EXPECT_EQ(c.column(), SubItem::Amount + 1);
    EXPECT_EQ(a.row(), 0);
    EXPECT_EQ(c.data().toString(), QStringLiteral("20.50"));
    EXPECT_EQ(model.GetItemIndex(), 2);
    EXPECT_EQ(model.data(a, OrderListModel::ImageRole).toInt(), 44);

    // Amounts sort as numbers. Descending 100.00, 20.50, 3, 0.40 gives b, C, a, 阿, whereas a text
    // compare would put "3" first.
    model.sort(SubItem::Amount + 1, Qt::DescendingOrder);
    EXPECT_EQ(orderColumn(model), (QStringList{QStringLiteral("b"), QStringLiteral("C"),
                                               QStringLiteral("a"), QStringLiteral("阿")}));
    EXPECT_EQ(c.row(), 1);
    EXPECT_EQ(a.row(), 2);
    EXPECT_EQ(model.GetItemIndex(), 1);

    // A column the list does not have changes nothing.
    model.sortByColumn(model.columnCount(), true);
    // columnCount() and -1 are both outside the list, so neither call moves b from the top.
    model.sortByColumn(-1, true);
    EXPECT_EQ(orderColumn(model).first(), QStringLiteral("b"));
}

TEST(OrderListModel, ClearEmptiesTheList)
{
    OrderListModel model(OrderSide::Source);
    model.appendRows(rowsOf({{"A", "1"}}));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.GetItemIndex(), -1);
    // After clear there is no row 0, so index(0, 0) is invalid and data returns an invalid
    // QVariant.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
}

} // namespace
