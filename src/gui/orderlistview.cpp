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
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

void OrderListView::setOrderModel(OrderListModel *model)
{
    m_model = model;
    setModel(model);
    const auto &columns = model->layout().columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).width == 0)
            hideColumn(c);
        else
            setColumnWidth(c, columns.at(c).width);
    }
}

QList<int> OrderListView::selectedRowNumbers() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    const QModelIndexList selected = selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}
