#pragma once

#include "listlayout.h"

#include <QDate>
#include <QList>
#include <QString>

// The filters of one list refresh, as the side's controls hold them.
struct ListFilter
{
    OrderSide side = OrderSide::Source;
    QString shop;          // the account's shop name (the rows' owner)
    QDate from;            // first day of the deal-time range
    QDate to;              // last day of the deal-time range
    QList<int> statuses;   // checked status codes 1 to 5
    QString keyword;       // trimmed by the refresh
    int association = 0;   // sold side: 0 none, 1 address, 2 order numbers,
                           // 3 receiver + mobile, 4 receiver + mobile + phone
    bool joinOnly = false; // sold side: show only associated orders
};

namespace RefreshQuery {

// The item texts of the association picker, index = mode.
QStringList associationItems();

// The join condition of a mode (sold row a, bought row b); empty for 0.
QString associationCondition(int mode);

// The statement a refresh runs, one line per part joined with CR LF. Text
// values are quoted with QuotedSQL; dates are whole days.
QString build(const ListFilter &filter);

} // namespace RefreshQuery
