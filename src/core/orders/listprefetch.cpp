/*
 * Reads an order list on a worker thread, over its own connection, while the main thread goes on,
 * then hands the rows over. The constructor records the store's write mark and the query text.
 * storeUnchanged and serves let the caller decide whether the fetched rows still fit, and takeRows
 * waits for the rows and collects them.
 */
#include "listprefetch.h"

#include "rowreader.h"
#include "session/eventwait.h"
#include "store/database.h"
#include "store/storeerror.h"

#include <chrono>

ListPrefetch::ListPrefetch(Database &store, const QString &password, const ListFilter &filter)
    : m_store(store), m_side(filter.side), m_statement(RefreshQuery::build(filter)),
      m_writeMark(store.writeMark())
{
    // The thread is started last, in the body, so the statement and side it reads are already set.
    m_thread = std::thread(&ListPrefetch::read, this, store.path(), password);
}

ListPrefetch::~ListPrefetch()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void ListPrefetch::read(const QString &file, const QString &password)
{
    try {
        Database db;
        db.open(file, password);
        // query_only keeps this second connection from writing to the store.
        db.exec(QStringLiteral("PRAGMA query_only = 1"));
        Statement query = db.prepare(m_statement);
        m_failed = !RowReader::readAll(query, m_side, &m_rows, [this] { return !m_stop; });
    } catch (const StoreError &) {
        m_failed = true;
    }
    m_done = true;
}

bool ListPrefetch::storeUnchanged()
{
    try {
        return m_store.writeMark() == m_writeMark;
    } catch (const StoreError &) {
        // A mark that cannot be read counts as a change, so the caller does not use the fetched
        // rows.
        return false;
    }
}

bool ListPrefetch::serves(const ListFilter &filter) const
{
    return RefreshQuery::build(filter) == m_statement;
}

bool ListPrefetch::takeRows(QVector<OrderRow> *rows)
{
    // While waiting, pending events are served every 2 ms so the interface keeps responding.
    while (!m_done) {
        EventWait::servePending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // After this join the thread is no longer joinable, so the destructor skips its own join;
    // takeRows itself is meant to be called once.
    m_thread.join();
    if (m_failed)
        return false;
    *rows = std::move(m_rows);
    m_rows.clear();
    return true;
}
