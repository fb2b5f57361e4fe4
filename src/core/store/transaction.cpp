#include "transaction.h"

#include "database.h"
#include "storeerror.h"

namespace {

// Transactions open in this process (all on the one user interface thread).
int openTransactions = 0;

} // namespace

Transaction::Transaction(Database &db) : m_db(db)
{
    begin();
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::markOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    openTransactions += open ? 1 : -1;
}

void Transaction::begin()
{
    if (m_open)
        return;
    m_db.exec(QStringLiteral("BEGIN"));
    markOpen(true);
}

void Transaction::commit()
{
    if (!m_open)
        return;
    try {
        m_db.exec(QStringLiteral("COMMIT"));
    } catch (const StoreError &) {
        rollback();
        throw;
    }
    markOpen(false);
}

bool Transaction::keepWhatSucceeded(QString *error)
{
    if (!m_open)
        return false;
    if (!m_db.inTransaction()) {
        // The engine has rolled the transaction back itself.
        markOpen(false);
        return false;
    }
    try {
        commit();
    } catch (const StoreError &commitError) {
        if (error)
            *error = commitError.message();
        return false;
    }
    return true;
}

void Transaction::rollback() noexcept
{
    if (!m_open)
        return;
    markOpen(false);
    try {
        if (m_db.inTransaction())
            m_db.exec(QStringLiteral("ROLLBACK"));
    } catch (const StoreError &) {
        // The failure being reported is the one that counts.
    }
}

bool Transaction::anyOpen()
{
    return openTransactions > 0;
}
