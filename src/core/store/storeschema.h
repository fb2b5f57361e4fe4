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

// Indexes that serve the lists and the association joins; created when missing.
void ensureIndexes(Database &db);

} // namespace StoreSchema
