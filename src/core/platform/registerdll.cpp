/*
 * Loads a library, calls its DllRegisterServer export when it has one, and unloads it again.
 */
#include "registerdll.h"

#include <QLibrary>

void RegisterDll(const QString &path)
{
    QLibrary library(path);
    if (!library.load())
        return;
    using RegisterServer = long (*)();
    if (auto registerServer =
            reinterpret_cast<RegisterServer>(library.resolve("DllRegisterServer"))) {
        // The returned code is discarded.
        registerServer();
    }
    library.unload();
}
