#pragma once

#include "store/storeopener.h"

#include <QString>

class Database;
class Prompt;

// Opens the store at program start and, when it cannot be opened, tells the
// user why. A store library that cannot be used is offered a check of the
// library; every other failure shows the error with the caption "错误". False
// means the program must end. A failed upgrade step is shown, and the program
// goes on with the store open.
bool StartStore(Database &db, const QString &storeFile, const QString &password, Prompt &prompt,
                StoreAccess access = StoreAccess::ReadWrite);

// The messages and the repair offer for an opening result; false when the
// program must end.
bool ExplainStoreOpening(const StoreOpening &opening, Prompt &prompt);

// The repair of the store library. There is no driver to register here: the
// store needs the SQLCipher library, so this tells whether the loaded library
// encrypts (`cipherVersion` is what it answers to "PRAGMA cipher_version",
// empty when it is plain SQLite). The success text is shown only then;
// otherwise an error names the missing library. True when it encrypts.
bool CheckStoreLibrary(Prompt &prompt, const QString &cipherVersion);
