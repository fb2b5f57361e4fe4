/*
 * Checks parameter reads and writes against a freshly opened store database. It covers string
 * reads and writes by key, trimming of written values, and a single row per key however often it
 * is written. It also covers integer reads that fall back to a caller-supplied default.
 */
#include "store/database.h"
#include "store/parameters.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <gtest/gtest.h>

namespace {

class ParametersTest : public ::testing::Test
{
protected:
    // Each test opens its own store file in the test folder with the default password, and a
    // failed open stops the test before it touches db.
    void SetUp() override
    {
        ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
    }
    TestFolder folder;
    Database db;
};

TEST_F(ParametersTest, ReadWriteAndMissingKeys)
{
    EXPECT_EQ(GetParameter(db, ParameterKey::BoughtDaysBack), QStringLiteral("7"));
    EXPECT_TRUE(SetParameter(db, ParameterKey::LastBuyerAccount, QStringLiteral("  O'Brien:店  ")));
    // The blanks around the value are trimmed, while the quote, colon and Chinese character inside
    // it pass through unchanged.
    EXPECT_EQ(GetParameter(db, ParameterKey::LastBuyerAccount), QStringLiteral("O'Brien:店"));

    // A key whose row is missing gets one row, which later writes update.
    for (const char *value : {"x", "y"})
        EXPECT_TRUE(SetParameter(db, 77, QString::fromLatin1(value)));
    EXPECT_EQ(GetParameter(db, 77), QStringLiteral("y"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from _parameter where NM=77")).toInt(), 1);
}

TEST_F(ParametersTest, IntegerReadFallsBack)
{
    SetParameter(db, ParameterKey::SoldDaysBack, QStringLiteral(" 12 "));
    SetParameter(db, ParameterKey::AssociationMode, QStringLiteral("abc"));
    // " 12 " still parses to 12 despite its blanks, whereas "abc" and the never-written key 99
    // both yield the supplied default.
    EXPECT_EQ(GetIntParameter(db, ParameterKey::SoldDaysBack, 7), 12);
    EXPECT_EQ(GetIntParameter(db, ParameterKey::AssociationMode, 0), 0);
    EXPECT_EQ(GetIntParameter(db, 99, 7), 7);
}

} // namespace
