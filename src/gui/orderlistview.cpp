/*
 * Sets up a QTreeView as a flat, read-only, multi-select list painted by OrderCellDelegate, and
 * keeps the list's sort only in the header's sort indicator. setOrderModel must come first: it
 * records the model that viewState and applyViewState need, and both give nothing or do nothing
 * without it. The controller reads the sort back through sortColumn and sortAscending, and changes
 * it through showSort.
 */
#include "orderlistview.h"

#include "ordercelldelegate.h"
#include "orders/orderlistmodel.h"

#include <QHeaderView>

#include <algorithm>

OrderListView::OrderListView(QWidget *parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setIconSize(QSize(16, 16));
    setItemDelegate(new OrderCellDelegate(this));
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    // Section -1 shows no indicator, so sortColumn returns -1 until the first sort.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

void OrderListView::setOrderModel(OrderListModel *model)
{
    m_model = model;
    setModel(model);
    const auto &columns = model->layout().columns();
    for (int c = 0; c < columns.size(); ++c) {
        // A layout width of 0 hides the column; viewState later saves hidden columns as 0.
        if (columns.at(c).width == 0)
            hideColumn(c);
        else
            setColumnWidth(c, columns.at(c).width);
    }
}

QList<int> OrderListView::selectedRowNumbers() const
{
    QList<int> rows;
    // Without a model there is no selection model, so the list is empty.
    if (!selectionModel())
        return rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    // selectedRows follows the order of selection, so the rows are sorted: selecting row 5 and
    // then row 2 gives {2, 5}.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int OrderListView::sortColumn() const
{
    return header()->sortIndicatorSection();
}

bool OrderListView::sortAscending() const
{
    return header()->sortIndicatorOrder() == Qt::AscendingOrder;
}

void OrderListView::showSort(int column, bool ascending)
{
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

ListViewState OrderListView::viewState() const
{
    ListViewState state;
    const int count = m_model ? m_model->columnCount() : 0;
    for (int c = 0; c < count; ++c)
        state.widths.append(isColumnHidden(c) ? 0 : columnWidth(c));
    state.sortColumn = sortColumn();
    state.ascending = sortAscending();
    return state;
}

void OrderListView::applyViewState(const ListViewState &state)
{
    if (!m_model)
        return;
    const int count = m_model->columnCount();
    // Saved widths apply only when they cover exactly the model's columns, and only to visible
    // columns with a width above 0.
    if (state.widths.size() == count) {
        for (int c = 0; c < count; ++c) {
            if (!isColumnHidden(c) && state.widths.at(c) > 0)
                setColumnWidth(c, state.widths.at(c));
        }
    }
    // A saved sort column outside the model's columns is ignored.
    if (state.sortColumn >= 0 && state.sortColumn < count)
        showSort(state.sortColumn, state.ascending);
}
