#pragma once

#include <QString>

#include <stdexcept>

// A failure reported by the store: the engine's message and, when a statement
// failed, that statement's text (shown in the debug log with "ERR:").
class StoreError : public std::runtime_error
{
public:
    StoreError(const QString &message, const QString &statement = QString());

    QString message() const { return m_message; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};
