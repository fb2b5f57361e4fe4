#pragma once

#include <QString>

// The [cipher] settings of parcelon.ini: the 64-symbol code alphabet, the four
// pieces of the key prefix and the key suffix (which is also the stored form of
// the store password). Each has a built-in default.
struct CipherSettings
{
    QString alphabet; // 64 distinct visible ASCII symbols; position = value
    QString prefix1;  // 10 symbols
    QString prefix2;  // 5 symbols
    QString prefix3;  // 6 symbols
    QString prefix4;  // 10 symbols
    QString suffix;   // 32 symbols

    static CipherSettings defaults();

    // Empty when the settings can be used; otherwise a message that names the
    // offending key, e.g. "[cipher] prefix2 must be 5 symbols of the alphabet".
    QString validationError() const;
};
