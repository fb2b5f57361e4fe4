#include "ordercelldelegate.h"

#include "orderimages.h"
#include "orders/orderlistmodel.h"
#include "orders/rowrules.h"

QColor OrderCellDelegate::toneColour(int tone)
{
    switch (RowRules::Tone(tone)) {
    case RowRules::Tone::Red:
        return QColor(Qt::red);
    case RowRules::Tone::Navy:
        return QColor(0, 0, 128);
    case RowRules::Tone::Skipped:
        // Dark orange: readable on every row background, and unlike the red
        // of the rows that are about to ship.
        return QColor(191, 96, 0);
    case RowRules::Tone::Black:
        break;
    }
    return QColor(Qt::black);
}

QColor OrderCellDelegate::selectionColour()
{
    return QColor(204, 228, 247);
}

void OrderCellDelegate::initStyleOption(QStyleOptionViewItem *option,
                                        const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QColor text = toneColour(index.data(OrderListModel::ToneRole).toInt());
    option->palette.setColor(QPalette::Text, text);
    // A selected row keeps its text colour, so the selection is pale enough
    // for the red and navy rows to stay readable on it.
    option->palette.setColor(QPalette::Highlight, selectionColour());
    option->palette.setColor(QPalette::HighlightedText, text);
    const RowRules::Rgb fill = RowRules::SetFillColor(index.data(OrderListModel::FillRole).toInt());
    option->backgroundBrush = QColor(fill.red, fill.green, fill.blue);
    if (index.column() == 0) {
        option->icon = OrderImages::image(index.data(OrderListModel::ImageRole).toInt());
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
    }
}
