#pragma once

#include <QString>

class Database;

// One store transaction, begun by the constructor. Work that writes many rows
// runs inside one for speed. Whatever ends the work, the guard ends the
// transaction: commit() keeps everything, keepWhatSucceeded() keeps the
// statements that ran before a failure, and a guard that is destroyed while
// still open rolls back.
//
// No events may be served while a transaction is open: a click served in the
// middle (a setting written, a row deleted) would land inside this
// transaction and share its fate. Long work therefore commits a batch, then
// serves events, then begins again; EventWait refuses to serve events while
// any transaction is open.
class Transaction
{
public:
    // Begins a transaction. Throws StoreError.
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Begins again after a commit. Throws StoreError.
    void begin();
    // Commits. Throws StoreError; the transaction is then rolled back.
    void commit();
    // Ends the transaction after a failed statement, keeping the statements
    // that succeeded before it. False when nothing could be kept: the engine
    // had already given the transaction up, or the commit failed (then
    // `error` says why and everything is rolled back).
    bool keepWhatSucceeded(QString *error = nullptr);
    // Rolls back; never throws.
    void rollback() noexcept;

    bool isOpen() const { return m_open; }

    // Whether any transaction of the program is open now.
    static bool anyOpen();

private:
    void markOpen(bool open);

    Database &m_db;
    bool m_open = false;
};
