/*
 * Prepares a settings file for rewriting: emptied, and readable and writable by its owner alone.
 */
#include "privatefile.h"

#include <QFile>

bool resetPrivateFile(const QString &path, QString *errorMessage)
{
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly)) {
        if (errorMessage)
            *errorMessage = file.errorString();
        return false;
    }
    // The permissions given to open() apply only when the file is created; this call narrows an
    // existing file too.
    file.setPermissions(ownerOnly);
    return true;
}
