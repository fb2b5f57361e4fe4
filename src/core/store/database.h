#pragma once

#include "statement.h"

#include <QString>
#include <QVariantList>

class Clock;
struct sqlite3;

// The one connection to the encrypted order store (a SQLCipher file). Every
// part of the program runs its statements through it. Text values from outside
// reach SQL as bound parameters (or quoted with QuotedSQL).
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating when missing) the file keyed with `password`, reads its
    // schema once to tell a wrong key or a foreign file at once, and only then
    // switches it to write-ahead logging. Throws StoreError; on failure the file
    // is left as it was.
    void open(const QString &path, const QString &password);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    // Runs one or more statements that return no rows.
    void exec(const QString &sql);
    // Runs one statement with bound values.
    void exec(const QString &sql, const QVariantList &values);
    // Prepares a statement, optionally binding values; read it with next().
    Statement prepare(const QString &sql, const QVariantList &values = {});
    // The first column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    qint64 lastInsertId() const;
    int changes() const;

    // Whether a transaction is open on the connection (see Transaction).
    bool inTransaction() const;

    // The clock getdate() reads; the system clock unless set.
    void setClock(const Clock &clock) { m_clock = &clock; }

    bool tableExists(const QString &table);
    bool columnExists(const QString &table, const QString &column);

    // Version text of the cipher library; empty when the linked SQLite has no
    // encryption at all.
    QString cipherVersion();

    sqlite3 *handle() const { return m_db; }

private:
    void requireOpen() const;

    sqlite3 *m_db = nullptr;
    QString m_path;
    const Clock *m_clock;
};
