#pragma once

#include "listlayout.h"

#include <QList>
#include <QString>
#include <QUrl>

class Database;
class OrderListModel;
class Prompt;

// Commands on the rows of an order list: deleting from the store, copying a
// column, the order page address.
namespace ListOperations {

// The store table of a side.
QString tableOf(OrderSide side);
// The column that holds a row's owner: nick (bought) or seller_nick (sold).
QString ownerColumn(OrderSide side);

// Deletes every stored order of an account on a side: the rows under its
// shop name (shopNameOf), which are the rows its list shows, and rows that
// earlier versions stored under the whole account name. Returns the rows
// deleted. Throws StoreError.
int deleteAccountRows(Database &db, OrderSide side, const QString &accountName);

// Exec_DeleteItem: deletes the selected rows (by their uniqid sub-item) after
// asking; true when rows were deleted. Without a selection it warns and
// deletes nothing. `selectedRows` are model rows in list order.
bool Exec_DeleteItem(Database &db, Prompt &prompt, const QString &table, const QString &labelText,
                     int keySubItem, int labelSubItem, const OrderListModel &model,
                     const QList<int> &selectedRows);

// Delete all: after asking, deletes the account's rows (deleteAccountRows);
// true when it deleted (the caller empties the list).
bool deleteAll(Database &db, Prompt &prompt, OrderSide side, const QString &accountName);

// The cells of one sub-item of the selected rows, one a line (CR LF); empty
// cells count only once the text has begun.
QString copyText(const OrderListModel &model, const QList<int> &selectedRows, int subItem);

// The Taobao order detail page of an order number on the trade host, over
// plain HTTP. Invalid when the number is empty.
QUrl orderDetailUrl(const QString &tradeHost, const QString &orderNumber);

// Removes the "86-" prefix from every mobile number of both tables.
void removeMobilePrefix86(Database &db);

} // namespace ListOperations
