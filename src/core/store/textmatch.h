#pragma once

#include <QString>

// How the store compares member names, account names, logistics company
// names and the association keys: letter case of Latin letters ignored and
// trailing blanks ignored, the way the program's first store compared text.
// SQLite compares bytes, so both sides are brought to one form first:
// lower(rtrim(x)). lower() and rtrim() are SQLite's own functions, so the
// file stays readable by any SQLite shell, and an index on that same
// expression serves the comparison (the SQLite that SQLCipher 3.4 carries
// does not use an index on rtrim(x) COLLATE NOCASE).
namespace TextMatch {

// The comparable form of a SQL expression (a column, a "?" or a quoted
// literal): "lower(rtrim(" + expression + "))". Index definitions and
// statements must use this same text for the index to serve them.
QString key(const QString &expression);

// "key(left)=key(right)".
QString equal(const QString &left, const QString &right);

// True for a value that is not empty once trailing blanks are dropped:
// "rtrim(x)<>''". A value of blanks only counts as empty.
QString notBlank(const QString &expression);

} // namespace TextMatch
