/*
 * Implements the SQL functions a store connection registers: each callback reads its arguments as
 * UTF-8 text or integers and sets a text, integer, null or error result. getdate gets a pointer to
 * the connection's clock pointer as user data, so it reads whatever clock that pointer holds at
 * call time.
 */
#include "sqlfunctions.h"

#include "platform/clock.h"
#include "text/texthelpers.h"

#include <QDateTime>
#include <QString>

#include <sqlite3.h>

namespace {

QString argumentText(sqlite3_value *value)
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(value));
    // sqlite3_value_bytes is called after sqlite3_value_text, so it counts the bytes of the UTF-8
    // form; a SQL null gives a null QString.
    return data ? QString::fromUtf8(data, sqlite3_value_bytes(value)) : QString();
}

void resultText(sqlite3_context *context, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is freed when this function
    // returns.
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// The current local date and time as "yyyy-MM-dd hh:mm:ss", from the clock
// the connection was given.
void getdateFunction(sqlite3_context *context, int, sqlite3_value **)
{
    const auto *clock = static_cast<const Clock *const *>(sqlite3_user_data(context));
    resultText(context, DateTimeToText((*clock)->now()));
}

// Number of characters, not counting trailing blanks.
void lenFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    QString text = argumentText(argv[0]);
    qsizetype length = text.size();
    // Only spaces are stripped, not tabs: 'ab  ' gives 2, and an all-space text gives 0.
    while (length > 0 && text.at(length - 1) == QLatin1Char(' '))
        --length;
    sqlite3_result_int64(context, length);
}

// substring(text, start, length): start counts from 1; a start before 1 still
// ends at start + length - 1, so fewer characters are returned.
void substringFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    for (int i = 0; i < 3; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 length = sqlite3_value_int64(argv[2]);
    if (length < 0) {
        sqlite3_result_error(context, "Invalid length parameter passed to the substring function.",
                             -1);
        return;
    }
    const QString text = argumentText(argv[0]);
    const qint64 first = qMax<qint64>(start, 1);
    const qint64 end = start + length; // one past the last character, 1-based
    // substring('abcdef', 0, 3): first is 1 and end is 3, so mid(0, 2) returns 'ab'; a zero
    // length, or a start past the text, gives an empty text.
    if (end <= first || first > text.size()) {
        resultText(context, QString());
        return;
    }
    resultText(context, text.mid(first - 1, end - first));
}

void invalidDatetimeFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    QString message;
    // The parse result is discarded; only the message it writes becomes the error, so every call
    // fails the statement.
    ParseStoreDateTime(argumentText(argv[0]), &message);
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(context, utf8.constData(), int(utf8.size()));
}

} // namespace

void registerStoreFunctions(sqlite3 *db, const Clock *const *clock)
{
    sqlite3_create_function(db, "getdate", 0, SQLITE_UTF8, const_cast<const Clock **>(clock),
                            getdateFunction, nullptr, nullptr);
    sqlite3_create_function(db, "len", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, lenFunction,
                            nullptr, nullptr);
    sqlite3_create_function(db, "substring", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            substringFunction, nullptr, nullptr);
    sqlite3_create_function(db, "invalid_datetime", 1, SQLITE_UTF8, nullptr,
                            invalidDatetimeFunction, nullptr, nullptr);
}
