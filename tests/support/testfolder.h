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

// The stores a test makes live only as long as the test: the programs of the
// tests key them with a light key derivation (see Database::setKeyRounds),
// which spares every open the tens of milliseconds of the program's 64000
// rounds. While a ProgramStoreKeys lives, stores are keyed as the program
// keys them: for a store made by another program (a fixture file) or read by
// one (the sqlcipher shell, parcelon-cli).
class ProgramStoreKeys
{
public:
    ProgramStoreKeys();
    ~ProgramStoreKeys();
    ProgramStoreKeys(const ProgramStoreKeys &) = delete;
    ProgramStoreKeys &operator=(const ProgramStoreKeys &) = delete;

private:
    int m_rounds;
};
