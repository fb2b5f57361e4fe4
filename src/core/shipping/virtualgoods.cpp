/*
 * Marks selected rows of the sold list as virtual goods, and checks those whose status is the paid
 * text.
 */
#include "virtualgoods.h"

#include "orders/orderlistmodel.h"
#include "orders/rowrules.h"
#include "text/tradestatus.h"

void markVirtualGoods(OrderListModel &model, const QList<int> &selectedRows)
{
    const QString paid = StatusCodeToText(TradeStatus::Paid);
    for (int r : selectedRows) {
        // Row indices outside the model are skipped, not treated as errors.
        if (r < 0 || r >= model.size())
            continue;
        model.setSubItem(r, SubItem::Method, RowRules::virtualGoods());
        if (model.row(r).subItem(SubItem::Status) == paid)
            model.setChecked(r, true);
    }
}
