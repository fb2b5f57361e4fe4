#include "text/texthelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(QuotedSQL, DoublesSingleQuotesOnly)
{
    EXPECT_EQ(QuotedSQL(q("O'Brien")), q("O''Brien"));
    EXPECT_EQ(QuotedSQL(q("''")), q("''''"));
    EXPECT_EQ(QuotedSQL(q("50%_off \"x\"")), q("50%_off \"x\""));
}

TEST(TextBetween, Cases)
{
    struct Case
    {
        const char *source, *start, *end, *expected;
    };
    const Case cases[] = {
        {"<a>x</a><a>y</a>", "<a>", "</a>", "x"},
        {"abc", "", "c", "ab"},
        {"abc", "b", "", "c"},
        {"abc", "z", "c", ""},
        {"abc", "a", "z", ""},
        {"abc", "", "", "abc"},
        // The end marker only before the start marker gives nothing, not the rest.
        {"</b>x<b>rest", "<b>", "</b>", ""},
        // Only the first start marker counts.
        {"[a[b]", "[", "]", "a[b"},
        // Case counts.
        {"<A>x</A>", "<a>", "</a>", ""},
        {"运单号:123456;", "运单号:", ";", "123456"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TextBetween(q(c.source), q(c.start), q(c.end)), q(c.expected))
            << c.source << " | " << c.start << " | " << c.end;
    }
}

TEST(SplitText, LimitsAndSeparators)
{
    struct Case
    {
        const char *text, *separator;
        int limit;
        QStringList expected;
    };
    const Case cases[] = {
        {"a,b,c", ",", 1, {q("a"), q("b,c")}},
        {"a,b,c", ",", 0, {q("a"), q("b"), q("c")}},
        {"a,b,c", ",", -1, {q("a"), q("b"), q("c")}},
        {"a,", ",", 0, {q("a"), q("")}},
        {"abc", "", 0, {q("abc")}},
        {"", ",", 0, {q("")}},
        {"a<br>b<br>c", "<br>", 5, {q("a"), q("b"), q("c")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitText(q(c.text), q(c.separator), c.limit), c.expected) << c.text;
}

TEST(IsDecimalText, Cases)
{
    const std::pair<const char *, bool> cases[] = {
        {"12.50", true}, {"0", true},   {"1000", true},   {"100.00", true}, {"0.50", true},
        {".5", false},   {"5.", false}, {"1.2.3", false}, {"-1", false},    {"1e3", false},
        {"", false},     {" 1", false}, {"１２", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(IsDecimalText(q(text)), expected) << text;
}

TEST(SQLDateTimeText, Cases)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "null"},
        {"2013-05-20 08:09:10", "'2013-05-20 08:09:10'"},
        {"2013-05-20", "'2013-05-20 00:00:00'"},
        {"2013-5-2 8:09:10.250", "'2013-05-02 08:09:10'"},
        {"2013-05-20 08:09", "'2013-05-20 08:09:00'"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(SQLDateTimeText(q(text)), q(expected)) << text;
}

TEST(SQLDateTimeText, BadTextCannotChangeTheStatement)
{
    // A text that is no date is carried quoted into a call that fails the
    // statement; its quote cannot end the literal.
    EXPECT_EQ(SQLDateTimeText(q("x'); drop table a;--")),
              q("invalid_datetime('x''); drop table a;--')"));
    EXPECT_EQ(SQLDateTimeText(q("2013-02-30")), q("invalid_datetime('2013-02-30')"));
    QString message;
    EXPECT_FALSE(ParseStoreDateTime(q("昨天"), &message).isValid());
    EXPECT_EQ(message, q("'昨天' is not a valid date and time"));
}

TEST(DateTimeToText, TwentyFourHourClock)
{
    EXPECT_EQ(DateTimeToText(QDateTime(QDate(2013, 5, 2), QTime(20, 9, 1))),
              q("2013-05-02 20:09:01"));
}

// The lists' amounts are written without QString::number where that gives
// the same text: every value written fast must read exactly as Qt writes it,
// and the values where the two roundings part are left to Qt.
TEST(AmountChars, WritesWhatQtWritesOrLeavesItToQt)
{
    const struct
    {
        double value;
        bool fast;
    } cases[] = {
        {9.9, true},
        {12.34, true},
        {2.675, true},
        {1.005, true},
        {99.995, true},
        {-3.5, true},
        {-1.5e-7, true},
        {123456.78, true},
        {0.125, false},
        {-0.125, false},
        {79516.625, false},
        {0.375, false},
        {0.0, false},
        {-0.0, false},
        {1e300, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
    };
    for (const auto &c : cases) {
        char buffer[AmountCharsSize];
        const int length = AmountChars(c.value, buffer);
        EXPECT_EQ(length >= 0, c.fast) << c.value;
        if (length >= 0) {
            EXPECT_EQ(QLatin1String(buffer, length), QString::number(c.value, 'f', 2)) << c.value;
        }
    }

    // Prices in cents and in thousandths, as stores and imports hold them.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        const double value = double(random() % 100000000) / (i % 2 ? 100.0 : 1000.0);
        char buffer[AmountCharsSize];
        const int length = AmountChars(value, buffer);
        if (length >= 0) {
            ASSERT_EQ(QLatin1String(buffer, length), QString::number(value, 'f', 2)) << value;
        }
    }
}

} // namespace
