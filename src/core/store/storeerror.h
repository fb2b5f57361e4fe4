#pragma once

#include <QString>

#include <stdexcept>

// A failure reported by the store: the engine's message, the engine's result
// code when it gave one, and, when a statement failed, that statement's text
// (shown in the debug log with "ERR:").
class StoreError : public std::runtime_error
{
public:
    // `code` is the engine's (extended) result code; 0 when the failure is
    // the program's own (a check before a statement).
    StoreError(const QString &message, const QString &statement = QString(), int code = 0);

    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    int code() const { return m_code; }

    // The disk refused the write: it is full (or the store reached its page
    // limit) ...
    bool diskFull() const;
    // ... or reading or writing the store's files failed.
    bool diskError() const;

private:
    QString m_message;
    QString m_statement;
    int m_code = 0;
};
