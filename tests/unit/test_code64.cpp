/*
 * Checks Encode64 and Decode64, which turn bytes into text of six-bit symbols taken from a
 * 64-character alphabet, and turn that text back into bytes. The tests fix the output length with
 * no padding and the exact symbols under the default alphabet. They check agreement with Base64
 * when the standard Base64 alphabet is given, alphabets that hold non-ASCII characters, and how
 * decoding handles characters outside the alphabet and leftover bits.
 */
#include "crypto/ciphersettings.h"
#include "crypto/code64.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString &defaultAlphabet()
{
    // Read once on the first call and reused, so every test encodes with the same default
    // alphabet.
    static const QString alphabet = CipherSettings::defaults().alphabet;
    return alphabet;
}

// Bytes that run through every bit pattern of a symbol.
QByteArray sampleBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>(i * 37 + 255));
    return bytes;
}

} // namespace

TEST(Code64, LengthsAndRoundTrip)
{
    // Each pair is bytes in and symbols out, ceil(8n/6) with no padding: 8 bytes are 64 bits, 10
    // symbols carry 60 of them and an 11th holds the last 4.
    const std::vector<std::pair<int, int>> cases = {
        {0, 0}, {1, 2}, {2, 3}, {3, 4}, {8, 11}, {9, 12}, {16, 22}, {24, 32},
    };
    for (const auto &[byteCount, symbolCount] : cases) {
        SCOPED_TRACE(byteCount);
        const QByteArray bytes = sampleBytes(byteCount);
        const QString text = Encode64(bytes, defaultAlphabet());
        EXPECT_EQ(text.size(), symbolCount);
        EXPECT_EQ(Decode64(text, defaultAlphabet()), bytes);
    }
}

TEST(Code64, KnownEncodingWithDefaultAlphabet)
{
    // The default alphabet begins "bM1V" (values 0..3) and has 'Q' at 63,
    // '8' at 48 and 'e' at 60.
    struct Case
    {
        QByteArray bytes;
        QString text;
    };
    const std::vector<Case> cases = {
        {QByteArray("\x00\x10\x83", 3), QStringLiteral("bM1V")}, // 000000 000001 000010 000011
        {QByteArray("\xFF"), QStringLiteral("Q8")},              // 111111 11(0000)
        {QByteArray("\xFF\xFF"), QStringLiteral("QQe")},         // 111111 111111 1111(00)
    };
    // Checking both directions shows that the zero bits padding the last symbol are dropped again
    // on decoding.
    for (const Case &c : cases) {
        EXPECT_EQ(Encode64(c.bytes, defaultAlphabet()), c.text);
        EXPECT_EQ(Decode64(c.text, defaultAlphabet()), c.bytes);
    }
}

TEST(Code64, MatchesBase64WithTheStandardAlphabet)
{
    const QString standard =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    for (int size : {1, 2, 3, 10, 23}) {
        const QByteArray bytes = sampleBytes(size);
        // Encode64 writes no padding, so Base64's trailing '=' is left off before comparing; sizes
        // 1, 2 and 3 leave one, two and no bytes after the whole three-byte groups.
        const QByteArray base64 = bytes.toBase64(QByteArray::OmitTrailingEquals);
        EXPECT_EQ(Encode64(bytes, standard), QString::fromLatin1(base64));
        EXPECT_EQ(Decode64(QString::fromLatin1(base64), standard), bytes);
    }
}

TEST(Code64, RoundTripWithNonAsciiSymbols)
{
    // Symbols beyond ASCII are read without the fast table.
    QString alphabet = defaultAlphabet();
    alphabet[0] = QChar(0x4E00);
    alphabet[63] = QChar(0x00E9);
    const QByteArray bytes = sampleBytes(30);
    const QString text = Encode64(bytes, alphabet);
    // Without both replaced symbols in the text, the round trip would never reach the non-ASCII
    // path.
    ASSERT_TRUE(text.contains(QChar(0x4E00)) && text.contains(QChar(0x00E9)));
    EXPECT_EQ(Decode64(text, alphabet), bytes);
}

TEST(Code64, DecodingStopsAtFirstStrangeCharacter)
{
    // Six bytes are 48 bits, exactly 8 symbols, so the first 4 symbols carry 24 bits, the three
    // bytes of abc.
    const QString encoded = Encode64("abcdef", defaultAlphabet()); // 8 symbols
    const QString firstHalf = encoded.left(4);                     // "abc"
    const std::vector<QString> texts = {
        firstHalf + QLatin1Char(' ') + encoded.mid(4),
        firstHalf + QLatin1Char('\n') + encoded.mid(4),
        firstHalf + QStringLiteral("\r\n"),
        firstHalf + QLatin1Char('=') + encoded.mid(4),
        firstHalf + QChar(0x4E2D) + encoded.mid(4),
    };
    // A blank, a line break, '=' or a character outside the alphabet ends decoding, and the
    // symbols after it are not read, so each text yields only abc.
    for (const QString &text : texts)
        EXPECT_EQ(Decode64(text, defaultAlphabet()), "abc");

    // When the strange character comes first, nothing is decoded.
    EXPECT_TRUE(Decode64(QLatin1Char(' ') + encoded, defaultAlphabet()).isEmpty());
}

TEST(Code64, DecodingDropsBitsThatDoNotFillAByte)
{
    // One symbol carries 6 bits: not a whole byte.
    EXPECT_TRUE(Decode64(defaultAlphabet().left(1), defaultAlphabet()).isEmpty());
    // Five symbols carry 30 bits: three bytes, 6 bits dropped.
    EXPECT_EQ(Decode64(QStringLiteral("bM1VQ"), defaultAlphabet()), QByteArray("\x00\x10\x83", 3));
}
