#pragma once

#include <QByteArray>

#include <stdexcept>

// Raised when a text cannot be enciphered.
class CipherError : public std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// DES in ECB mode over whole texts. The key text is padded with zero bytes to
// 8 bytes and only its first 8 bytes form the key. The data is padded with
// zero bytes to a multiple of 8, which is why data that already ends in a zero
// byte is refused: that byte could not be told apart from the padding.
QByteArray DesEncryptText(const QByteArray &data, const QByteArray &keyText);

// Deciphers every whole 8-byte block (a shorter tail is ignored) and removes
// all zero bytes from the end of the result. Never fails.
QByteArray DesDecryptText(const QByteArray &data, const QByteArray &keyText);
