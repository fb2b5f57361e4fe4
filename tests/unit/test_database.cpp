/*
 * Unit tests for the store's Database wrapper. Each DatabaseTest case gets a TestFolder and a
 * Database opened on its store file with a fixed password in SetUp. The body then runs SQL through
 * exec, prepare and scalar and reads results through Statement's typed readers. The cases cover
 * bound values kept as written, StoreError's disk-full and disk-error flags, case-insensitive
 * column lookup, the added SQL functions, and expanded statement text. The DatabaseOpen cases
 * build their own Database to check that a wrong key, a non-database file or a missing folder
 * fails to open, and that an external sqlcipher shell reads a store made by openStore.
 */
#include "store/database.h"
#include "store/storeerror.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Reads a narrow literal as UTF-8, used for the Chinese text in SQL and in expected results.
QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class DatabaseTest : public ::testing::Test
{
protected:
    // open throws StoreError when it fails (see the DatabaseOpen cases), so a bad open ends the
    // test before its body runs.
    void SetUp() override { db.open(folder.storeFile(), QStringLiteral("secret")); }
    TestFolder folder;
    Database db;
};

TEST_F(DatabaseTest, BoundValuesAreStoredAsWritten)
{
    db.exec(QStringLiteral("create table t (a text, b integer, c money)"));
    Statement insert = db.prepare(QStringLiteral("insert into t(a,b,c) values(?,?,?)"));
    // The text holds quotes and a statement terminator. Because it is bound through ? rather than
    // spliced into the SQL, it must come back unchanged and table t must survive.
    const QString tricky = q("O'Brien'); drop table t;--");
    insert.bindAll({tricky, 7, 12.5});
    insert.exec();
    // A null QVariant binds SQL NULL. The second row's b of 8 sorts it after the first row under
    // order by b.
    insert.bindAll({QVariant(), 8, QVariant()});
    insert.exec();

    Statement read = db.prepare(QStringLiteral("select a, b, c from t order by b"));
    ASSERT_TRUE(read.next());
    EXPECT_EQ(read.text(0), tricky);
    EXPECT_EQ(read.integer(1), 7);
    EXPECT_DOUBLE_EQ(read.real(2), 12.5);
    ASSERT_TRUE(read.next());
    EXPECT_TRUE(read.isNull(0));
    // A third next returning false shows exactly two rows were written.
    EXPECT_FALSE(read.next());
}

// A store error carries the engine's result code, so that a full disk is
// told apart from a statement the store refuses.
TEST_F(DatabaseTest, ErrorsTellAFullDiskFromOtherFailures)
{
    db.exec(QStringLiteral("create table t (a text not null)"));
    // Capping max_page_count at the current page_count stops the file from growing, so any insert
    // that needs a new page fails with the engine's full code.
    db.exec(QStringLiteral("PRAGMA max_page_count = %1")
                .arg(db.scalar(QStringLiteral("PRAGMA page_count")).toInt()));
    // Runs a statement that is expected to fail and returns its diskFull and diskError flags. If
    // nothing throws, the test is marked failed and (false, false) is returned so the comparison
    // below still runs.
    const auto failure = [&](const QString &sql, const QVariantList &values) {
        try {
            db.exec(sql, values);
        } catch (const StoreError &error) {
            return std::pair{error.diskFull(), error.diskError()};
        }
        ADD_FAILURE() << sql.toStdString();
        return std::pair{false, false};
    };
    const QString insert = QStringLiteral("insert into t values (?)");
    // NULL into a not-null column is a constraint failure, not a disk problem, so both flags are
    // false.
    EXPECT_EQ(failure(insert, {QVariant()}), std::pair(false, false));
    // A 100000-character value needs more pages than the capped file allows, so only diskFull is
    // set.
    EXPECT_EQ(failure(insert, {QString(100000, QLatin1Char('x'))}), std::pair(true, false));
    // The codes the engine gives for failed reads and writes of its files.
    constexpr int IoErrorWrite = 10 | (3 << 8);
    // A StoreError built directly with that extended code reports diskError without any I/O taking
    // place.
    EXPECT_TRUE(StoreError(QString(), QString(), IoErrorWrite).diskError());
    // An error made from a message alone carries no engine code and is not reported as disk full.
    EXPECT_FALSE(StoreError(QStringLiteral("own check")).diskFull());
}

TEST_F(DatabaseTest, ColumnsAreFoundWithoutRegardToCase)
{
    db.exec(QStringLiteral("create table t (ButtonID text)"));
    db.exec(QStringLiteral("insert into t values('x')"));
    Statement read = db.prepare(QStringLiteral("select * from t"));
    ASSERT_TRUE(read.next());
    // Both the by-name reader and columnExists ignore letter case, for the table name too ('T'
    // finds t).
    EXPECT_EQ(read.text(QStringLiteral("buttonid")), QStringLiteral("x"));
    EXPECT_TRUE(db.columnExists(QStringLiteral("T"), QStringLiteral("BUTTONID")));
    EXPECT_FALSE(db.columnExists(QStringLiteral("t"), QStringLiteral("other")));
}

TEST_F(DatabaseTest, OlderDialectFunctions)
{
    struct Case
    {
        const char *expression;
        QVariant expected;
    };
    // len counts characters and ignores trailing spaces: 'abc  ' gives 3, as do the three Chinese
    // characters. substring is 1-based. Start 0 with length 3 spans positions 0 to 2, of which
    // only 1 and 2 exist, giving 'ab'. A start past the end gives an empty string.
    const Case cases[] = {
        {"len('abc  ')", 3},
        {"len('运单号')", 3},
        {"len(null)", QVariant()},
        {"substring('abcdef', 2, 3)", q("bcd")},
        {"substring('abcdef', 0, 3)", q("ab")},
        {"substring('abcdef', 5, 10)", q("ef")},
        {"substring('abcdef', 9, 2)", q("")},
        {"substring('浙江省杭州市', 1, 3)", q("浙江省")},
    };
    for (const Case &c : cases) {
        const QVariant value = db.scalar(QStringLiteral("select ") + q(c.expression));
        EXPECT_EQ(value.toString(), c.expected.toString()) << c.expression;
        EXPECT_EQ(value.isNull(), c.expected.isNull()) << c.expression;
    }
    // Only the shape of getdate's text is checked, since its value changes from run to run.
    const QString now = db.scalar(QStringLiteral("select getdate()")).toString();
    EXPECT_TRUE(QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        << now.toStdString();
    // A negative length raises StoreError rather than giving an empty result.
    EXPECT_THROW(db.scalar(QStringLiteral("select substring('a', 1, -1)")), StoreError);
}

TEST_F(DatabaseTest, BadDateFailsTheStatementWithItsText)
{
    db.exec(QStringLiteral("create table t (d text)"));
    try {
        // The statement fails inside invalid_datetime. The error carries a message naming the bad
        // text, and the statement text itself.
        db.exec(QStringLiteral("insert into t values(invalid_datetime('昨天'))"));
        FAIL() << "the statement should fail";
    } catch (const StoreError &error) {
        EXPECT_EQ(error.message(), q("'昨天' is not a valid date and time"));
        EXPECT_TRUE(error.statement().contains(q("昨天")));
    }
    // The failed insert leaves no row behind.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t")).toInt(), 0);
}

TEST_F(DatabaseTest, FailedStatementReportsItsValues)
{
    Statement s = db.prepare(QStringLiteral("select ? + ?"), {q("it's"), 2});
    // Bound values appear as SQL literals, with the quote in it's doubled and the number left
    // bare.
    EXPECT_EQ(s.expandedSql(), q("select 'it''s' + 2"));
    EXPECT_THROW(db.exec(QStringLiteral("insert into nowhere values(1)")), StoreError);
}

TEST(DatabaseOpen, WrongKeyOrForeignFileFailsWithoutWriting)
{
    TestFolder folder;
    {
        // Scoped so this Database is destroyed, and the store released, before the failing open
        // attempts.
        Database db;
        db.open(folder.storeFile(), QStringLiteral("right"));
        db.exec(QStringLiteral("create table t(a)"));
    }
    // Repeating the text keeps the file non-empty, since the engine takes an empty file as a new
    // database.
    folder.write(QStringLiteral("plain.db"),
                 QByteArray("this is not a database at all").repeated(200));

    struct Case
    {
        QString file, password;
    };
    const Case cases[] = {
        {folder.storeFile(), QStringLiteral("wrong")},
        {folder.file(QStringLiteral("plain.db")), QStringLiteral("right")},
    };
    for (const Case &c : cases) {
        // The bytes are read before the open attempt so they can be compared with the file
        // afterwards.
        QFile f(c.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        Database db;
        try {
            db.open(c.file, c.password);
            FAIL() << "opened " << c.file.toStdString();
        } catch (const StoreError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("not a database"))) << error.what();
        }
        // After a failed open the Database reports itself as not open.
        EXPECT_FALSE(db.isOpen());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes) << "file changed: " << c.file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.file + QStringLiteral("-wal")));
    }
}

TEST(DatabaseOpen, MissingFolderFails)
{
    TestFolder folder;
    Database db;
    // A path whose parent folders do not exist throws instead of creating them.
    EXPECT_THROW(
        db.open(folder.file(QStringLiteral("no/such/dir/TBDataQX.db")), QStringLiteral("x")),
        StoreError);
    EXPECT_FALSE(db.isOpen());
}

// The store opens in the sqlcipher shell with the derived password and the
// page size the program uses, and not without the password.
TEST(DatabaseOpen, SqlcipherShellReadsTheStore)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    // The test is skipped when no sqlcipher executable is found on the search path.
    if (shell.isEmpty())
        GTEST_SKIP() << "sqlcipher shell not installed";
    // Keyed as the program keys its stores, so the shell's own settings read it.
    const ProgramStoreKeys programKeys;
    TestFolder folder;
    Database db;
    // The store is closed before the shell runs so that the shell opens the file on its own.
    ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
    db.close();

    // Starts the shell on the store file, feeds the script on standard input, waits up to 30
    // seconds, and returns stdout and stderr together.
    auto runShell = [&](const QString &script) {
        QProcess process;
        process.start(shell, {folder.storeFile()});
        process.write(script.toUtf8());
        process.closeWriteChannel();
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    };
    // With the key and a 4096-byte cipher page size, the shell must read _parameter. The row with
    // NM 90 must show 1 on a line of its own.
    const QString withKey =
        runShell(QStringLiteral("PRAGMA key = '%1';\nPRAGMA cipher_page_size = 4096;\n"
                                "select ParaValue from _parameter where NM=90;\n")
                     .arg(defaultStorePassword()));
    EXPECT_TRUE(withKey.contains(QStringLiteral("\n1\n")) ||
                withKey.startsWith(QStringLiteral("1\n")))
        << withKey.toStdString();
    const QString withoutKey = runShell(QStringLiteral("select count(*) from _parameter;\n"));
    EXPECT_TRUE(withoutKey.contains(QStringLiteral("not a database"))) << withoutKey.toStdString();
}

} // namespace
