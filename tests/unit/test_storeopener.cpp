/*
 * Tests opening the encrypted store and what startup shows about the outcome. openStore reports
 * through StoreOpening whether the store opened, whether the provider was missing, and any upgrade
 * error. StartStore and ExplainStoreOpening turn these outcomes into prompts, which
 * RecordingPrompt records. CheckStoreLibrary reports whether the linked library encrypts. Other
 * tests check that the store and its -wal and -shm files are owner-only, that backupTo writes a
 * whole copy through a second connection, and that openForReading leaves the files untouched. A
 * fixture in the older layout must still open and upgrade. Each test uses its own TestFolder.
 */
#include "recordingprompt.h"
#include "session/storestartup.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(StoreOpener, MissingProviderIsToldByExactWords)
{
    // Matching is on exact, case-sensitive phrases. The "OLE DB Provider" and "provider is not
    // available" wordings count, but "PROVIDER" or "ole db" alone do not, and a not-a-database
    // error is no missing provider.
    const std::pair<const char *, bool> cases[] = {
        {"Microsoft OLE DB Provider failed", true},
        {"The SQLCipher provider is not available", true},
        {"PROVIDER missing", false},
        {"ole db", false},
        {"file is encrypted or is not a database", false},
    };
    for (const auto &[message, expected] : cases)
        EXPECT_EQ(isMissingProviderMessage(QString::fromUtf8(message)), expected) << message;
}

TEST(StoreStartup, OtherErrorsShowTheErrorBoxAndEnd)
{
    TestFolder folder;
    // 4096 bytes of 'x' are no database, so the open fails with an error other than a missing
    // provider.
    folder.write(QStringLiteral("TBDataQX.db"), QByteArray(4096, 'x'));
    const QByteArray before = folder.read(QStringLiteral("TBDataQX.db"));
    Database db;
    RecordingPrompt prompt;
    // This failure ends startup with exactly one error box, not the repair question.
    EXPECT_FALSE(StartStore(db, folder.storeFile(), defaultStorePassword(), prompt));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(prompt.shown[0].icon, Prompt::Icon::Error);
    EXPECT_FALSE(prompt.shown[0].question);
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("not a database")));
    // The failed open must leave the file byte for byte as it was, so a damaged store is not
    // overwritten or truncated.
    EXPECT_EQ(folder.read(QStringLiteral("TBDataQX.db")), before);
}

TEST(StoreStartup, UnreadableFolderEnds)
{
    TestFolder folder;
    Database db;
    RecordingPrompt prompt;
    // The store's folder does not exist, so the file cannot be created; this also ends with one
    // error box.
    EXPECT_FALSE(StartStore(db, folder.file(QStringLiteral("gone/TBDataQX.db")),
                            defaultStorePassword(), prompt));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].caption, QStringLiteral("错误"));
}

TEST(StoreStartup, MissingProviderOffersTheRepair)
{
    StoreOpening opening;
    opening.providerMissing = true;
    opening.message = QStringLiteral("The SQLCipher provider is not available");

    // Either answer to the repair question ends the run with false; only a yes adds a second,
    // information prompt.
    for (const bool yes : {true, false}) {
        RecordingPrompt prompt;
        prompt.setNextAnswer(yes);
        EXPECT_FALSE(ExplainStoreOpening(opening, prompt));
        ASSERT_EQ(prompt.shown.size(), yes ? 2 : 1);
        EXPECT_TRUE(prompt.shown[0].question);
        EXPECT_EQ(prompt.shown[0].icon, Prompt::Icon::Warning);
        // The question is a fixed line, then CRLF, then the open's own message, so the underlying
        // cause is shown.
        EXPECT_EQ(prompt.shown[0].text,
                  QStringLiteral("无法正常加载数据,可能SQL CE 驱动未安装，现在是否要处理?\r\n"
                                 "The SQLCipher provider is not available"));
        if (yes) {
            EXPECT_EQ(prompt.shown[1].text,
                      QStringLiteral("成功安装 SQL CE 驱动,请重新运行Parcelon."));
            EXPECT_EQ(prompt.shown[1].icon, Prompt::Icon::Information);
            EXPECT_EQ(prompt.shown[1].caption, QStringLiteral("提示"));
        }
    }
}

TEST(StoreStartup, FailedUpgradeIsShownAndTheRunGoesOn)
{
    StoreOpening opening;
    // The store opened but its upgrade failed. The error text alone is shown once, and true lets
    // startup go on.
    opening.opened = true;
    opening.upgradeError = QStringLiteral("no such table: _Account");
    RecordingPrompt prompt;
    EXPECT_TRUE(ExplainStoreOpening(opening, prompt));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, opening.upgradeError);
}

TEST(StoreStartup, LibraryCheckSaysSuccessOnlyForAnEncryptingLibrary)
{
    const struct
    {
        const char *cipherVersion;
        bool encrypts;
    } cases[] = {{"", false}, {"3.4.1", true}, {"4.6.1 community", true}};
    for (const auto &example : cases) {
        RecordingPrompt prompt;
        EXPECT_EQ(CheckStoreLibrary(prompt, QString::fromLatin1(example.cipherVersion)),
                  example.encrypts);
        ASSERT_EQ(prompt.shown.size(), 1);
        if (example.encrypts) {
            EXPECT_EQ(prompt.shown[0].text,
                      QStringLiteral("成功安装 SQL CE 驱动,请重新运行Parcelon."));
        } else {
            EXPECT_EQ(prompt.shown[0].icon, Prompt::Icon::Error);
            // The error box must name the libsqlcipher0 package, so the user knows what to
            // install.
            EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("libsqlcipher0")));
        }
    }
    // The library this test binary links against must itself report a cipher version.
    EXPECT_FALSE(Database::libraryCipherVersion().isEmpty());
}

TEST(StoreOpener, AnEmptyFileIsRefusedAndKept)
{
    // Both access modes must refuse a 0-byte file.
    for (const StoreAccess access : {StoreAccess::ReadWrite, StoreAccess::ReadOnly}) {
        TestFolder folder;
        folder.write(QStringLiteral("TBDataQX.db"), QByteArray());
        Database db;
        const StoreOpening opening =
            openStore(db, folder.storeFile(), defaultStorePassword(), access);
        EXPECT_FALSE(opening.opened);
        EXPECT_FALSE(db.isOpen());
        // The message must state the 0-byte size, which separates this case from a damaged file.
        EXPECT_TRUE(opening.message.contains(QStringLiteral("0 字节")))
            << qPrintable(opening.message);
        // The empty file is neither deleted nor filled with a fresh database, so it stays at 0
        // bytes.
        EXPECT_TRUE(QFileInfo::exists(folder.storeFile()));
        EXPECT_EQ(QFileInfo(folder.storeFile()).size(), 0);
    }
}

constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QFileDevice::Permissions permissionsOf(const QString &file)
{
    // Drops the user bits and both execute bits, so only owner read/write and any group or other
    // bits remain to compare against OwnerOnly.
    return QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                        QFileDevice::ExeUser | QFileDevice::ExeOwner);
}

TEST(StoreOpener, StoreFilesAreReadableByTheirOwnerOnly)
{
    // A new store, and an existing one left readable by everybody by an
    // earlier version of the program.
    for (const bool existing : {false, true}) {
        TestFolder folder;
        if (existing) {
            Database first;
            ASSERT_TRUE(openStore(first, folder.storeFile(), defaultStorePassword()).opened);
            first.close();
            // Widening the existing store to group and other read makes the second openStore
            // responsible for narrowing it again.
            QFile::setPermissions(folder.storeFile(),
                                  OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        Database db;
        ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
        // The write makes the write-ahead log and shared-memory files appear, so all three files
        // can be checked.
        db.exec(QStringLiteral("insert into _users(nType) values (1)"));
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QString file = folder.storeFile() + QLatin1String(suffix);
            ASSERT_TRUE(QFileInfo::exists(file)) << suffix;
            EXPECT_EQ(permissionsOf(file), OwnerOnly) << suffix << " existing=" << existing;
        }
    }
}

TEST(StoreBackup, CopyHoldsTheLatestRowsAndReplacesTheTargetWhole)
{
    TestFolder folder;
    Database db;
    ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
    // Leaves exactly one row, so the count after the refused backup below shows that nothing was
    // lost.
    db.exec(QStringLiteral("delete from TB_Logistics"));
    db.exec(QStringLiteral("insert into TB_Logistics(Company_ID, company_name) values "
                           "('T1', '测试快递')"));
    // The desktop program's connection holds the newest rows in its log;
    // the backup is made through a second connection, as the command line
    // makes it while the program runs.
    Database other;
    ASSERT_TRUE(openStore(other, folder.storeFile(), defaultStorePassword()).opened);
    const QString target = folder.file(QStringLiteral("copy.db"));
    // A stale file at the target checks that backupTo replaces it whole instead of writing into
    // it.
    folder.write(QStringLiteral("copy.db"), "an older copy");
    other.backupTo(target, defaultStorePassword());

    // Neither a leftover .part file nor a -wal file may stay beside the finished copy.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-wal")));
    EXPECT_EQ(permissionsOf(target), OwnerOnly);
    Database copy;
    // The copy, opened read-only, must hold the row written through db although the backup went
    // through other.
    ASSERT_TRUE(openStore(copy, target, defaultStorePassword(), StoreAccess::ReadOnly).opened);
    EXPECT_EQ(copy.scalar(QStringLiteral("select company_name from TB_Logistics")).toString(),
              QStringLiteral("测试快递"));

    // Backing up onto the live store file itself must throw StoreError, and db still counts its
    // one row, so the store was not clobbered.
    EXPECT_THROW(other.backupTo(folder.storeFile(), defaultStorePassword()), StoreError);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TB_Logistics")).toInt(), 1);
}

TEST(StoreOpener, ReadingACopyKeepsTheFolderAsItIs)
{
    TestFolder folder;
    Database writer;
    ASSERT_TRUE(openStore(writer, folder.storeFile(), defaultStorePassword()).opened);
    // The newest row is still only in the write-ahead log.
    writer.exec(QStringLiteral("insert into _users(nType) values (5)"));
    // The raw bytes of the main file and its log are kept to prove that reading changes neither,
    // not even by moving log contents into the main file.
    const QByteArray store = folder.read(QStringLiteral("TBDataQX.db"));
    const QByteArray log = folder.read(QStringLiteral("TBDataQX.db-wal"));

    Database reader;
    reader.openForReading(folder.storeFile(), defaultStorePassword());
    EXPECT_TRUE(reader.isReadOnly());
    EXPECT_EQ(reader.path(), folder.storeFile());
    // The value 5 exists only in the log, so reading it shows that the reader sees the log.
    EXPECT_EQ(reader.scalar(QStringLiteral("select max(nType) from _users")).toInt(), 5);
    // A reading connection refuses writes with StoreError.
    EXPECT_THROW(reader.exec(QStringLiteral("insert into _users(nType) values (2)")), StoreError);
    reader.close();
    EXPECT_EQ(folder.read(QStringLiteral("TBDataQX.db")), store);
    EXPECT_EQ(folder.read(QStringLiteral("TBDataQX.db-wal")), log);

    // A missing file throws instead of creating an empty store.
    EXPECT_THROW(
        reader.openForReading(folder.file(QStringLiteral("none.db")), defaultStorePassword()),
        StoreError);
}

// A store written by the program before its indexes and comparisons changed,
// with the cipher settings of the 3.x library: it opens, upgrades and reads.
TEST(StoreOpener, EarlierStoreFileStaysReadable)
{
    const ProgramStoreKeys programKeys;
    TestFolder folder;
    // The fixture is copied first, so the upgrade writes only to the test folder's file and leaves
    // the fixture unchanged.
    QFile::copy(QStringLiteral(PARCELON_FIXTURES "/store-v3-layout.db"), folder.storeFile());
    QFile::setPermissions(folder.storeFile(), OwnerOnly);
    Database db;
    const StoreOpening opening = openStore(db, folder.storeFile(), defaultStorePassword());
    ASSERT_TRUE(opening.opened) << qPrintable(opening.message);
    // Opening and upgrading are reported separately, so both must be checked.
    EXPECT_TRUE(opening.upgradeError.isEmpty()) << qPrintable(opening.upgradeError);
    // Three rows for each user and both account names, read back in sorted order, show the data
    // survived the upgrade.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TB_Order_Object where "
                                       "seller_nick='shop1'"))
                  .toInt(),
              3);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TB_Order_Source where "
                                       "nick='buyer1'"))
                  .toInt(),
              3);
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(UserName, ',') from "
                                       "(select UserName from _Account order by UserName)"))
                  .toString(),
              QStringLiteral("buyer1,shop1"));
}

} // namespace
