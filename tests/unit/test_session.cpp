// The seams every long operation stands on: waits that serve events (and
// refuse to inside a store transaction), the transaction guard, and the
// debug log's masking of secrets.

#include "session/debuglog.h"
#include "session/eventwait.h"
#include "session/sessionstate.h"
#include "store/storeerror.h"
#include "store/transaction.h"
#include "testcontext.h"

#include <QTimer>

#include "coreapplicationsuite.h"

#include <gtest/gtest.h>

namespace {

// Timers and event serving need a core application, so one is started for the whole suite. Each
// test gets its own TestContext store, and a receiver that owns its timers.
class SessionSeamsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoreApplicationSuite::start(); }
    static void TearDownTestSuite() { CoreApplicationSuite::end(); }

    int rows()
    {
        return context.db.scalar(QStringLiteral("select count(*) from _Account")).toInt();
    }
    // ntype is the only value given; rows() counts these rows to see what a transaction kept.
    void addRow() { context.db.exec(QStringLiteral("insert into _Account(ntype) values (0)")); }

    TestContext context;
    QObject receiver;
};

TEST_F(SessionSeamsTest, WaitEndsWhenDoneCancelledOrTimedOut)
{
    // Each case arms exactly one way to end: done set at 5 ms, cancel set at 5 ms, or neither with
    // a 20 ms timeout.
    const struct
    {
        const char *name;
        int doneAfterMs;   // -1: never
        int cancelAfterMs; // -1: never
        int timeoutMs;
        EventWait::Result expected;
    } cases[] = {
        {"done", 5, -1, 10000, EventWait::Result::Done},
        {"cancelled", -1, 5, 10000, EventWait::Result::Cancelled},
        {"timed out", -1, -1, 20, EventWait::Result::TimedOut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        bool cancel = false;
        if (c.doneAfterMs >= 0)
            QTimer::singleShot(c.doneAfterMs, &receiver, [&done] { done = true; });
        if (c.cancelAfterMs >= 0)
            QTimer::singleShot(c.cancelAfterMs, &receiver, [&cancel] { cancel = true; });
        EventWait wait(c.timeoutMs, &cancel);
        EXPECT_EQ(wait.until([&done] { return done; }), c.expected);
    }
}

// A click served inside a transaction would land in it: no event is served
// while one is open, and the events wait for its end.
TEST_F(SessionSeamsTest, NoEventsAreServedInsideATransaction)
{
    bool served = false;
    // A zero-delay timer queues an event that servePending would run.
    QTimer::singleShot(0, &receiver, [&served] { served = true; });
    {
        Transaction transaction(context.db);
        EXPECT_TRUE(Transaction::anyOpen());
        EventWait::Result result = EventWait::Result::Done;
        // In debug builds servePending fails with this message; in release builds it returns
        // Refused and the queued timer stays unserved, which the NDEBUG block checks.
        EXPECT_DEBUG_DEATH(result = EventWait::servePending(), "transaction is open");
#ifdef NDEBUG
        EXPECT_EQ(result, EventWait::Result::Refused);
        EXPECT_EQ(EventWait::pause(5), EventWait::Result::Refused);
        EXPECT_FALSE(served);
#endif
        transaction.commit();
    }
    EXPECT_FALSE(Transaction::anyOpen());
    // Once the transaction has committed, the queued timer is finally served.
    EXPECT_EQ(EventWait::servePending(), EventWait::Result::Done);
    EXPECT_TRUE(served);
}

TEST_F(SessionSeamsTest, TransactionKeepsWhatItIsToldTo)
{
    {
        Transaction transaction(context.db);
        addRow();
        // Not committed: rolled back when the guard goes.
    }
    EXPECT_EQ(rows(), 0);
    {
        Transaction transaction(context.db);
        addRow();
        transaction.commit();
        // begin reopens the same guard after commit, starting a second transaction.
        transaction.begin();
        addRow();
        try {
            context.db.exec(QStringLiteral("insert into no_such_table values (1)"));
        } catch (const StoreError &) {
            // keepWhatSucceeded keeps the row added before the failed statement and closes the
            // transaction, leaving two rows, one from each transaction.
            EXPECT_TRUE(transaction.keepWhatSucceeded());
        }
        EXPECT_FALSE(transaction.isOpen());
    }
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(context.db.inTransaction());
}

// The owner value of a sub-account's orders is its shop's name.
TEST(ShopName, IsTheTrimmedPartBeforeTheFirstColon)
{
    // "a:b:c" gives "a" and ":member" an empty name: only the text before the first colon counts,
    // with trailing spaces trimmed.
    const std::pair<const char *, const char *> cases[] = {
        {"shop:member", "shop"}, {"shop :member", "shop"}, {"shop", "shop"},
        {"a:b:c", "a"},          {":member", ""},          {"", ""},
    };
    for (const auto &[account, shop] : cases)
        EXPECT_EQ(shopNameOf(QString::fromUtf8(account)), QString::fromUtf8(shop)) << account;
}

TEST(DebugLog, RegisteredSecretsAreMaskedInEveryLine)
{
    DebugLog log;
    QStringList appended;
    QObject receiver;
    QObject::connect(&log, &DebugLog::appended, &receiver,
                     [&appended](const QString &line) { appended.append(line); });
    // Start leaves the opening of the secret visible, here 6102 from 6102sessionkey, while Nothing
    // hides the whole value.
    log.addSecret(QStringLiteral("6102sessionkey"), DebugLog::SecretShown::Start);
    log.addSecret(QStringLiteral("abcdefabcdefabcdef"), DebugLog::SecretShown::Nothing);
    // Too short to tell from ordinary text: not registered.
    log.addSecret(QStringLiteral("r"));

    log.append(QStringLiteral("session=6102sessionkey&sign=abcdefabcdefabcdef&refresh=r"));
    log.append(QStringLiteral("<msg>bad 6102sessionkey</msg>"));
    const QStringList expected = {QStringLiteral("session=6102****&sign=****&refresh=r"),
                                  QStringLiteral("<msg>bad 6102****</msg>")};
    EXPECT_EQ(log.lines(), expected);
    // The appended signal carries the masked line, the same text that lines() stores.
    EXPECT_EQ(appended, expected);
    EXPECT_EQ(log.masked(QStringLiteral("x abcdefabcdefabcdef")), QStringLiteral("x ****"));
    // maskedValue of a three-character value keeps only its first character.
    EXPECT_EQ(DebugLog::maskedValue(QStringLiteral("abc")), QStringLiteral("a****"));
}

} // namespace
