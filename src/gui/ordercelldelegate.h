#pragma once

#include <QStyledItemDelegate>

// Paints the cells of an order list: the text colour the row rules give, the
// background by the row's position and the row's icon in the first column.
// Selected rows keep their text colour on a pale selection background.
class OrderCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The background of selected rows: a pale blue, set apart from the pale
    // row fills, on which every text colour of the rows stays readable.
    static QColor selectionColour();
    // The text colour of a cell of that tone (OrderListModel::ToneRole).
    static QColor toneColour(int tone);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
