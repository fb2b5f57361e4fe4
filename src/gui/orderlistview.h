#pragma once

#include <QList>
#include <QTreeView>

class OrderListModel;

// A report-style order list: check boxes in the first column, several rows
// selectable, whole-row selection, read-only cells, clickable headers.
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

private:
    OrderListModel *m_model = nullptr;
};
