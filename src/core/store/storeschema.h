#pragma once

class Database;

// The store's tables: creating them in a new file and bringing an older file
// up to the current layout.
namespace StoreSchema {

// True when the file holds no table yet (a new or empty file).
bool isEmpty(Database &db);

// Creates every table with its columns, the settings rows and the one
// _users row, in one transaction.
void create(Database &db);

// The upgrade steps for an existing file, in their fixed order; each tests for
// a row or column and adds it when missing. A failing step throws StoreError
// and the steps after it do not run.
void upgrade(Database &db);

// Indexes that serve the lists and the association joins, on the comparable
// form of their texts (TextMatch); created when missing. Indexes of earlier
// versions on the plain columns are dropped.
void ensureIndexes(Database &db);

} // namespace StoreSchema
