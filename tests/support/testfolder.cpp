#include "testfolder.h"

#include "config/datafolder.h"
#include "crypto/ciphersettings.h"
#include "crypto/passwordcipher.h"

#include <QFile>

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
