/*
 * Tests AccountStore, which validates account edits and saves them to _Account, enciphering each
 * password together with its user name. It also lists, finds and removes accounts and maps
 * application keys to the A or B value of the settings. Each test opens a fresh store in SetUp.
 * add() saves through store.save as the dialog does, record() looks a row up by id in list(0), and
 * plainPassword() deciphers with a cipher built from the same settings as the store. Editing goes
 * through editFor, whose edit carries a password placeholder; saving that placeholder unchanged
 * keeps the stored password.
 */
#include "accounts/accountstore.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <gtest/gtest.h>

namespace {

using Field = AccountSaveOutcome::Field;

class AccountStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
    }

    // Adds an account through the store, as the dialog's OK does.
    qint64 add(int type, const QString &name, const QString &password = QStringLiteral("pw"))
    {
        AccountEdit edit;
        edit.ntype = type;
        edit.userName = name;
        edit.password = password;
        const AccountSaveOutcome outcome = store.save(edit);
        // This is EXPECT_TRUE rather than ASSERT_TRUE because gtest's fatal assertions need a void
        // function, and this one returns the new id.
        EXPECT_TRUE(outcome.saved) << outcome.message.toStdString();
        return outcome.uniqid;
    }

    // It searches list(0) because that listing holds buyers and sellers alike. A missing id fails
    // the test and yields a default-constructed record.
    AccountRecord record(qint64 uniqid)
    {
        for (const AccountRecord &r : store.list(0)) {
            if (r.uniqid == uniqid)
                return r;
        }
        ADD_FAILURE() << "no account " << uniqid;
        return {};
    }

    QString plainPassword(const AccountRecord &r) const
    {
        // Deciphering takes the user name alongside the stored text, just as encryptPassword takes
        // the name and the password.
        return cipher.decryptPassword(r.userName, r.storedPassword);
    }

    qint64 accountCount()
    {
        return db.scalar(QStringLiteral("select count(*) from _Account")).toLongLong();
    }

    TestFolder folder;
    Database db;
    AppSettings settings = AppSettings::defaults();
    // The store and the cipher are built from the same settings object declared above, so the test
    // deciphers exactly as the store enciphers.
    AccountStore store{db, settings};
    PasswordCipher cipher{settings.cipher};
};

// A new account stores the trimmed name and the password exactly as typed,
// enciphered; no plain password reaches the table.
TEST_F(AccountStoreTest, AddStoresTrimmedNameAndEncipheredPassword)
{
    const qint64 id =
        add(AccountRecord::Seller, QStringLiteral("  alice  "), QStringLiteral("  secret pw "));
    const AccountRecord saved = record(id);
    EXPECT_EQ(saved.userName, QStringLiteral("alice"));
    EXPECT_EQ(saved.ntype, AccountRecord::Seller);
    // The stored text differs from the typed password and equals its cipher under the trimmed
    // name, so the name used for enciphering is the trimmed one.
    EXPECT_NE(saved.storedPassword, QStringLiteral("  secret pw "));
    EXPECT_EQ(saved.storedPassword,
              cipher.encryptPassword(QStringLiteral("alice"), QStringLiteral("  secret pw ")));
    EXPECT_EQ(plainPassword(saved), QStringLiteral("  secret pw "));
    EXPECT_EQ(db.scalar(QStringLiteral("select UserName from _Account where uniqid=?"), {id}),
              QStringLiteral("alice"));
    // A new account without authorization gets empty values and key A.
    EXPECT_TRUE(saved.session.isEmpty());
    EXPECT_TRUE(saved.refreshToken.isEmpty());
    // The key here is the A key of the default settings.
    EXPECT_EQ(saved.appkey, QStringLiteral("59463185"));
}

// Modifying: the placeholder keeps the old password, also under a new name;
// anything else typed replaces it.
TEST_F(AccountStoreTest, ModifyKeepsOrReplacesThePassword)
{
    struct Case
    {
        const char *label;
        QString name;
        QString typed;
        QString expected;
    };
    // Each case starts from a freshly added "alice" whose password is " old pw ". The last case
    // shows the placeholder counts only when it matches exactly: one extra blank makes it a
    // literal new password.
    const QList<Case> cases = {
        {"placeholder kept", QStringLiteral("alice"), AccountStore::passwordPlaceholder(),
         QStringLiteral(" old pw ")},
        {"renamed, placeholder kept", QStringLiteral(" alice2 "),
         AccountStore::passwordPlaceholder(), QStringLiteral(" old pw ")},
        {"new password typed", QStringLiteral("alice"), QStringLiteral("new pw "),
         QStringLiteral("new pw ")},
        {"placeholder with a blank is a new password", QStringLiteral("alice"),
         AccountStore::passwordPlaceholder() + QLatin1Char(' '),
         AccountStore::passwordPlaceholder() + QLatin1Char(' ')},
    };
    // Each round adds "alice" again, which works only because the remove at the end of the loop
    // frees the name.
    for (const Case &c : cases) {
        const qint64 id =
            add(AccountRecord::Buyer, QStringLiteral("alice"), QStringLiteral(" old pw "));
        AccountEdit edit = store.editFor(record(id));
        EXPECT_EQ(edit.password, AccountStore::passwordPlaceholder()) << c.label;
        edit.userName = c.name;
        edit.password = c.typed;
        const AccountSaveOutcome outcome = store.save(edit);
        ASSERT_TRUE(outcome.saved) << c.label << ": " << outcome.message.toStdString();
        // Saving a modified account keeps its uniqid instead of making a new row, and the count of
        // one confirms that nothing was added.
        EXPECT_EQ(outcome.uniqid, id) << c.label;

        const AccountRecord saved = record(id);
        EXPECT_EQ(saved.userName, c.name.trimmed()) << c.label;
        EXPECT_EQ(plainPassword(saved), c.expected) << c.label;
        EXPECT_EQ(accountCount(), 1) << c.label;
        store.remove({id});
    }
}

// The placeholder means "unchanged" only while modifying: a new account
// typed with it gets it as its password.
TEST_F(AccountStoreTest, PlaceholderIsAnOrdinaryPasswordWhenAdding)
{
    // No editFor was involved, so the placeholder here is just typed text and is stored as the
    // password.
    const qint64 id =
        add(AccountRecord::Buyer, QStringLiteral("bob"), AccountStore::passwordPlaceholder());
    EXPECT_EQ(plainPassword(record(id)), AccountStore::passwordPlaceholder());
}

TEST_F(AccountStoreTest, EmptyNameOrPasswordIsRefused)
{
    struct Case
    {
        QString name;
        QString password;
        QString message;
        Field focus;
    };
    // An empty or blank name is reported before the password, even when both are missing. The
    // focus field tells the dialog where to point the user.
    const QList<Case> cases = {
        {QString(), QStringLiteral("pw"), QStringLiteral("请输入淘宝会员名."), Field::UserName},
        {QStringLiteral(" \t "), QStringLiteral("pw"), QStringLiteral("请输入淘宝会员名."),
         Field::UserName},
        {QString(), QString(), QStringLiteral("请输入淘宝会员名."), Field::UserName},
        {QStringLiteral("carol"), QString(), QStringLiteral("请输入密码."), Field::Password},
    };
    for (const Case &c : cases) {
        AccountEdit edit;
        edit.userName = c.name;
        edit.password = c.password;
        const AccountSaveOutcome outcome = store.save(edit);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.focus, c.focus);
        // The error flag stays false because these are input refusals. They differ from the
        // enciphering failure tested further down, which sets error.
        EXPECT_FALSE(outcome.error);
    }
    EXPECT_EQ(accountCount(), 0);

    // A password of blanks is a password.
    add(AccountRecord::Buyer, QStringLiteral("carol"), QStringLiteral("  "));
    EXPECT_EQ(accountCount(), 1);
}

// One name may be a buyer and a seller, but not twice the same; the check
// compares the trimmed name.
TEST_F(AccountStoreTest, NameIsUniquePerType)
{
    add(AccountRecord::Buyer, QStringLiteral("dave"));
    add(AccountRecord::Seller, QStringLiteral("dave"));

    AccountEdit again;
    again.ntype = AccountRecord::Buyer;
    // The blanks are trimmed before the clash check, so this collides with the buyer "dave" but
    // not with the seller of the same name.
    again.userName = QStringLiteral("  dave ");
    again.password = QStringLiteral("pw");
    const AccountSaveOutcome outcome = store.save(again);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.message, QStringLiteral("淘宝会员名:\"dave\" 已存在,请重新输入."));
    EXPECT_EQ(outcome.focus, Field::UserName);
    EXPECT_TRUE(outcome.selectFieldText);
    EXPECT_EQ(accountCount(), 2);
}

// The uniqueness test and the look-up compare member names with letter case
// and trailing blanks aside, also against rows whose stored name has blanks.
TEST_F(AccountStoreTest, NamesCompareIgnoringCaseAndTrailingBlanks)
{
    add(AccountRecord::Buyer, QStringLiteral("alice"));
    // The row is inserted directly so the stored seller name keeps its trailing blanks, which
    // add() would have trimmed.
    db.exec(QStringLiteral("insert into _Account (ntype, UserName, Password) values (1, 'Bob  ', "
                           "'x')"));
    // Each case is checked through both find() and save(), so the two must agree on which names
    // are taken. "ali ce" shows that inner blanks still make a different name.
    const struct
    {
        int ntype;
        const char *name;
        bool taken; // by an account of that use
    } cases[] = {
        {AccountRecord::Buyer, "alice", true},   {AccountRecord::Buyer, "ALICE", true},
        {AccountRecord::Buyer, "Alice  ", true}, {AccountRecord::Seller, "ALICE", false},
        {AccountRecord::Seller, "bob", true},    {AccountRecord::Seller, "BOB ", true},
        {AccountRecord::Buyer, "bob", false},    {AccountRecord::Buyer, "alice2", false},
        {AccountRecord::Buyer, "ali ce", false},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(store.find(c.ntype, name).has_value(), c.taken) << c.name;

        AccountEdit edit;
        edit.ntype = c.ntype;
        edit.userName = name;
        edit.password = QStringLiteral("pw");
        const qint64 before = accountCount();
        const AccountSaveOutcome outcome = store.save(edit);
        EXPECT_EQ(outcome.saved, !c.taken) << c.name;
        if (c.taken) {
            // The message quotes the trimmed typed name, not the spelling stored in the table.
            EXPECT_EQ(outcome.message, QStringLiteral("淘宝会员名:\"") + name.trimmed() +
                                           QStringLiteral("\" 已存在,请重新输入."));
            // A refused save writes nothing, so the row count stays where it was.
            EXPECT_EQ(accountCount(), before);
        } else {
            // Saved: take it out again so the next case sees the same table.
            store.remove({outcome.uniqid});
        }
    }
}

TEST_F(AccountStoreTest, RenameOntoAnotherAccountIsRefused)
{
    add(AccountRecord::Seller, QStringLiteral("erin"));
    add(AccountRecord::Buyer, QStringLiteral("frank"));
    const qint64 frankSeller = add(AccountRecord::Seller, QStringLiteral("frank"));

    // editFor keeps the uniqid, so save treats this as a modification of frank's seller row rather
    // than a new account.
    AccountEdit edit = store.editFor(record(frankSeller));
    edit.userName = QStringLiteral("erin");
    const AccountSaveOutcome refused = store.save(edit);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.message, QStringLiteral("淘宝会员名:\"erin\" 已存在,请重新输入."));
    EXPECT_EQ(record(frankSeller).userName, QStringLiteral("frank"));

    // Keeping its own name counts only the others; the buyer "frank" is of
    // another type.
    edit.userName = QStringLiteral("frank");
    edit.remark = QStringLiteral("shop");
    EXPECT_TRUE(store.save(edit).saved);
    EXPECT_EQ(record(frankSeller).remark, QStringLiteral("shop"));

    // Changing the type onto the other use's name is a clash too.
    edit.ntype = AccountRecord::Buyer;
    // With ntype Buyer, the name frank now clashes with the buyer added above, although the row
    // being edited is the seller.
    EXPECT_FALSE(store.save(edit).saved);
}

TEST_F(AccountStoreTest, ListByInterfaceType)
{
    const qint64 s1 = add(AccountRecord::Seller, QStringLiteral("s1"));
    const qint64 b1 = add(AccountRecord::Buyer, QStringLiteral("b1"));
    const qint64 s2 = add(AccountRecord::Seller, QStringLiteral("s2"));
    const qint64 b2 = add(AccountRecord::Buyer, QStringLiteral("b2"));
    // A row written by hand with blanks around its name and no key.
    db.exec(QStringLiteral("insert into _Account (ntype, UserName, Password, session,"
                           " refresh_token, remark) values (1, ' s3 ', 'x', 'S', 'T', 'r')"));

    auto ids = [](const QList<AccountRecord> &records) {
        QList<qint64> result;
        for (const AccountRecord &r : records)
            result.append(r.uniqid);
        return result;
    };
    const QList<AccountRecord> web = store.list(0);
    // Here list(0) gives the buyers first and then the sellers, each in the order added, with the
    // hand-written row last. list(1) keeps only the sellers.
    EXPECT_EQ(ids(web), (QList<qint64>{b1, b2, s1, s2, db.lastInsertId()}));
    EXPECT_EQ(ids(store.list(1)), (QList<qint64>{s1, s2, db.lastInsertId()}));

    const AccountRecord &s3 = web.last();
    // Listing trims the stored name but leaves the empty appkey empty. The A-key value appears
    // only once the row is saved, as AppkeyOtherThanBIsA shows.
    EXPECT_EQ(s3.userName, QStringLiteral("s3"));
    EXPECT_EQ(s3.storedPassword, QStringLiteral("x"));
    EXPECT_EQ(s3.session, QStringLiteral("S"));
    EXPECT_EQ(s3.refreshToken, QStringLiteral("T"));
    EXPECT_EQ(s3.appkey, QString());
    EXPECT_EQ(s3.remark, QStringLiteral("r"));
    EXPECT_EQ(s3.useText(), QStringLiteral("[卖]-用于卖给消费者的淘宝帐号"));
    EXPECT_EQ(web.first().useText(), QStringLiteral("[买]-用于向商家购买商品的淘宝帐号"));
    // Session and token alone leave this record unauthorized. In AppkeyOtherThanBIsA, rows count
    // as authorized once they are saved with a key and both values.
    EXPECT_FALSE(s3.isAuthorized());
}

// Only the B key opens as B; every other key, the empty one included, opens
// as A and is saved as the A key. Session and token are stored trimmed.
TEST_F(AccountStoreTest, AppkeyOtherThanBIsA)
{
    struct Case
    {
        QString stored;
        bool showsB;
        QString saved;
    };
    // Rows are inserted raw with a password enciphered under "shop". Saving with the placeholder
    // from editFor must keep that password, which the plain "pw" checked afterwards proves.
    const QList<Case> cases = {
        {QString(), false, QStringLiteral("59463185")},
        {QStringLiteral("12345"), false, QStringLiteral("59463185")},
        {QStringLiteral("59463185"), false, QStringLiteral("59463185")},
        {QStringLiteral("73941602"), true, QStringLiteral("73941602")},
    };
    for (const Case &c : cases) {
        db.exec(QStringLiteral("insert into _Account (ntype, UserName, Password, appkey)"
                               " values (1, 'shop', ?, ?)"),
                {cipher.encryptPassword(QStringLiteral("shop"), QStringLiteral("pw")), c.stored});
        const qint64 id = db.lastInsertId();
        AccountEdit edit = store.editFor(record(id));
        EXPECT_EQ(edit.appkeyB, c.showsB) << c.stored.toStdString();
        // The blanks and the tab around session and token exercise the trimming that happens on
        // save.
        edit.session = QStringLiteral("  session-key ");
        edit.refreshToken = QStringLiteral(" token\t");
        ASSERT_TRUE(store.save(edit).saved);
        const AccountRecord saved = record(id);
        EXPECT_EQ(saved.appkey, c.saved) << c.stored.toStdString();
        EXPECT_EQ(saved.session, QStringLiteral("session-key"));
        EXPECT_EQ(saved.refreshToken, QStringLiteral("token"));
        EXPECT_TRUE(saved.isAuthorized());
        EXPECT_EQ(plainPassword(saved), QStringLiteral("pw"));
        // The row is removed so the next case's "shop" seller does not clash with it.
        store.remove({id});
    }
}

// The key values come from the [top] settings.
TEST_F(AccountStoreTest, AppkeyValuesFollowTheSettings)
{
    // This store has settings of its own, so the B test compares against those keys and the
    // default B value no longer counts as B.
    AppSettings own = AppSettings::defaults();
    own.top.appkeyA = QStringLiteral("111");
    own.top.appkeyB = QStringLiteral("222");
    AccountStore ownStore(db, own);
    EXPECT_EQ(ownStore.appkeyValue(false), QStringLiteral("111"));
    EXPECT_EQ(ownStore.appkeyValue(true), QStringLiteral("222"));
    EXPECT_TRUE(ownStore.isAppkeyB(QStringLiteral("222")));
    EXPECT_FALSE(ownStore.isAppkeyB(QStringLiteral("73941602")));
}

// A name with "'" is stored, checked for uniqueness, found and modified
// like any other.
TEST_F(AccountStoreTest, NameWithQuote)
{
    // The name, the password and the remark all carry quotes, and the remark reads like an SQL
    // statement. The count of one and the stored texts show that the table survived and every
    // value was kept verbatim.
    const QString name = QStringLiteral("O'Brien's shop");
    const qint64 id = add(AccountRecord::Seller, name, QStringLiteral("it's"));
    EXPECT_EQ(record(id).userName, name);
    EXPECT_EQ(plainPassword(record(id)), QStringLiteral("it's"));

    AccountEdit again;
    again.ntype = AccountRecord::Seller;
    again.userName = name;
    again.password = QStringLiteral("pw");
    EXPECT_EQ(store.save(again).message,
              QStringLiteral("淘宝会员名:\"O'Brien's shop\" 已存在,请重新输入."));

    const std::optional<AccountRecord> found = store.find(AccountRecord::Seller, name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->uniqid, id);

    AccountEdit edit = store.editFor(*found);
    edit.remark = QStringLiteral("'; drop table _Account; --");
    ASSERT_TRUE(store.save(edit).saved);
    EXPECT_EQ(record(id).remark, QStringLiteral("'; drop table _Account; --"));
    EXPECT_EQ(accountCount(), 1);
}

TEST_F(AccountStoreTest, FindByTypeAndTrimmedName)
{
    const qint64 buyer = add(AccountRecord::Buyer, QStringLiteral("gina"));
    const qint64 seller = add(AccountRecord::Seller, QStringLiteral("gina"));
    // find trims the name it is given and keeps buyer and seller rows of the same name apart.
    EXPECT_EQ(store.find(AccountRecord::Buyer, QStringLiteral(" gina "))->uniqid, buyer);
    EXPECT_EQ(store.find(AccountRecord::Seller, QStringLiteral("gina"))->uniqid, seller);
    EXPECT_FALSE(store.find(AccountRecord::Buyer, QStringLiteral("nobody")));
}

TEST_F(AccountStoreTest, RemoveDeletesOnlyTheGivenAccounts)
{
    const qint64 a = add(AccountRecord::Buyer, QStringLiteral("a"));
    const qint64 b = add(AccountRecord::Buyer, QStringLiteral("b"));
    const qint64 c = add(AccountRecord::Seller, QStringLiteral("c"));
    const qint64 d = add(AccountRecord::Seller, QStringLiteral("d"));

    // An empty id list removes nothing.
    store.remove({});
    EXPECT_EQ(accountCount(), 4);
    store.remove({a, c, d});
    const QList<AccountRecord> left = store.list(0);
    ASSERT_EQ(left.size(), 1);
    // Only the ids passed in are deleted, across both types; b, which was not named, remains.
    EXPECT_EQ(left.first().uniqid, b);
}

// A password that cannot be enciphered is refused as an error.
TEST_F(AccountStoreTest, PasswordEndingInNulIsRefused)
{
    AccountEdit edit;
    edit.userName = QStringLiteral("hank");
    // A trailing NUL cannot be enciphered. Unlike the validation refusals, this sets error and
    // comes with a non-empty message.
    edit.password = QStringLiteral("pw") + QChar(0);
    const AccountSaveOutcome outcome = store.save(edit);
    EXPECT_FALSE(outcome.saved);
    EXPECT_TRUE(outcome.error);
    EXPECT_EQ(outcome.focus, Field::Password);
    EXPECT_FALSE(outcome.message.isEmpty());
    EXPECT_EQ(accountCount(), 0);
}

// A typed password with a character GBK lacks is refused before anything is
// written, when adding and when modifying.
TEST_F(AccountStoreTest, PasswordBeyondGbkIsRefused)
{
    const qint64 id = add(AccountRecord::Seller, QStringLiteral("ivy"), QStringLiteral("old"));
    const QString storedBefore = record(id).storedPassword;
    // U+1F600 lies outside GBK. The loop covers both adding (uniqid 0) and modifying the existing
    // row. keptStoredPassword is set, so the final check would catch a save that overwrote the
    // stored text.
    const QString emoji = QStringLiteral("pw\U0001F600");
    for (const qint64 uniqid : {qint64(0), id}) {
        AccountEdit edit;
        edit.uniqid = uniqid;
        edit.ntype = AccountRecord::Seller;
        edit.userName = uniqid ? QStringLiteral("ivy") : QStringLiteral("jack");
        edit.password = emoji;
        edit.keptStoredPassword = storedBefore;
        const AccountSaveOutcome outcome = store.save(edit);
        EXPECT_FALSE(outcome.saved) << uniqid;
        EXPECT_FALSE(outcome.error) << uniqid;
        EXPECT_EQ(outcome.message, AccountStore::passwordCharactersMessage()) << uniqid;
        EXPECT_EQ(outcome.focus, Field::Password) << uniqid;
        EXPECT_TRUE(outcome.selectFieldText) << uniqid;
    }
    EXPECT_EQ(accountCount(), 1);
    EXPECT_EQ(record(id).storedPassword, storedBefore);
}

TEST_F(AccountStoreTest, StoreFailureIsThrown)
{
    // With the table dropped, every query on it fails, and both save and list must throw
    // StoreError instead of returning an outcome.
    db.exec(QStringLiteral("drop table _Account"));
    AccountEdit edit;
    edit.userName = QStringLiteral("ivy");
    edit.password = QStringLiteral("pw");
    EXPECT_THROW(store.save(edit), StoreError);
    EXPECT_THROW(store.list(0), StoreError);
}

// The first expectation shows the default oauth host. Replacing the host setting keeps the
// authorize path and the token query with the given client id, and the path is joined with a
// single slash.
TEST(AccountStore, OauthUrl)
{
    AppSettings settings = AppSettings::defaults();
    EXPECT_EQ(AccountStore::oauthUrl(settings, QStringLiteral("73941602")),
              QUrl(QStringLiteral(
                  "https://oauth.taobao.com/authorize?response_type=token&client_id=73941602")));
    settings.web.oauthHost = QStringLiteral("http://127.0.0.1:8123");
    EXPECT_EQ(
        AccountStore::oauthUrl(settings, QStringLiteral("59463185")).toString(),
        QStringLiteral("http://127.0.0.1:8123/authorize?response_type=token&client_id=59463185"));
}

} // namespace
