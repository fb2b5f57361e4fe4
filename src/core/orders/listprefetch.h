#pragma once

#include "orderrow.h"
#include "refreshquery.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <thread>

class Database;

// Reads a list's rows ahead, on a connection and a thread of their own,
// while the program waits for a moment it may not shorten (the start-up
// choice comes half a second after the window is shown). A refresh takes the
// rows over instead of reading them again, but only when it would run the
// very same statement and nothing was written to the store since the read
// began (the owner asks storeUnchanged() up to the moment its own writes
// begin); otherwise it reads as always.
class ListPrefetch
{
public:
    // Starts reading what `filter` selects from the store `store` has open
    // (keyed with `password`).
    ListPrefetch(Database &store, const QString &password, const ListFilter &filter);
    // Stops the read if it still runs.
    ~ListPrefetch();
    ListPrefetch(const ListPrefetch &) = delete;
    ListPrefetch &operator=(const ListPrefetch &) = delete;

    // Whether no row of the store was written since the read began, by this
    // program or another.
    bool storeUnchanged();
    // Whether a refresh with `filter` would run the statement read ahead.
    bool serves(const ListFilter &filter) const;

    // Waits for the read to end, serving the program's events meanwhile, and
    // hands its rows over. False when the read failed; the refresh then reads
    // the store itself and reports what goes wrong.
    bool takeRows(QVector<OrderRow> *rows);

private:
    void read(const QString &file, const QString &password);

    Database &m_store;
    const OrderSide m_side;
    const QString m_statement;
    const QString m_writeMark;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    bool m_failed = false;
    QVector<OrderRow> m_rows;
    std::thread m_thread;
};
