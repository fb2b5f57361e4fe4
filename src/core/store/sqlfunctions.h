#pragma once

struct sqlite3;

// Registers the SQL functions the program's statements use as the older SQL
// dialect wrote them: getdate(), len(text), substring(text, start, length),
// and invalid_datetime(text), which fails the statement with a message naming
// a text that is not a date.
void registerStoreFunctions(sqlite3 *db);
