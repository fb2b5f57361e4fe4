#pragma once

#include <QString>

class Database;
class Prompt;
struct StoreOpening;

// Opens the store at program start and, when it cannot be opened, tells the
// user why. A store library that cannot be used is offered a repair (the
// provider registration); every other failure shows the error with the caption
// "错误". False means the program must end. A failed upgrade step is shown,
// and the program goes on with the store open.
bool StartStore(Database &db, const QString &storeFile, const QString &password, Prompt &prompt,
                const QString &programFolder);

// The messages and the repair offer for an opening result; false when the
// program must end.
bool ExplainStoreOpening(const StoreOpening &opening, Prompt &prompt, const QString &programFolder);
