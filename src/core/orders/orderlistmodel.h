#pragma once

#include "listlayout.h"
#include "orderrow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVector>

// One order list: its rows as the last refresh read them, their check marks
// (the batch's work queue on the sold list) and their order after a column
// sort. Colours and icons are named by roles; the window turns them into
// pictures.
class OrderListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        ToneRole = Qt::UserRole + 1, // RowRules::Tone of the cell, as int
        FillRole,                    // the row's position, for its background
        ImageRole,                   // image index of the row's icon (column 0)
    };

    explicit OrderListModel(OrderSide side, QObject *parent = nullptr);

    OrderSide side() const { return m_layout.side(); }
    const ListLayout &layout() const { return m_layout; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

    const OrderRow &row(int r) const { return m_rows.at(r); }
    int size() const { return int(m_rows.size()); }

    void clear();
    void appendRows(QVector<OrderRow> &&rows);

    // Whether the sold list shows supplier columns of an association; it
    // decides the navy cells.
    void setAssociationInUse(bool inUse);
    bool associationInUse() const { return m_associationInUse; }

    void setChecked(int r, bool checked);
    bool isChecked(int r) const { return m_rows.at(r).checked; }
    void setAllChecked(bool checked);
    void setCheckedRows(const QList<int> &rows, bool checked);
    // GetItemIndex: the first checked row, -1 when none.
    int GetItemIndex() const;
    // GetItemCount: the number of checked rows.
    int GetItemCount() const;

    // Changes one sub-item of a row in place (shipping marks rows shipped).
    void setSubItem(int r, int subItem, const QString &text);

    // Why a shipping batch passed row r over, shown as the row's tooltip and
    // painted in the skipped tone; an empty text clears it. A refresh reads
    // new rows without one.
    void setRefusal(int r, const QString &reason);

    // Sorts the rows by a column, each cell's key as ListSort makes it.
    void sortByColumn(int column, bool ascending);

private:
    const ListLayout &m_layout;
    QVector<OrderRow> m_rows;
    bool m_associationInUse = false;
};
