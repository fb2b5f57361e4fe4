#include "orderlistrefresh.h"

#include "orderlistmodel.h"
#include "rowrules.h"
#include "session/debuglog.h"
#include "session/eventwait.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "text/texthelpers.h"
#include "text/tradestatus.h"

#include <sqlite3.h>

namespace {

const QString readingCaption()
{
    return QStringLiteral("正在读取数据中，请稍候...");
}

// Rows go into the list in batches so the caption can count them.
constexpr int FillBatch = 5000;

// Reads the result columns of one row into list cells.
class RowReader
{
public:
    RowReader(OrderSide side, const Statement &statement) : m_side(side)
    {
        if (side == OrderSide::Source) {
            // "select *": the columns are found by name once.
            const char *names[] = {"doctype",        "trade_status",
                                   "dealtime",       "bizOrderId",
                                   "bizOrderId_fk",  "real_price",
                                   "post_fee",       "consign_time",
                                   "logistics_type", "logistics_company",
                                   "logistics_id",   "addr",
                                   "receiver_name",  "receiver_mobile",
                                   "receiver_phone", "seller_nick",
                                   "nick",           "uniqid"};
            for (int i = 0; i < 18; ++i)
                m_columns[i] = statement.columnIndex(QString::fromLatin1(names[i]));
        }
    }

    OrderRow read(sqlite3_stmt *stmt)
    {
        if (m_side == OrderSide::Source) {
            const int *c = m_columns;
            addInteger(stmt, c[0]);
            const int status = sqlite3_column_int(stmt, c[1]);
            m_builder.add(StatusCodeToText(status));
            addDateTime(stmt, c[2]);
            for (int i : {c[3], c[4]})
                addText(stmt, i);
            addAmount(stmt, c[5]);
            addAmount(stmt, c[6]);
            addDateTime(stmt, c[7]);
            for (int i = 8; i <= 16; ++i)
                addText(stmt, c[i]);
            addInteger(stmt, c[17]);
            OrderRow row = m_builder.take();
            row.checked = RowRules::isReadyToShip(status, row.subItem(SubItem::Waybill),
                                                  row.subItem(SubItem::Method));
            return row;
        }
        // Sold side, fixed column order: identcode 0, tag_memo 1, tag_color 2,
        // doctype 3, nick 4, trade_status 5, dealtime 6, bizOrderId 7,
        // real_price 8, post_fee 9, consign_time 10, addr 11, receiver_name 12,
        // receiver_mobile 13, receiver_phone 14, seller_nick 15, uniqid 16, and
        // the four supplier columns last.
        addInteger(stmt, 3);
        const int status = sqlite3_column_int(stmt, 5);
        m_builder.add(StatusCodeToText(status));
        addDateTime(stmt, 6);
        addText(stmt, 7);
        addText(stmt, 17);
        addAmount(stmt, 8);
        addAmount(stmt, 9);
        addDateTime(stmt, 10);
        for (int i : {18, 19, 20, 11, 12, 13, 14, 15, 4})
            addText(stmt, i);
        addInteger(stmt, 16);
        addText(stmt, 0);
        const QString colour = columnText(stmt, 2).trimmed();
        m_builder.add(colour);
        addText(stmt, 1);
        OrderRow row = m_builder.take();
        row.checked = RowRules::isReadyToShip(status, row.subItem(SubItem::Waybill),
                                              row.subItem(SubItem::Method));
        row.imageIndex = RowRules::flagImageIndex(colour);
        return row;
    }

private:
    static QString columnText(sqlite3_stmt *stmt, int column)
    {
        const void *data = sqlite3_column_text16(stmt, column);
        if (!data)
            return QString();
        return QString(static_cast<const QChar *>(data), sqlite3_column_bytes16(stmt, column) / 2);
    }

    void addText(sqlite3_stmt *stmt, int column)
    {
        const void *data = sqlite3_column_text16(stmt, column);
        if (!data) {
            m_builder.add(QStringView());
            return;
        }
        m_builder.add(static_cast<const QChar *>(data), sqlite3_column_bytes16(stmt, column) / 2);
    }

    void addInteger(sqlite3_stmt *stmt, int column)
    {
        if (sqlite3_column_type(stmt, column) == SQLITE_NULL)
            m_builder.add(QStringView());
        else
            m_builder.add(QString::number(sqlite3_column_int64(stmt, column)));
    }

    void addAmount(sqlite3_stmt *stmt, int column)
    {
        m_builder.add(QString::number(sqlite3_column_double(stmt, column), 'f', 2));
    }

    // Date-times are stored as "yyyy-mm-dd hh:nn:ss"; other forms are
    // rewritten to it, and null shows as empty.
    void addDateTime(sqlite3_stmt *stmt, int column)
    {
        const QString text = columnText(stmt, column);
        if (text.isEmpty() || text.size() == 19) {
            m_builder.add(text);
            return;
        }
        const QDateTime parsed = ParseStoreDateTime(text);
        m_builder.add(parsed.isValid() ? DateTimeToText(parsed) : text);
    }

    OrderSide m_side;
    int m_columns[18] = {};
    OrderRow::Builder m_builder;
};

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

OperationOutcome OrderListRefresh::RefreshData(const ListFilter &filter, OrderListModel &model)
{
    if (isBusy())
        return OperationOutcome::of(OperationOutcome::Status::Busy);
    begin(int(filter.side), readingCaption());
    Progress &progress = context().progress;
    DebugLog &log = context().log;

    const QString statement = RefreshQuery::build(filter);
    if (log.isVisible())
        log.append(statement);

    model.clear();
    model.setAssociationInUse(filter.side == OrderSide::Object && filter.association != 0);
    QVector<OrderRow> rows;
    // The caption, events and cancel button are served every 50 ms while rows
    // are read, not once a row.
    EventPacer pacer;
    pacer.due();
    auto status = OperationOutcome::Status::Done;
    QString failure;
    try {
        Statement query = context().db.prepare(statement);
        RowReader reader(filter.side, query);
        sqlite3_stmt *stmt = query.handle();
        while (query.next()) {
            rows.append(reader.read(stmt));
            if (pacer.due()) {
                EventWait::servePending();
                if (cancelRequested()) {
                    status = OperationOutcome::Status::Cancelled;
                    break;
                }
            }
        }
        // The rows are known now; they go into the list in batches so the
        // caption can count them.
        const int total = int(rows.size());
        for (int first = 0; first < total; first += FillBatch) {
            const int count = qMin(FillBatch, total - first);
            QVector<OrderRow> batch(std::make_move_iterator(rows.begin() + first),
                                    std::make_move_iterator(rows.begin() + first + count));
            model.appendRows(std::move(batch));
            progress.setCaption(readingCaption() +
                                QStringLiteral("(%1/%2)").arg(first + count).arg(total));
            progress.setCount(first + count, total);
        }
    } catch (const StoreError &error) {
        if (!rows.isEmpty() && model.size() == 0)
            model.appendRows(std::move(rows));
        log.append(QStringLiteral("ERR:") + statement);
        context().prompt.message(error.message(), Prompt::Icon::Error);
        status = OperationOutcome::Status::Failed;
        failure = error.message();
    }
    return finish(OperationOutcome::of(status, model.size(), failure));
}
