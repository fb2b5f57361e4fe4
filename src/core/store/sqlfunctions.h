#pragma once

class Clock;
struct sqlite3;

// Registers the SQL functions the program's statements use as the older SQL
// dialect wrote them: getdate(), len(text), substring(text, start, length),
// and invalid_datetime(text), which fails the statement with a message naming
// a text that is not a date.
// getdate() reads the clock `*clock` points to at each call, so the
// connection's clock can be changed after registering.
void registerStoreFunctions(sqlite3 *db, const Clock *const *clock);
