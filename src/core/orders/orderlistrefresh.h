#pragma once

#include "orderrow.h"
#include "refreshquery.h"
#include "session/longoperation.h"

#include <QVector>

class ListPrefetch;
class OrderListModel;

// RefreshData: reloads one order list from the store with the side's
// filters, under the progress panel, and pre-checks the rows that are ready
// to ship. The cancel button stops it; the rows read so far stay. The cancel
// flag is cleared at its end.
class OrderListRefresh : public LongOperation
{
    Q_OBJECT
public:
    explicit OrderListRefresh(const OperationContext &context, QObject *parent = nullptr);

    // Busy when another operation runs; otherwise Done, Cancelled or Failed
    // (a store error was shown), with the rows now in the list as count.
    // With rows read ahead for the same statement, those are shown instead
    // of reading the store again.
    OperationOutcome RefreshData(const ListFilter &filter, OrderListModel &model,
                                 ListPrefetch *prefetch = nullptr);

    // "当前显示: 共 n 项": the total bar's caption.
    static QString totalCaption(int rows);
    // The total bar's caption with the ticked rows beside the total:
    // "当前显示: 共 n 项  已勾选 m 项".
    static QString totalCaption(int rows, int checked);

private:
    // Runs the statement and reads its rows; Cancelled when the user stopped
    // it (the rows read so far stay). Throws StoreError.
    OperationOutcome::Status readRows(OrderSide side, const QString &statement,
                                      QVector<OrderRow> *rows);
};
