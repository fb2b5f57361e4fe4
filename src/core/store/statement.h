#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement on the store. It can be run many times with new
// values (bulk writes reuse one statement), and read row by row.
// Values are bound by position, counting from 1, or all at once.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    QString sql() const { return m_sql; }

    void bind(int index, const QVariant &value);
    void bindAll(const QVariantList &values);

    // Steps to the next row; false when there is none. Throws StoreError.
    bool next();
    // Runs the statement to its end and resets it for the next values.
    void exec();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The column's position, matched without regard to letter case; -1 if none.
    int columnIndex(const QString &name) const;

    bool isNull(int column) const;
    QVariant value(int column) const;
    QVariant value(const QString &name) const;
    QString text(int column) const;
    QString text(const QString &name) const;
    qint64 integer(int column) const;
    double real(int column) const;

    // The statement text with the bound values written in, for the debug log.
    QString expandedSql() const;

    // For readers that take many columns of many rows at full speed.
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    void check(int rc) const;
    int requireColumn(const QString &name) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_sql;
    QVariantList m_bound;
};
