/*
 * Checks the keys ListSort builds for list cells and the row comparison built on them. A short
 * plain number becomes a ten-digit zero-padded key rounded half to even, and any other cell
 * becomes a text key with its ASCII letters upper-cased, kept as GBK bytes so Chinese text sorts
 * in GBK order. CompareListRows orders two cells by these keys, ascending or descending.
 */
#include "orders/listsort.h"
#include "text/gbk.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

// Keeps only the sign of a comparison, so the tests don't depend on how large CompareListRows'
// result is.
int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

TEST(ListSort, KeysOfNumbersAndTexts)
{
    // Worked rounding: 9.60 rounds up and 10.40 down, so both give the key of 10, while 21.50 goes
    // to 22. Ten characters, a sign, an exponent or a leading point each make the cell a text,
    // which is upper-cased but not padded.
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("0"), "0000000000"},
        {QStringLiteral("20.50"), "0000000020"}, // halves go to the even neighbour
        {QStringLiteral("21.50"), "0000000022"},
        {QStringLiteral("9.60"), "0000000010"},
        {QStringLiteral("10.40"), "0000000010"},
        {QStringLiteral("123456789"), "0123456789"},
        {QStringLiteral("1234567890"), "1234567890"}, // ten characters: a text
        {QStringLiteral("12345678.9"), "12345678.9"},
        {QStringLiteral("-5"), "-5"},
        {QStringLiteral("1e3"), "1E3"},
        {QStringLiteral(".5"), ".5"},
        {QStringLiteral("abc-xyz_09"), "ABC-XYZ_09"},
        {QString(), QByteArray()},
        {QStringLiteral("2024-05-01 10:00:00"), "2024-05-01 10:00:00"},
    };
    for (const auto &[cell, key] : cases)
        EXPECT_EQ(ListSort::sortKey(cell), key) << cell.toStdString();
}

// The trail byte of a GBK character may fall in a-z; folding it would make
// two different characters equal.
TEST(ListSort, ChineseTrailBytesAreNotFolded)
{
    // The two decoded characters differ only in their trail byte, a lower-case letter in one and
    // the same letter upper-case in the other.
    const QString lower = Gbk::decode(QByteArray("\x81\x61"));
    const QString upper = Gbk::decode(QByteArray("\x81\x41"));
    ASSERT_EQ(lower.size(), 1);
    ASSERT_NE(lower, upper);
    EXPECT_EQ(ListSort::sortKey(lower), QByteArray("\x81\x61"));
    EXPECT_NE(ListSort::CompareListRows(lower, upper, true), 0);
    // Only the ASCII letter after the Chinese character is upper-cased; the character's own bytes
    // are left as they are.
    EXPECT_EQ(ListSort::sortKey(lower + QStringLiteral("a")), QByteArray("\x81\x61"
                                                                         "A"));
}

TEST(ListSort, CompareInBothDirections)
{
    struct Case
    {
        QString a;
        QString b;
        int ascending; // sign of the ascending result
    };
    // Keys explain the order: "9.60" and "10.40" both round to 10 and compare equal, "2.5" rounds
    // to the even 2, padded digits come before letters, an empty cell comes first, and a Chinese
    // character comes after a Latin letter.
    const QList<Case> cases = {
        {QStringLiteral("abc"), QStringLiteral("ABC"), 0},
        {QStringLiteral("a"), QStringLiteral("ab"), -1},
        {QStringLiteral("Ab"), QStringLiteral("aC"), -1},
        {QStringLiteral("100.00"), QStringLiteral("20.50"), 1},
        {QStringLiteral("9.60"), QStringLiteral("10.40"), 0},
        {QStringLiteral("2.5"), QStringLiteral("2"), 0},
        {QStringLiteral("99"), QStringLiteral("A"), -1},
        {QString(), QStringLiteral("0"), -1},
        {QStringLiteral("阿"), QStringLiteral("吧"), -1}, // pinyin order of GBK
        {QStringLiteral("车"), QStringLiteral("吧"), 1},
        {QStringLiteral("z"), QStringLiteral("阿"), -1},
        {QStringLiteral("2024-05-01 09:00:00"), QStringLiteral("2024-05-01 10:00:00"), -1},
        {QStringLiteral("2024-12-31 23:59:59"), QStringLiteral("2025-01-01 00:00:00"), -1},
    };
    // Each pair is checked ascending, descending and with its sides swapped, so the descending
    // direction and the symmetry of the comparison are both pinned.
    for (const Case &c : cases) {
        EXPECT_EQ(sign(ListSort::CompareListRows(c.a, c.b, true)), c.ascending)
            << c.a.toStdString() << " vs " << c.b.toStdString();
        EXPECT_EQ(sign(ListSort::CompareListRows(c.a, c.b, false)), -c.ascending)
            << c.a.toStdString() << " vs " << c.b.toStdString();
        EXPECT_EQ(sign(ListSort::CompareListRows(c.b, c.a, true)), -c.ascending)
            << c.b.toStdString() << " vs " << c.a.toStdString();
    }
}

} // namespace
