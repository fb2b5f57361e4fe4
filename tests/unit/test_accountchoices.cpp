/*
 * Tests GetUserList, which reads _Account into buyer (type 0) and seller (type 1) name and
 * password lists. It also picks each side's index from the remembered last-account parameters.
 * Each test opens a fresh store in a temporary folder in SetUp. addAccount then writes rows by
 * plain SQL, so names and passwords reach the table exactly as given, untrimmed and not
 * enciphered.
 */
#include "accounts/accountchoices.h"
#include "store/database.h"
#include "store/parameters.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <gtest/gtest.h>

namespace {

class AccountChoicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
    }

    void addAccount(int type, const QString &name, const QString &password)
    {
        db.exec(QStringLiteral("insert into _Account (ntype, UserName, Password) values (?, ?, ?)"),
                {type, name, password});
    }

    TestFolder folder;
    Database db;
};

// An empty side has index -1 and an empty name. Adding a single buyer makes only the buyer index
// 0, while the seller side stays at -1.
TEST_F(AccountChoicesTest, ASideWithoutAccountsSelectsNothing)
{
    const AccountChoices choices = GetUserList(db);
    EXPECT_TRUE(choices.buyerNames.isEmpty());
    EXPECT_TRUE(choices.sellerNames.isEmpty());
    EXPECT_EQ(choices.buyerIndex, -1);
    EXPECT_EQ(choices.sellerIndex, -1);
    EXPECT_TRUE(choices.buyerName().isEmpty());
    EXPECT_TRUE(choices.sellerName().isEmpty());

    addAccount(0, QStringLiteral("buyer"), QString());
    const AccountChoices buyerOnly = GetUserList(db);
    EXPECT_EQ(buyerOnly.buyerIndex, 0);
    EXPECT_EQ(buyerOnly.sellerIndex, -1);
}

// Accounts are split by type in store order, trimmed, with their passwords at
// the same positions; other types are left out.
TEST_F(AccountChoicesTest, SplitsBuyersAndSellersInStoreOrder)
{
    // Types 2 and -1 are neither buyer nor seller, and they must appear in neither list.
    addAccount(1, QStringLiteral(" seller-b "), QStringLiteral(" pb "));
    // The blank after the colon suffix is trimmed, but the suffix itself stays part of the name.
    addAccount(0, QStringLiteral("buyer-z:子账号 "), QStringLiteral("pz"));
    addAccount(2, QStringLiteral("other"), QStringLiteral("po"));
    addAccount(0, QStringLiteral(" buyer-a"), QStringLiteral("pa "));
    addAccount(1, QStringLiteral("seller-a"), QStringLiteral("ps"));
    addAccount(-1, QStringLiteral("negative"), QStringLiteral("pn"));

    const AccountChoices choices = GetUserList(db);
    EXPECT_EQ(choices.buyerNames,
              (QStringList{QStringLiteral("buyer-z:子账号"), QStringLiteral("buyer-a")}));
    EXPECT_EQ(choices.buyerPasswords, (QStringList{QStringLiteral("pz"), QStringLiteral("pa")}));
    EXPECT_EQ(choices.sellerNames,
              (QStringList{QStringLiteral("seller-b"), QStringLiteral("seller-a")}));
    EXPECT_EQ(choices.sellerPasswords, (QStringList{QStringLiteral("pb"), QStringLiteral("ps")}));
    // No remembered account is set, so each index falls back to the first entry.
    EXPECT_EQ(choices.buyerIndex, 0);
    EXPECT_EQ(choices.sellerIndex, 0);
}

// The remembered account of each side is selected, letter case ignored; an
// unknown one falls back to the first.
TEST_F(AccountChoicesTest, SelectsTheRememberedAccount)
{
    addAccount(0, QStringLiteral("Buyer-1"), QString());
    addAccount(0, QStringLiteral("Buyer-2:Member"), QString());
    addAccount(1, QStringLiteral("Seller-1"), QString());
    addAccount(1, QStringLiteral("Seller-2"), QString());

    struct Case
    {
        QString buyer;
        QString seller;
        int buyerIndex;
        int sellerIndex;
    };
    // The first case matches both parameters with case ignored, giving index 1 on each side. In
    // the second, the buyer lacks its ":Member" suffix, so nothing matches and the index falls
    // back to 0. The third leaves the buyer parameter empty.
    const QList<Case> cases = {
        {QStringLiteral("buyer-2:member"), QStringLiteral("SELLER-2"), 1, 1},
        {QStringLiteral("Buyer-2"), QStringLiteral("nobody"), 0, 0},
        {QString(), QStringLiteral("Seller-2"), 0, 1},
        // The seller list is searched for the seller parameter only.
        {QStringLiteral("Seller-2"), QStringLiteral("Buyer-2:Member"), 0, 0},
    };
    // Both parameters are rewritten in each round, so no case depends on the one before it.
    for (const Case &c : cases) {
        ASSERT_TRUE(SetParameter(db, ParameterKey::LastBuyerAccount, c.buyer));
        ASSERT_TRUE(SetParameter(db, ParameterKey::LastSellerAccount, c.seller));
        const AccountChoices choices = GetUserList(db);
        EXPECT_EQ(choices.buyerIndex, c.buyerIndex) << c.buyer.toStdString();
        EXPECT_EQ(choices.sellerIndex, c.sellerIndex) << c.seller.toStdString();
        // buyerName() and sellerName() must agree with the list entry at the chosen index.
        EXPECT_EQ(choices.buyerName(), choices.buyerNames.at(c.buyerIndex));
        EXPECT_EQ(choices.sellerName(), choices.sellerNames.at(c.sellerIndex));
    }
}

} // namespace
