/*
 * Holds the engine's message, the failed statement and the result code; both disk tests mask the
 * code to its low byte, the primary SQLite code.
 */
#include "storeerror.h"

#include <sqlite3.h>

StoreError::StoreError(const QString &message, const QString &statement, int code)
    : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement),
      m_code(code)
{}

bool StoreError::diskFull() const
{
    return (m_code & 0xff) == SQLITE_FULL;
}

bool StoreError::diskError() const
{
    return (m_code & 0xff) == SQLITE_IOERR;
}
