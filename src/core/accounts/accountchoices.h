#pragma once

#include <QStringList>

class Database;

// The accounts the two pickers offer, with their stored password texts at the
// same positions, and which one each picker selects.
struct AccountChoices
{
    QStringList buyerNames;
    QStringList buyerPasswords;
    QStringList sellerNames;
    QStringList sellerPasswords;
    int buyerIndex = -1; // -1: no item
    int sellerIndex = -1;

    QString buyerName() const { return buyerIndex < 0 ? QString() : buyerNames.at(buyerIndex); }
    QString sellerName() const { return sellerIndex < 0 ? QString() : sellerNames.at(sellerIndex); }
};

// GetUserList: reads every account in store order (buyers type 0, sellers
// type 1, others skipped) and selects the remembered account of each side
// (parameters 10 and 20, letter case ignored), else the first.
AccountChoices GetUserList(Database &db);
