/*
 * Pins down how PasswordCipher builds its key text and stores passwords under the default
 * CipherSettings, and how CipherSettings reports bad settings. The key text is a prefix decoded
 * from four configured pieces, then the Encode64 form of the trimmed, GBK-encoded user name, then
 * the configured suffix. The suffix is itself the Encode64 form of the store password
 * DES-encrypted under that prefix. Stored passwords grow by 11 characters for each started 8 bytes
 * of GBK text and come back unchanged through decryptPassword.
 */
#include "crypto/ciphersettings.h"
#include "crypto/code64.h"
#include "crypto/des.h"
#include "crypto/passwordcipher.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// The store password hidden in the default suffix.
const char kDefaultStorePassword[] = "7wAR2uzLaugpn_7F9goex=";

} // namespace

// The default suffix must be reproducible from the store password and the prefix, so changing any
// one of these settings alone breaks this test.
TEST(PasswordCipher, DefaultsHideTheStorePassword)
{
    const CipherSettings settings = CipherSettings::defaults();
    const PasswordCipher cipher(settings);

    EXPECT_EQ(cipher.storePassword(), QLatin1String(kDefaultStorePassword));
    EXPECT_EQ(cipher.Encode64(DesEncryptText(kDefaultStorePassword, cipher.PasswordKeyPrefix())),
              settings.suffix);
    EXPECT_EQ(cipher.PasswordKeySuffix(), settings.suffix);
}

TEST(PasswordCipher, KeyPrefixIsTheDecodedPieces)
{
    const CipherSettings settings = CipherSettings::defaults();
    const QByteArray prefix = PasswordCipher(settings).PasswordKeyPrefix();

    // The 23 bytes come from decoding the four pieces joined into one string, not from decoding
    // each piece on its own.
    EXPECT_EQ(prefix.size(), 23);
    const QString pieces =
        settings.prefix1 + settings.prefix2 + settings.prefix3 + settings.prefix4;
    EXPECT_EQ(prefix, Decode64(pieces, settings.alphabet));
}

TEST(PasswordCipher, KeyTextLayout)
{
    const CipherSettings settings = CipherSettings::defaults();
    const PasswordCipher cipher(settings);
    const QByteArray prefix = cipher.PasswordKeyPrefix();
    const QByteArray suffix = settings.suffix.toLatin1();

    // The Chinese name makes the GBK step matter, and the padded variant shows that surrounding
    // blanks and a tab are trimmed before encoding.
    for (const QString &name : {QStringLiteral("alice"), QStringLiteral("\u5F20\u4E09")}) {
        const QByteArray encodedName = cipher.Encode64(Gbk::encode(name)).toLatin1();
        const QByteArray expected = prefix + encodedName + suffix;
        EXPECT_EQ(cipher.PasswordKeyText(name), expected);
        EXPECT_EQ(cipher.PasswordKeyText(QStringLiteral("  ") + name + QStringLiteral(" \t")),
                  expected);
    }
    // An empty name contributes nothing between prefix and suffix.
    EXPECT_EQ(cipher.PasswordKeyText(QString()), prefix + suffix);
}

TEST(PasswordCipher, RoundTrip)
{
    const PasswordCipher cipher(CipherSettings::defaults());
    struct Case
    {
        QString password;
        int storedSize;
    };
    // Sizes trace whole 8-byte blocks. "hunter2" (7 bytes) and "12345678" (8 bytes) each fill one
    // block and give 11 characters. "123456789" spills into a second block and gives 22. An empty
    // password stores as empty text.
    const std::vector<Case> cases = {
        {QString(), 0},
        {QStringLiteral("hunter2"), 11},
        {QStringLiteral("12345678"), 11},
        {QStringLiteral("123456789"), 22},
        {QStringLiteral("\u5BC6\u7801\u6D4B\u8BD5"), 11},    // 4 Chinese characters, 8 GBK bytes
        {QStringLiteral("\u5BC6\u7801abc\u6D4B\u8BD5"), 22}, // 11 GBK bytes
        {QStringLiteral("  padded pass  "), 22},
        {QStringLiteral("a,b;c'd\"e\\f=g"), 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        const QString stored = cipher.encryptPassword(QStringLiteral("alice"), c.password);
        EXPECT_EQ(stored.size(), c.storedSize);
        // The exact password must come back, including the leading and trailing blanks of "
        // padded pass  " and every quote and backslash.
        EXPECT_EQ(cipher.decryptPassword(QStringLiteral("alice"), stored), c.password);
    }
}

TEST(PasswordCipher, StoredTextDependsOnPasswordOnly)
{
    // DES keys on the first 8 bytes of the key text, all of which come from the
    // prefix, so the user name does not change the stored text.
    const PasswordCipher cipher(CipherSettings::defaults());
    const QString password = QStringLiteral("s3cret!");
    const QString stored = cipher.encryptPassword(QStringLiteral("alice"), password);

    EXPECT_EQ(cipher.encryptPassword(QStringLiteral("bob"), password), stored);
    EXPECT_EQ(cipher.encryptPassword(QStringLiteral("\u674E\u56DB"), password), stored);
    // A different name with blanks around it still decrypts the text, for the same reason.
    EXPECT_EQ(cipher.decryptPassword(QStringLiteral(" bob "), stored), password);
    // A single changed character in the password, however, does change the stored text.
    EXPECT_NE(cipher.encryptPassword(QStringLiteral("alice"), QStringLiteral("s3cret?")), stored);
}

TEST(PasswordCipher, PrefixDecidesTheStoredText)
{
    CipherSettings other = CipherSettings::defaults();
    // Swapping two characters of prefix1 changes the decoded prefix and so the DES key; the test
    // relies on those two default characters differing.
    std::swap(other.prefix1[0], other.prefix1[1]);
    const QString password = QStringLiteral("s3cret!");
    const QString stored = PasswordCipher(CipherSettings::defaults())
                               .encryptPassword(QStringLiteral("alice"), password);

    EXPECT_NE(PasswordCipher(other).encryptPassword(QStringLiteral("alice"), password), stored);
    // Decrypting under the wrong prefix must not yield the original password.
    EXPECT_NE(PasswordCipher(other).decryptPassword(QStringLiteral("alice"), stored), password);
}

TEST(PasswordCipher, RefusesPasswordEndingInNul)
{
    const PasswordCipher cipher(CipherSettings::defaults());
    // The call throws CipherError instead of returning stored text for such a password.
    EXPECT_THROW(cipher.encryptPassword(QStringLiteral("alice"), QStringLiteral("abc") + QChar(0)),
                 CipherError);
}

TEST(CipherSettings, ValidationNamesTheKey)
{
    struct Case
    {
        const char *what;
        std::function<void(CipherSettings &)> change;
        QString errorStart; // empty: valid
    };
    // Only the start of each message is compared, so the bracketed section and key name are fixed
    // while the rest of the wording may vary.
    const QString alphabetError = QStringLiteral("[cipher] alphabet ");
    // The case names give the lengths each change produces, so the defaults have prefix1 of 10,
    // prefix2 of 5, prefix3 of 6 and suffix of 32 characters. The alphabet must be exactly 64
    // distinct printable ASCII symbols, and "=" is not among them.
    const std::vector<Case> cases = {
        {"defaults", [](CipherSettings &) {}, QString()},
        {"alphabet of 63", [](CipherSettings &s) { s.alphabet.chop(1); }, alphabetError},
        {"alphabet of 65", [](CipherSettings &s) { s.alphabet += QLatin1Char('!'); },
         alphabetError},
        {"duplicate symbol", [](CipherSettings &s) { s.alphabet[1] = s.alphabet[0]; },
         alphabetError},
        {"blank in alphabet", [](CipherSettings &s) { s.alphabet[5] = QLatin1Char(' '); },
         alphabetError},
        {"control char in alphabet", [](CipherSettings &s) { s.alphabet[5] = QChar(0x7F); },
         alphabetError},
        {"non-ASCII in alphabet", [](CipherSettings &s) { s.alphabet[5] = QChar(0x00E9); },
         alphabetError},
        {"prefix1 of 11", [](CipherSettings &s) { s.prefix1 += s.alphabet[0]; },
         QStringLiteral("[cipher] prefix1 ")},
        {"prefix2 of 4", [](CipherSettings &s) { s.prefix2.chop(1); },
         QStringLiteral("[cipher] prefix2 ")},
        {"prefix3 of 5", [](CipherSettings &s) { s.prefix3.chop(1); },
         QStringLiteral("[cipher] prefix3 ")},
        {"prefix4 outside alphabet", [](CipherSettings &s) { s.prefix4[3] = QLatin1Char('!'); },
         QStringLiteral("[cipher] prefix4 ")},
        {"suffix of 31", [](CipherSettings &s) { s.suffix.chop(1); },
         QStringLiteral("[cipher] suffix ")},
        {"suffix outside alphabet", [](CipherSettings &s) { s.suffix[0] = QLatin1Char('='); },
         QStringLiteral("[cipher] suffix ")},
        // A broken alphabet is reported first, even when other keys are wrong too.
        {"alphabet and suffix",
         [](CipherSettings &s) {
             s.alphabet.chop(1);
             s.suffix.clear();
         },
         alphabetError},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CipherSettings settings = CipherSettings::defaults();
        // Each case changes a fresh copy of the defaults, so one case's change never leaks into
        // the next.
        c.change(settings);
        // An empty string means the settings passed validation.
        const QString error = settings.validationError();
        if (c.errorStart.isEmpty())
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        else
            EXPECT_TRUE(error.startsWith(c.errorStart)) << error.toStdString();
    }
}
