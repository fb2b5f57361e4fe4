/*
 * Turns account passwords into stored text and back using the settings' 64-symbol alphabet and
 * DES. A password's GBK bytes are enciphered with a key text built for each account and then
 * encoded; decryptPassword undoes these steps in reverse order. The key prefix is decoded once, at
 * construction, and shared by every call.
 */
#include "passwordcipher.h"

#include "crypto/code64.h"
#include "crypto/des.h"
#include "text/gbk.h"

PasswordCipher::PasswordCipher(const CipherSettings &settings) : m_settings(settings)
{
    m_keyPrefix =
        Decode64(m_settings.prefix1 + m_settings.prefix2 + m_settings.prefix3 + m_settings.prefix4);
}

QString PasswordCipher::Encode64(const QByteArray &bytes) const
{
    // The leading :: reaches the free function, which this member's own name hides.
    return ::Encode64(bytes, m_settings.alphabet);
}

QByteArray PasswordCipher::Decode64(const QString &text) const
{
    return ::Decode64(text, m_settings.alphabet);
}

QByteArray PasswordCipher::PasswordKeyPrefix() const
{
    return m_keyPrefix;
}

QString PasswordCipher::PasswordKeySuffix() const
{
    return m_settings.suffix;
}

QByteArray PasswordCipher::PasswordKeyText(const QString &userName) const
{
    // The encoded name is made of alphabet symbols only, so its GBK bytes are
    // plain ASCII, like the suffix.
    return m_keyPrefix + Gbk::encode(Encode64(Gbk::encode(userName.trimmed()))) +
           m_settings.suffix.toLatin1();
}

QString PasswordCipher::storePassword() const
{
    // Here the suffix setting is the enciphered data: it is decoded to bytes, deciphered with the
    // prefix bytes as key text, then read as GBK.
    return Gbk::decode(DesDecryptText(Decode64(m_settings.suffix), m_keyPrefix));
}

QString PasswordCipher::encryptPassword(const QString &userName, const QString &password) const
{
    return Encode64(DesEncryptText(Gbk::encode(password), PasswordKeyText(userName)));
}

QString PasswordCipher::decryptPassword(const QString &userName, const QString &storedText) const
{
    return Gbk::decode(DesDecryptText(Decode64(storedText), PasswordKeyText(userName)));
}
