#pragma once

#include "config/appsettings.h"
#include "config/datafolder.h"
#include "store/database.h"
#include "store/storeopener.h"

#include <QString>

class Prompt;

// What every run stands on: the data folder, the settings read from it and
// the open store. The desktop program and the command line start it the
// same way.
class Workspace
{
public:
    Workspace();

    // Resolves the data folder, reads parcelon.ini, checks the cipher settings
    // and opens (creating or upgrading) the store; a run that only reads opens
    // it for reading. On failure the reason is shown through `prompt` and
    // false is returned: the run must end.
    bool start(const QString &explicitFolder, const QString &programFolder, Prompt &prompt,
               StoreAccess access = StoreAccess::ReadWrite);

    const DataFolder &folder() const { return m_folder; }
    const AppSettings &settings() const { return m_settings; }
    Database &db() { return m_db; }
    // The key of the store, for a second connection to it.
    QString storePassword() const;

private:
    DataFolder m_folder;
    AppSettings m_settings;
    Database m_db;
};
