#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Small text routines shared by the whole program: SQL quoting, cutting a text
// out of a page between two markers, splitting, number tests and the store's
// date-time text form.

// Doubles every "'" so the text can stand between quotes in a statement.
// "%" and "_" are left alone: inside a like pattern they keep their meaning.
QString QuotedSQL(const QString &text);

// The text between the first occurrence of `start` and the next occurrence of
// `end` after it. An empty start means the beginning of the source, an empty end
// its end. When a non-empty marker is not found the result is empty.
QString TextBetween(const QString &source, const QString &start, const QString &end);

// The text with the character references of XML and HTML written out: the
// five named entities (&amp; &lt; &gt; &quot; &apos;), &nbsp; and numeric
// references (&#39; &#x4E2D;). Anything else that starts with "&" stays as
// written.
QString DecodeEntities(const QString &text);

// Splits `text` at `separator`. With limit > 0 at most `limit` pieces are cut
// and the last item holds the unsplit rest; with limit <= 0 every occurrence
// splits. An empty separator gives the whole text as one item. Pending events
// are served while long texts are cut so that the window stays alive.
QStringList SplitText(const QString &text, const QString &separator, int limit);

// True for a plain decimal number: digits with at most one inner point
// ("12.50", "0", "1000"); false for "", ".5", "5.", "1.2.3", "-1", "1e3".
bool IsDecimalText(const QString &text);

// "yyyy-MM-dd hh:mm:ss", the form date-times are stored and shown in.
QString DateTimeToText(const QDateTime &dateTime);

// Reads "yyyy-MM-dd" optionally followed by "hh:mm:ss" (and ".zzz"). Returns an
// invalid QDateTime when the text is not such a date. The error text, when
// wanted, is the message a user sees.
QDateTime ParseStoreDateTime(const QString &text, QString *errorMessage = nullptr);

// The SQL literal of a date-time text: "null" for the empty text, otherwise
// the date-time quoted as 'yyyy-MM-dd hh:mm:ss'. A text that is not a date
// becomes a call of the store function invalid_datetime() with the quoted text,
// so a statement that carries it fails with a message naming the bad text,
// while the text itself can never change what the statement does.
QString SQLDateTimeText(const QString &text);

// A money amount with two decimals, exactly as QString::number(value, 'f', 2)
// writes it, into `buffer` (AmountCharsSize chars) without allocating: the
// length written, or -1 for the few values it leaves to QString::number
// (exact halves of a cent's tenth, negative zero, huge values, not a
// number). Lists of a hundred thousand rows write two amounts a row.
constexpr int AmountCharsSize = 32;
int AmountChars(double value, char *buffer);
