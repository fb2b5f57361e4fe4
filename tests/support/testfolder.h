#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary data folder for one test, removed afterwards.
class TestFolder
{
public:
    TestFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString storeFile() const;
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir m_dir;
};

// The store password the built-in cipher settings give.
QString defaultStorePassword();
