/*
 * Reloads one order list under the progress panel. RefreshData refuses to start while another long
 * operation runs. Otherwise it builds the statement from the filter, empties the model, and takes
 * rows from a matching prefetch or from readRows. readRows reads the store through RowReader,
 * serving events now and then and watching the cancel flag. All rows reach the model in one
 * appendRows call. A StoreError is logged with its statement, shown as an error prompt and
 * reported as Failed, and finish gets the outcome with the model's row count.
 */
#include "orderlistrefresh.h"

#include "listprefetch.h"
#include "orderlistmodel.h"
#include "rowreader.h"
#include "session/debuglog.h"
#include "session/eventwait.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "store/database.h"
#include "store/storeerror.h"

namespace {

// Used both for begin and for the final progress caption, which adds "(n/n)" after it.
const QString readingCaption()
{
    return QStringLiteral("正在读取数据中，请稍候...");
}

} // namespace

OrderListRefresh::OrderListRefresh(const OperationContext &context, QObject *parent)
    : LongOperation(context, CancelRule::ClearAtEnd, parent)
{}

QString OrderListRefresh::totalCaption(int rows)
{
    return QStringLiteral("当前显示: 共 %1 项").arg(rows);
}

QString OrderListRefresh::totalCaption(int rows, int checked)
{
    return totalCaption(rows) + QStringLiteral("  已勾选 %1 项").arg(checked);
}

OperationOutcome::Status OrderListRefresh::readRows(OrderSide side, const QString &statement,
                                                    QVector<OrderRow> *rows)
{
    // The caption, events and cancel button are served every 50 ms while rows
    // are read, not once a row.
    EventPacer pacer;
    pacer.due();
    Statement query = context().db.prepare(statement);
    // The callback runs after every row. Most of the time the pacer is not due and it returns true
    // at once. When it is due, pending events run, which is when a cancel click can set the flag,
    // and a set flag stops the read.
    const bool whole = RowReader::readAll(query, side, rows, [this, &pacer] {
        if (!pacer.due())
            return true;
        EventWait::servePending();
        return !cancelRequested();
    });
    // readAll stops early only when the callback returns false, and that happens only on a cancel
    // request, so false maps to Cancelled.
    return whole ? OperationOutcome::Status::Done : OperationOutcome::Status::Cancelled;
}

OperationOutcome OrderListRefresh::RefreshData(const ListFilter &filter, OrderListModel &model,
                                               ListPrefetch *prefetch)
{
    // Busy returns before begin, so the running operation's progress and cancel state are left as
    // they are.
    if (isBusy())
        return OperationOutcome::of(OperationOutcome::Status::Busy);
    begin(int(filter.side), readingCaption());
    Progress &progress = context().progress;
    DebugLog &log = context().log;

    const QString statement = RefreshQuery::build(filter);
    // The statement goes to the debug log only while the log is visible.
    if (log.isVisible())
        log.append(statement);

    model.clear();
    // True only on the sold (Object) side with a nonzero association mode.
    model.setAssociationInUse(filter.side == OrderSide::Object && filter.association != 0);
    QVector<OrderRow> rows;
    auto status = OperationOutcome::Status::Done;
    QString failure;
    try {
        // The prefetched rows are used only when a prefetch is given, it serves this filter and
        // takeRows succeeds; in every other case the store is read.
        if (!prefetch || !prefetch->serves(filter) || !prefetch->takeRows(&rows))
            status = readRows(filter.side, statement, &rows);
        // The rows are known now; they go into the list at once, which the
        // list's view takes as one insertion.
        const int total = int(rows.size());
        model.appendRows(std::move(rows));
        // For 1200 rows this shows the reading caption followed by "(1200/1200)". After a cancel,
        // total is the number of rows read so far.
        progress.setCaption(readingCaption() + QStringLiteral("(%1/%2)").arg(total).arg(total));
        progress.setCount(total, total);
    } catch (const StoreError &error) {
        // A throw during the read leaves rows partly filled and the model empty, so the rows read
        // before the error are still shown. A throw after appendRows finds the model filled and
        // appends nothing.
        if (!rows.isEmpty() && model.size() == 0)
            model.appendRows(std::move(rows));
        log.append(QStringLiteral("ERR:") + statement);
        context().prompt.message(error.message(), Prompt::Icon::Error);
        status = OperationOutcome::Status::Failed;
        failure = error.message();
    }
    // The count comes from the model, so after a failure it counts only the rows that were kept.
    return finish(OperationOutcome::of(status, model.size(), failure));
}
