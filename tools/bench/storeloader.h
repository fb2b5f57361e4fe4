#pragma once

#include "crypto/ciphersettings.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

class Database;

// Loads a generated data set (bought.csv and sold.csv of DataSetGenerator)
// into the store of a data folder, so that the program and the benchmarks
// find orders to list: bought rows into TB_Order_Source under the buyer
// account, sold rows into TB_Order_Object under the seller account, in one
// transaction through one prepared insert. Rows are added to what the store
// holds already. Both accounts are created when missing and remembered as the
// accounts the window selects.
class StoreLoader
{
public:
    // The words of "load --data-dir DIR --in GENDIR [--account-buyer NAME]
    // [--account-seller NAME] [--days N] [--association M]" after "load".
    struct Options
    {
        QString dataFolder;
        QString inputFolder;
        QString buyerAccount = defaultBuyerAccount();
        QString sellerAccount = defaultSellerAccount();
        int days = 5;         // deal times fall within the last `days` days
        int association = -1; // stored association mode; -1 leaves it as it is
    };

    struct Result
    {
        int boughtRows = 0;
        int soldRows = 0;
        qint64 elapsedMs = 0; // reading, converting and writing both files
        QString storeFile;
    };

    static QString defaultBuyerAccount() { return QStringLiteral("buyer1"); }
    static QString defaultSellerAccount() { return QStringLiteral("seller1"); }
    // The password both accounts are stored with.
    static QString accountPassword() { return QStringLiteral("demo1234"); }
    static QStringList optionNames();

    static std::optional<Options> parseArguments(const QStringList &arguments,
                                                 QString *errorMessage);

    // What opening a data folder's store found out.
    struct StoreInfo
    {
        QString file;
        QString password;      // the store's key
        CipherSettings cipher; // from the folder's parcelon.ini
    };

    // Opens (creating when missing) the store of a data folder with the key
    // its parcelon.ini gives, as the program does. On failure returns false
    // and sets errorMessage.
    static bool openDataStore(Database &db, const QString &dataFolder, StoreInfo *info,
                              QString *errorMessage);

    // On failure returns false, sets errorMessage and writes no order.
    static bool load(const Options &options, Result *result, QString *errorMessage);
};
