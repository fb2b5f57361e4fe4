#include "testfolder.h"

#include "config/datafolder.h"
#include "crypto/ciphersettings.h"
#include "crypto/passwordcipher.h"
#include "store/database.h"

#include <QFile>

namespace {

// The key derivation rounds of the stores the tests make.
constexpr int TestKeyRounds = 2;

// Set as the test program starts, before any store is opened: every test
// program that makes a store links this file.
[[maybe_unused]] const bool lightKeys = [] {
    Database::setKeyRounds(TestKeyRounds);
    return true;
}();

} // namespace

TestFolder::TestFolder() = default;

QString TestFolder::storeFile() const
{
    return file(DataFolder::storeFileName());
}

void TestFolder::write(const QString &name, const QByteArray &bytes) const
{
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray TestFolder::read(const QString &name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString defaultStorePassword()
{
    return PasswordCipher(CipherSettings::defaults()).storePassword();
}

ProgramStoreKeys::ProgramStoreKeys() : m_rounds(Database::keyRounds())
{
    Database::setKeyRounds(Database::DefaultKeyRounds);
}

ProgramStoreKeys::~ProgramStoreKeys()
{
    Database::setKeyRounds(m_rounds);
}
