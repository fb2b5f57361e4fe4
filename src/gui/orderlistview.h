#pragma once

#include "config/windowstate.h"

#include <QList>
#include <QTreeView>

class OrderListModel;

// A report-style order list: check boxes in the first column, several rows
// selectable, whole-row selection, read-only cells, clickable headers. The
// header's sort indicator shows the column the rows are sorted by.
class OrderListView : public QTreeView
{
    Q_OBJECT
public:
    explicit OrderListView(QWidget *parent = nullptr);

    // Shows `model` with the column widths and captions of its layout.
    void setOrderModel(OrderListModel *model);
    OrderListModel *orderModel() const { return m_model; }

    // The selected rows in list order.
    QList<int> selectedRowNumbers() const;

    // The column the rows are sorted by (-1: not sorted) and its direction,
    // as the header's sort indicator shows them.
    int sortColumn() const;
    bool sortAscending() const;
    void showSort(int column, bool ascending);

    // The column widths and the sort, to remember when the window closes and
    // to give back at the next start. Columns the layout hides stay hidden;
    // widths of another number of columns are ignored.
    ListViewState viewState() const;
    void applyViewState(const ListViewState &state);

private:
    OrderListModel *m_model = nullptr;
};
