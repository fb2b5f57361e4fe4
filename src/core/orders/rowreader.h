#pragma once

#include "listlayout.h"
#include "orderrow.h"

#include <QByteArrayView>
#include <QString>
#include <QVector>

#include <functional>

class Statement;
struct sqlite3_stmt;

// Reads the result rows of a list's statement into list rows: each column's
// text as the list shows it (statuses as words, amounts with two decimals,
// date-times as "yyyy-mm-dd hh:nn:ss"), the pre-set check mark and, on the
// sold side, the flag icon. One reader serves every row of one statement.
class RowReader
{
public:
    RowReader(OrderSide side, const Statement &statement);

    OrderRow read(sqlite3_stmt *stmt);

    // Runs a prepared list statement and appends its rows, asking
    // `goOn` after each row whether to go on. False when it stopped early;
    // the rows read so far stay. Throws StoreError.
    static bool readAll(Statement &query, OrderSide side, QVector<OrderRow> *rows,
                        const std::function<bool()> &goOn);

private:
    static QByteArrayView columnUtf8(sqlite3_stmt *stmt, int column);
    static QString columnText(sqlite3_stmt *stmt, int column);
    void addText(sqlite3_stmt *stmt, int column);
    void addInteger(sqlite3_stmt *stmt, int column);
    void addAmount(sqlite3_stmt *stmt, int column);
    void addDateTime(sqlite3_stmt *stmt, int column);

    OrderSide m_side;
    int m_columns[18] = {};
    OrderRow::Builder m_builder;
};
