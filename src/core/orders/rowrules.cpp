/*
 * Decides a row's check mark, flag image, text colour and background from its cell texts. cellTone
 * reads the status back from the row's status text and reuses isReadyToShip, so the red tone
 * follows the same rule as the refresh's check mark.
 */
#include "rowrules.h"

#include "orderrow.h"
#include "text/tradestatus.h"

namespace RowRules {

QString virtualGoods()
{
    return QStringLiteral("虚拟物品");
}

bool isReadyToShip(int statusCode, QStringView waybill, QStringView method)
{
    // Example: a paid row with an empty waybill counts as ready only when its method text equals
    // virtualGoods exactly.
    return statusCode == TradeStatus::Paid && (!waybill.isEmpty() || method == virtualGoods());
}

int flagImageIndex(QStringView tagColor)
{
    const QStringView colour = tagColor.trimmed();
    static const char16_t *const names[] = {u"红色", u"黄色", u"绿色", u"蓝色", u"粉红色"};
    // The colour is compared after trimming; an unknown or empty colour gives 0.
    for (int i = 0; i < 5; ++i) {
        if (colour == QStringView(names[i]))
            return 41 + i;
    }
    return 0;
}

Tone cellTone(OrderSide side, const OrderRow &row, int column, bool associationInUse)
{
    const int status = StatusTextToCode(row.subItem(SubItem::Status).toString());
    if (side == OrderSide::Source)
        return status == TradeStatus::Shipped ? Tone::Navy : Tone::Black;
    // A row the batch passed over still reads as ready to ship; it must not
    // look like the rows that are about to go out.
    if (!row.refusal.isEmpty())
        return Tone::Skipped;
    if (isReadyToShip(status, row.subItem(SubItem::Waybill), row.subItem(SubItem::Method)))
        return Tone::Red;
    // column is a list column, so each sub-item index is shifted by one to skip the caption in
    // column 0.
    const bool supplierColumn = column == SubItem::OtherOrder + 1 ||
                                column == SubItem::Method + 1 || column == SubItem::Company + 1 ||
                                column == SubItem::Waybill + 1;
    if (associationInUse && supplierColumn && !row.cell(column).isEmpty())
        return Tone::Navy;
    return Tone::Black;
}

Rgb SetFillColor(int rowIndex)
{
    static const Rgb colours[6] = {{240, 255, 240}, {255, 255, 240}, {255, 240, 240},
                                   {240, 255, 255}, {240, 240, 255}, {255, 240, 255}};
    // The double modulo keeps negative indexes in range: -1 gives ((-1 % 6) + 6) % 6 = 5.
    return colours[((rowIndex % 6) + 6) % 6];
}

} // namespace RowRules
