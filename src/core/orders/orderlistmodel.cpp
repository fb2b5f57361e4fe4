/*
 * Qt table model over a vector of OrderRow, shaped by the ListLayout of one side. Views read text,
 * check state, alignment, tooltip and the custom tone, fill and image roles through data(). Check
 * marks change through setData, setChecked and the bulk setters, each of which emits dataChanged
 * only for what it touches. sortByColumn reorders m_rows in place and remaps persistent indexes so
 * that selections follow their rows.
 */
#include "orderlistmodel.h"

#include "listsort.h"
#include "rowrules.h"

#include <algorithm>
#include <numeric>

// Holds a reference to the layout that ListLayout::of returns, so that layout must outlive the
// model.
OrderListModel::OrderListModel(OrderSide side, QObject *parent)
    : QAbstractTableModel(parent), m_layout(ListLayout::of(side))
{}

int OrderListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OrderListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_layout.columnCount();
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const OrderRow &row = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return row.cellText(column);
    case Qt::CheckStateRole:
        // Only column 0 has a check state; every other column returns no value, so views draw no
        // box there.
        if (column == 0)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        return m_layout.columns().at(column).rightAligned
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        return row.refusal.isEmpty() ? QVariant() : QVariant(row.refusal);
    case ToneRole:
        // The tone depends on m_associationInUse as well as on the row, which is why
        // setAssociationInUse announces a ToneRole change.
        return int(RowRules::cellTone(side(), row, column, m_associationInUse));
    case FillRole:
        // The row's current position, so after a sort the same row can report a different fill
        // value.
        return index.row();
    case ImageRole:
        return column == 0 ? QVariant(row.imageIndex) : QVariant();
    default:
        return QVariant();
    }
}

bool OrderListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only check-state edits of column 0 are accepted; any other edit returns false and leaves the
    // rows unchanged.
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked counts as checked, so PartiallyChecked clears the mark.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_layout.columnCount())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_layout.columns().at(section).caption;
    if (role == Qt::TextAlignmentRole && m_layout.columns().at(section).rightAligned)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags OrderListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

void OrderListModel::sort(int column, Qt::SortOrder order)
{
    sortByColumn(column, order == Qt::AscendingOrder);
}

void OrderListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    // A reset replaces the whole view at once, and squeeze releases the capacity of a large list.
    beginResetModel();
    m_rows.clear();
    m_rows.squeeze();
    endResetModel();
}

void OrderListModel::appendRows(QVector<OrderRow> &&rows)
{
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    // For example, with 100 rows present and 50 appended, the announced range is rows 100 to 149.
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    if (m_rows.isEmpty())
        m_rows = std::move(rows);
    else
        std::move(rows.begin(), rows.end(), std::back_inserter(m_rows));
    endInsertRows();
    // Whether the vector was moved whole or element by element, the caller's vector ends up empty.
    rows.clear();
}

void OrderListModel::setAssociationInUse(bool inUse)
{
    if (m_associationInUse == inUse)
        return;
    m_associationInUse = inUse;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {ToneRole});
}

void OrderListModel::setChecked(int r, bool checked)
{
    // An out-of-range row or an unchanged mark returns without emitting anything.
    if (r < 0 || r >= m_rows.size() || m_rows[r].checked == checked)
        return;
    m_rows[r].checked = checked;
    const QModelIndex cell = index(r, 0);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void OrderListModel::setAllChecked(bool checked)
{
    for (OrderRow &row : m_rows)
        row.checked = checked;
    // Emits one signal over column 0 even when no mark actually changed.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

void OrderListModel::setCheckedRows(const QList<int> &rows, bool checked)
{
    // Goes row by row through setChecked, so invalid or unchanged rows are skipped and each real
    // change emits its own signal.
    for (int r : rows)
        setChecked(r, checked);
}

int OrderListModel::GetItemIndex() const
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).checked)
            return r;
    }
    return -1;
}

int OrderListModel::GetItemCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(),
                             [](const OrderRow &row) { return row.checked; }));
}

void OrderListModel::setSubItem(int r, int subItem, const QString &text)
{
    if (r < 0 || r >= m_rows.size())
        return;
    m_rows[r].setSubItem(subItem, text);
    // No role list is given, so views refresh every role of every cell in the row.
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

void OrderListModel::setRefusal(int r, const QString &reason)
{
    if (r < 0 || r >= m_rows.size() || m_rows.at(r).refusal == reason)
        return;
    m_rows[r].refusal = reason;
    emit dataChanged(index(r, 0), index(r, columnCount() - 1), {Qt::ToolTipRole, ToneRole});
}

void OrderListModel::sortByColumn(int column, bool ascending)
{
    // Out-of-range columns and lists of fewer than two rows are left untouched, and no layout
    // signals are sent.
    if (column < 0 || column >= m_layout.columnCount() || m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    // Each key is made once, then the rows are put in order of their keys.
    QVector<QByteArray> keys(m_rows.size());
    // Building n keys up front avoids rebuilding two keys on each of the roughly n log n
    // comparisons.
    for (int r = 0; r < m_rows.size(); ++r)
        keys[r] = ListSort::sortKey(m_rows.at(r).cell(column));
    QVector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable and descending tests result > 0 rather than reversing, so equal keys keep
    // their current order in both directions. For example, keys A,B,A give 0,2,1 ascending and
    // 1,0,2 descending.
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](int a, int b) {
        const int result = ListSort::compareKeys(keys.at(a), keys.at(b));
        return ascending ? result < 0 : result > 0;
    });

    QVector<OrderRow> sorted;
    sorted.reserve(m_rows.size());
    // Maps each old row to its new row. For example, order {2,0,1} gives newPosition[2]=0,
    // newPosition[0]=1 and newPosition[1]=2.
    QVector<int> newPosition(m_rows.size());
    for (int i = 0; i < order.size(); ++i) {
        // Each row is moved out of m_rows, which is replaced on the next line, so no row is
        // copied.
        sorted.append(std::move(m_rows[order[i]]));
        newPosition[order[i]] = i;
    }
    m_rows = std::move(sorted);

    // Persistent indexes such as the selection and the current cell are moved to their rows' new
    // positions before layoutChanged, keeping each one on the same order.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &old : from)
        to.append(index(newPosition.at(old.row()), old.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
