/*
 * Turns each result row of a list statement into an OrderRow of display texts. The bought side
 * selects every column, so the constructor looks up eighteen column indexes by name once. The sold
 * side reads fixed positions that follow build's select list. read adds the cells in list column
 * order through one builder, then sets the check mark through RowRules and, on the sold side, the
 * flag image. readAll calls read for each row and asks a callback whether to go on.
 */
#include "rowreader.h"

#include "rowrules.h"
#include "store/statement.h"
#include "text/texthelpers.h"
#include "text/tradestatus.h"

#include <sqlite3.h>

#include <charconv>

RowReader::RowReader(OrderSide side, const Statement &statement) : m_side(side)
{
    // Only the bought side needs lookups; on the sold side m_columns stays all zeros and is never
    // read.
    if (side == OrderSide::Source) {
        // "select *": the columns are found by name once.
        const char *names[] = {
            "doctype",      "trade_status", "dealtime",      "bizOrderId",      "bizOrderId_fk",
            "real_price",   "post_fee",     "consign_time",  "logistics_type",  "logistics_company",
            "logistics_id", "addr",         "receiver_name", "receiver_mobile", "receiver_phone",
            "seller_nick",  "nick",         "uniqid"};
        // The names are in the order read uses them: c[0] is doctype and c[17] is uniqid.
        for (int i = 0; i < 18; ++i)
            m_columns[i] = statement.columnIndex(QString::fromLatin1(names[i]));
    }
}

OrderRow RowReader::read(sqlite3_stmt *stmt)
{
    if (m_side == OrderSide::Source) {
        const int *c = m_columns;
        addInteger(stmt, c[0]);
        const int status = sqlite3_column_int(stmt, c[1]);
        // The status code is kept for the ready-to-ship test below, while the cell holds its text.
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
        // The check mark is decided from the finished cells, so it sees the same waybill and
        // method texts the list shows.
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
    // Column 17 is bizOrderId_fk, placed right after the order number in the same position as on
    // the bought side.
    addText(stmt, 17);
    addAmount(stmt, 8);
    addAmount(stmt, 9);
    addDateTime(stmt, 10);
    // Columns 18 to 20 are logistics_type, logistics_company and logistics_id. Then come addr,
    // receiver_name, receiver_mobile, receiver_phone, seller_nick and nick, the same order as the
    // bought side's c[8] to c[16].
    for (int i : {18, 19, 20, 11, 12, 13, 14, 15, 4})
        addText(stmt, i);
    addInteger(stmt, 16);
    // After uniqid the sold row has three more cells: identcode, the trimmed tag colour and the
    // memo.
    addText(stmt, 0);
    // The trimmed colour serves both as the cell text and as the key for the flag image.
    const QString colour = columnText(stmt, 2).trimmed();
    m_builder.add(colour);
    addText(stmt, 1);
    OrderRow row = m_builder.take();
    row.checked = RowRules::isReadyToShip(status, row.subItem(SubItem::Waybill),
                                          row.subItem(SubItem::Method));
    row.imageIndex = RowRules::flagImageIndex(colour);
    return row;
}

// The store keeps text as UTF-8; it is read as such and decoded once,
// straight into the row, instead of letting the store make a UTF-16
// copy of every cell first.
QByteArrayView RowReader::columnUtf8(sqlite3_stmt *stmt, int column)
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    // A null column yields no text pointer and so an empty view; null and empty text both become
    // an empty cell.
    if (!data)
        return QByteArrayView();
    return QByteArrayView(data, sqlite3_column_bytes(stmt, column));
}

QString RowReader::columnText(sqlite3_stmt *stmt, int column)
{
    const QByteArrayView text = columnUtf8(stmt, column);
    return QString::fromUtf8(text.data(), text.size());
}

void RowReader::addText(sqlite3_stmt *stmt, int column)
{
    const QByteArrayView text = columnUtf8(stmt, column);
    m_builder.addUtf8(text.data(), text.size());
}

void RowReader::addInteger(sqlite3_stmt *stmt, int column)
{
    // Null is told apart from zero here: sqlite3_column_int64 would read null as 0, but the cell
    // stays empty instead.
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) {
        m_builder.add(QStringView());
        return;
    }
    // 24 chars is enough for any 64-bit integer, whose longest form, the minimum with its sign, is
    // 20 characters.
    char digits[24];
    const std::to_chars_result written =
        std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(stmt, column));
    m_builder.add(QLatin1StringView(digits, written.ptr - digits));
}

void RowReader::addAmount(sqlite3_stmt *stmt, int column)
{
    // sqlite3_column_double reads a null column as 0.0, so a null amount is printed as zero.
    const double value = sqlite3_column_double(stmt, column);
    char digits[AmountCharsSize];
    const int length = AmountChars(value, digits);
    // A negative length from AmountChars hands the value to QString::number with two decimals
    // instead.
    if (length >= 0)
        m_builder.add(QLatin1StringView(digits, length));
    else
        m_builder.add(QString::number(value, 'f', 2));
}

// Date-times are stored as "yyyy-mm-dd hh:nn:ss"; other forms are
// rewritten to it, and null shows as empty.
void RowReader::addDateTime(sqlite3_stmt *stmt, int column)
{
    const QByteArrayView stored = columnUtf8(stmt, column);
    // An empty value, or one of 19 bytes (the stored form's length), is copied without parsing.
    // Any other length is parsed and rewritten, or kept as its own text when it does not parse.
    if (stored.isEmpty() || stored.size() == 19) {
        m_builder.addUtf8(stored.data(), stored.size());
        return;
    }
    const QString text = QString::fromUtf8(stored.data(), stored.size());
    const QDateTime parsed = ParseStoreDateTime(text);
    m_builder.add(parsed.isValid() ? DateTimeToText(parsed) : text);
}

bool RowReader::readAll(Statement &query, OrderSide side, QVector<OrderRow> *rows,
                        const std::function<bool()> &goOn)
{
    RowReader reader(side, query);
    sqlite3_stmt *stmt = query.handle();
    // Each row is appended before the callback runs, so a cancel keeps the row just read.
    while (query.next()) {
        rows->append(reader.read(stmt));
        if (!goOn())
            return false;
    }
    return true;
}
