#pragma once

#include "listlayout.h"

#include <QStringView>

class OrderRow;

// The rules that decide how a row is marked and painted.
namespace RowRules {

// The text of the shipping method that marks virtual goods (no waybill).
QString virtualGoods();

// A row is ready to ship when it is paid (status 2) and has a waybill number
// or is virtual goods. The refresh checks such rows; the sold list paints
// them red.
bool isReadyToShip(int statusCode, QStringView waybill, QStringView method);

// The image of a memo flag colour: 41 红色 … 45 粉红色, else 0.
int flagImageIndex(QStringView tagColor);

enum class Tone { Black, Navy, Red, Skipped };

// The text colour of a cell. Bought list: navy for shipped orders. Sold
// list: the skipped tone for every cell of a row that a batch passed over
// (it has a refusal), else red for every cell of a row ready to ship (by the
// row's texts, not its check mark), else navy for a filled supplier column
// while an association is in use.
Tone cellTone(OrderSide side, const OrderRow &row, int column, bool associationInUse);

// The background of a row by its position: six light colours in turn, as
// red, green, blue.
struct Rgb
{
    int red, green, blue;
};
Rgb SetFillColor(int rowIndex);

} // namespace RowRules
