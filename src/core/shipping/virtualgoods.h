#pragma once

#include <QList>

class OrderListModel;

// Gives each selected row of the sold list the shipping method
// "虚拟物品" and checks it when its status text is exactly "买家已付款". Only
// the list changes; the next refresh shows the stored method again. A row
// marked so passes the batch's pruning without a waybill number and is
// shipped as virtual goods.
void markVirtualGoods(OrderListModel &model, const QList<int> &selectedRows);
