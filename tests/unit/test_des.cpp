/*
 * Tests DesEncryptText and DesDecryptText against fixed key, plaintext and cipher vectors and
 * against the functions' own rules. Each 8-byte block is enciphered on its own. Data ending in a
 * NUL byte is refused with CipherError, and empty input gives empty output. The key text is cut or
 * zero-padded to 8 bytes. Short data is zero-padded to whole blocks, and trailing zeros are
 * dropped again on decryption. The helpers turn hex text into bytes and let single-block vectors
 * pass the NUL rule.
 */
#include "crypto/des.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Enciphers one block even when it ends in a zero byte: a marker byte after it
// gets past the refusal of NUL-ended data, and in ECB mode it lands in a block
// of its own without touching the first one.
QByteArray encryptBlock(const QByteArray &block, const QByteArray &key)
{
    return DesEncryptText(block + QByteArray(1, '\x01'), key).left(8);
}

// Decryption drops trailing zero bytes, so the expected plaintext is cut the same way. For
// example, 0000000000000001 keeps all 8 bytes, while 8000000000000000 shrinks to the single byte
// 80.
QByteArray withoutTrailingZeros(QByteArray bytes)
{
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return bytes;
}

} // namespace

TEST(Des, KnownAnswerVectors)
{
    struct Case
    {
        const char *key;
        const char *plain;
        const char *cipher;
    };
    const std::vector<Case> cases = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        // Variable plaintext, key with only parity bits set.
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
        {"0101010101010101", "2000000000000000", "2E8653104F3834EA"},
        {"0101010101010101", "1000000000000000", "4BD388FF6CD81D4F"},
        {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
        // Variable key, zero plaintext.
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
        {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
        {"2001010101010101", "0000000000000000", "7AD16FFB79C45926"},
        {"1001010101010101", "0000000000000000", "D3746294CA6A6CF3"},
        {"0101010101010102", "0000000000000000", "869EFD7F9F265A09"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.plain);
        // The enciphered block is compared as upper-case hex text, the form the vectors are
        // written in.
        EXPECT_EQ(encryptBlock(hex(c.plain), hex(c.key)).toHex().toUpper(), c.cipher);
        // Both sides are 8 bytes before the zeros are cut, so this is exact.
        EXPECT_EQ(DesDecryptText(hex(c.cipher), hex(c.key)), withoutTrailingZeros(hex(c.plain)));
    }
}

TEST(Des, EnciphersEachBlockOnItsOwn)
{
    const QByteArray key = hex("0123456789ABCDEF");
    // Twenty-four bytes of text give exactly three cipher blocks with no added padding block.
    EXPECT_EQ(DesEncryptText("Now is the time for all ", key).toHex().toUpper(),
              "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53");

    // No chaining: equal blocks give equal cipher blocks.
    const QByteArray twice = DesEncryptText("Now is tNow is t", key);
    EXPECT_EQ(twice.left(8), twice.mid(8));
}

TEST(Des, RefusesDataEndingInNul)
{
    for (const QByteArray &data :
         {QByteArray(1, '\0'), QByteArray("abc\0", 4), QByteArray("12345678\0", 9)}) {
        try {
            DesEncryptText(data, "key");
            ADD_FAILURE() << "accepted " << data.toHex().constData();
        } catch (const CipherError &error) {
            EXPECT_STREQ(error.what(), "Error: the last char is NULL char.");
        }
    }
}

TEST(Des, EmptyDataGivesEmptyResult)
{
    EXPECT_TRUE(DesEncryptText(QByteArray(), "key").isEmpty());
    EXPECT_TRUE(DesDecryptText(QByteArray(), "key").isEmpty());
}

TEST(Des, KeyTextIsCutOrZeroPaddedToEightBytes)
{
    const QByteArray data = "some text";
    for (const QByteArray &shortKey : {QByteArray(), QByteArray("a"), QByteArray("abcdefg")}) {
        // A short key acts as if padded with zero bytes: "a" works like "a" followed by seven
        // zeros, and the empty key like eight zeros.
        const QByteArray padded = shortKey + QByteArray(8 - shortKey.size(), '\0');
        EXPECT_EQ(DesEncryptText(data, shortKey), DesEncryptText(data, padded));
    }

    // Only the first 8 key bytes count: the 32 extra bytes change nothing, while changing the
    // eighth byte changes the output.
    const QByteArray longKey = "abcdefgh" + QByteArray(32, 'x');
    EXPECT_EQ(DesEncryptText(data, longKey), DesEncryptText(data, "abcdefgh"));
    EXPECT_NE(DesEncryptText(data, "abcdefgh"), DesEncryptText(data, "abcdefgX"));
}

TEST(Des, RoundTripPadsToWholeBlocks)
{
    struct Case
    {
        QByteArray data;
        int cipherSize;
    };
    // The cipher size is the data size rounded up to a multiple of 8, so 9 bytes give 16 and 40
    // give 40. Zeros inside the data survive the round trip. Since trailing zeros are stripped on
    // decryption, data that ended in NUL could not come back intact.
    const std::vector<Case> cases = {
        {"a", 8},
        {"1234567", 8},
        {"12345678", 8},
        {"123456789", 16},
        {QByteArray("a\0\0b\0c", 6), 8},
        {QByteArray("\0\0\0\0\0\0\0\0x", 9), 16},
        {QByteArray(40, '\xFF'), 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toHex().constData());
        const QByteArray cipher = DesEncryptText(c.data, "secret");
        EXPECT_EQ(cipher.size(), c.cipherSize);
        EXPECT_EQ(DesDecryptText(cipher, "secret"), c.data);
    }
}

TEST(Des, DecryptionIgnoresTrailingPartialBlock)
{
    const QByteArray cipher = DesEncryptText("password", "secret");
    // Only whole 8-byte blocks are deciphered: the three extra bytes are ignored, and a 7-byte
    // input has no full block and gives an empty result.
    EXPECT_EQ(DesDecryptText(cipher + "abc", "secret"), "password");
    EXPECT_TRUE(DesDecryptText("1234567", "secret").isEmpty());
}
