#pragma once

#include "crypto/ciphersettings.h"

#include <QByteArray>
#include <QString>

// Enciphers the account passwords kept in the store, and recovers the store
// password from the key suffix.
//
// The key text of an account is the key prefix (decoded from the four prefix
// pieces), then the encoded GBK bytes of the trimmed user name, then the key
// suffix. DES uses only the first 8 bytes of that text, which all come from
// the prefix, so the same password gives the same stored text for every user.
class PasswordCipher
{
public:
    // The settings must have passed CipherSettings::validationError().
    explicit PasswordCipher(const CipherSettings &settings);

    // The 64-symbol encoding with the settings' alphabet.
    QString Encode64(const QByteArray &bytes) const;
    QByteArray Decode64(const QString &text) const;

    // The four prefix pieces decoded together: 31 symbols give 23 bytes.
    QByteArray PasswordKeyPrefix() const;
    // The suffix setting as it stands (32 symbols).
    QString PasswordKeySuffix() const;
    QByteArray PasswordKeyText(const QString &userName) const;

    // The password that opens the store: the suffix deciphered with the prefix.
    QString storePassword() const;

    // Throws CipherError when the password ends in a NUL character.
    QString encryptPassword(const QString &userName, const QString &password) const;
    QString decryptPassword(const QString &userName, const QString &storedText) const;

private:
    CipherSettings m_settings;
    QByteArray m_keyPrefix;
};
