#pragma once

#include <QString>

class Database;

// The result of opening the store at start.
struct StoreOpening
{
    bool opened = false;
    bool created = false;         // a new file got every table
    bool providerMissing = false; // the encrypted store library is not usable
    QString engineMessage;        // the store library's own error text
    QString message;              // the text shown to the user
    QString upgradeError;         // an upgrade step failed; the store is open all the same
};

// True when a store error says the store library itself is missing: the
// older library said "OLE DB" or "provider" (letter case counts).
bool isMissingProviderMessage(const QString &message);

// What a run needs of the store: commands that only read it also work on a
// store in a folder that cannot be written.
enum class StoreAccess { ReadWrite, ReadOnly };

// Opens the store file keyed with `password`: creates the tables of a new
// file, upgrades an existing one. When the file cannot be opened nothing is
// written to it and the result says why. An existing file that is no store
// (an empty file included) is never overwritten.
StoreOpening openStore(Database &db, const QString &storeFile, const QString &password,
                       StoreAccess access = StoreAccess::ReadWrite);
