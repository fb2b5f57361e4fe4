#pragma once

#include <QString>

// Empties `path`, creating it when missing, readable and writable by its
// owner only, before anything is written into it (settings can hold keys).
// False with the reason in `errorMessage` when it cannot be written.
bool resetPrivateFile(const QString &path, QString *errorMessage);
