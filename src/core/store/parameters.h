#pragma once

#include <QString>

class Database;

// The _parameter settings that survive a restart.
namespace ParameterKey {
enum : int {
    AssociationMode = 0,
    LastBuyerAccount = 10,
    LastSellerAccount = 20,
    IgnoreShippingErrors = 30,
    BoughtDaysBack = 40,
    SoldDaysBack = 50,
    BoughtSideShown = 90,
};
}

// The value of a key, trimmed; the empty text when the key has no row.
QString GetParameter(Database &db, int key);

// Writes a key's value; a key whose row is missing gets its row. Store
// errors reach the caller.
bool SetParameter(Database &db, int key, const QString &value);

// A key read as an integer, or `fallback` when it is missing or not a number.
int GetIntParameter(Database &db, int key, int fallback);
