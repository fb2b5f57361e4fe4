#pragma once

#include "statement.h"

#include <QString>
#include <QVariantList>

#include <memory>

class QTemporaryDir;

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
    // switches it to write-ahead logging. The file and its log files are kept
    // readable by their owner only. Throws StoreError; on failure the file is
    // left as it was (a file this call created is removed again).
    void open(const QString &path, const QString &password);
    // Opens an existing store for reading only, when its folder cannot be
    // written: the store and its log are read from a private copy, because
    // reading the write-ahead log needs files beside the store.
    void openForReading(const QString &path, const QString &password);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    bool isReadOnly() const { return m_readOnly; }

    // Writes a consistent copy of the open store to `file`, keyed with
    // `password` (the store's own), through SQLite's online backup: other
    // connections may go on writing meanwhile. The copy appears whole or not
    // at all. Throws StoreError.
    void backupTo(const QString &file, const QString &password);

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
    // A mark that moves whenever a row of the store changes, through this
    // connection or any other (another program on the same file included):
    // two equal marks mean nothing was written in between.
    QString writeMark();

    // Whether a transaction is open on the connection (see Transaction).
    bool inTransaction() const;

    // The clock getdate() reads; the system clock unless set.
    void setClock(const Clock &clock) { m_clock = &clock; }

    bool tableExists(const QString &table);
    bool columnExists(const QString &table, const QString &column);

    // Version text of the cipher library; empty when the linked SQLite has no
    // encryption at all.
    QString cipherVersion();
    // The same, asked of the library without a store.
    static QString libraryCipherVersion();

    // The rounds of the key derivation (SQLCipher's kdf_iter) for the stores
    // this process keys from now on. The program keeps the 3.x library's
    // 64000; a store opens only with the rounds it was made with. Tests that
    // make many throwaway stores lower it, as the derivation is most of the
    // time an open takes.
    static constexpr int DefaultKeyRounds = 64000;
    static void setKeyRounds(int rounds);
    static int keyRounds();

    sqlite3 *handle() const { return m_db; }

private:
    void openFile(const QString &file, const QString &password, int flags);
    void requireOpen() const;

    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    std::unique_ptr<QTemporaryDir> m_readingCopy;
    const Clock *m_clock;
};
