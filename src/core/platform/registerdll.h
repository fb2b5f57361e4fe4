#pragma once

#include <QString>

// Loads the library at `path`, calls its registration entry point
// "DllRegisterServer" and unloads it. Every failure is ignored: the caller
// cannot tell success from failure.
void RegisterDll(const QString &path);
