#pragma once

#include <QString>

// Where the store and parcelon.ini live. In order: the folder given on the
// command line, PARCELON_DATA_DIR, the folder "TBData" beside the program when
// that can be written, else $XDG_DATA_HOME/parcelon.
class DataFolder
{
public:
    // `explicitFolder` is the --data-dir value (empty when not given);
    // `programFolder` the folder of the running program.
    static DataFolder resolve(const QString &explicitFolder, const QString &programFolder);

    QString path() const { return m_path; }
    QString storeFile() const;
    QString settingsFile() const;
    // The main window's remembered look (WindowStateFile).
    QString windowStateFile() const;

    // Creates the folder when missing; false (with a message) when that fails.
    bool ensureExists(QString *errorMessage) const;

    static QString storeFileName() { return QStringLiteral("TBDataQX.db"); }
    static QString settingsFileName() { return QStringLiteral("parcelon.ini"); }
    static QString windowStateFileName() { return QStringLiteral("window.ini"); }

private:
    explicit DataFolder(const QString &path) : m_path(path) {}
    QString m_path;
};
