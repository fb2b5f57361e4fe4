// parcelon-cli run as a user who may read the data folder but not write it.

#include "testfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Outcome of one CLI run. The exit status is mapped to -1 when the process did not end normally,
// so a crash can never match the 0 or 1 the test expects.
struct CliRun
{
    int status;
    QString out;
    QString err;
};

// The user the program runs as: when the tests run as root (who may write
// anywhere) the program is run as "nobody", so that the folder's
// permissions count.
constexpr uid_t NobodyId = 65534;

// Runs as root are rewritten as a setpriv call that sets the real and effective user and group to
// NobodyId and drops the supplementary groups. The "--" ends setpriv's own options. For example,
// {cli, "--help"} becomes {"--reuid=65534", "--regid=65534", "--clear-groups", "--", cli,
// "--help"}. For a non-root user the arguments pass through unchanged, because that user is
// already bound by the folder's permissions.
QStringList asReader(const QStringList &arguments)
{
    if (geteuid() != 0)
        return arguments;
    return QStringList{QStringLiteral("--reuid=%1").arg(NobodyId),
                       QStringLiteral("--regid=%1").arg(NobodyId), QStringLiteral("--clear-groups"),
                       QStringLiteral("--")} +
           arguments;
}

// asOwner bypasses the switch to nobody. The test needs this for "init", which must write the data
// folder before it is handed over and locked.
CliRun runCli(const QStringList &arguments, bool asOwner = false)
{
    QProcess process;
    const QStringList command = QStringList{QStringLiteral(PARCELON_CLI_PATH)} + arguments;
    // Started directly unless the tests run as root. In the root case setpriv is the program, and
    // the CLI path becomes one of its arguments.
    if (asOwner || geteuid() != 0)
        process.start(command.first(), command.mid(1));
    else
        process.start(QStringLiteral("setpriv"), asReader(command));
    // Waits at most 60000 ms. The status and both output streams are read after this wait.
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Gives the folder and what is in it to the reading user, then takes the
// right to write in it away.
void makeReadOnly(const QString &folder, const QString &files)
{
    // Only root may give files away, so the chown calls run only then. Each file inside is given
    // to nobody first, then the folder itself.
    if (geteuid() == 0) {
        // QDir::Files lists plain files only, so any subfolder keeps its owner.
        for (const QString &name : QDir(files).entryList(QDir::Files))
            ASSERT_EQ(
                chown(QDir(files).filePath(name).toLocal8Bit().constData(), NobodyId, NobodyId), 0);
        ASSERT_EQ(chown(files.toLocal8Bit().constData(), NobodyId, NobodyId), 0);
    }
    // The enclosing test folder keeps full rights for its owner and gains read and search rights
    // for others. Without the search right, nobody could not reach the data folder below it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    // The data folder is left with read and search rights for its owner only. Its files can still
    // be opened, but no file can be created or removed in it.
    QFile::setPermissions(files, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

// Reading commands must succeed against a folder they cannot write, and writing commands must fail
// with status 1 and a message.
TEST(ReadOnlyDataFolder, ReadingCommandsWorkWritingCommandsSaySo)
{
    // As root, the CLI is first tried as nobody with "--help". If even that fails, nobody cannot
    // run the binary at all, and the test is skipped rather than failed.
    if (geteuid() == 0 && runCli({QStringLiteral("--help")}).status != 0)
        GTEST_SKIP() << "the user nobody cannot run " << PARCELON_CLI_PATH;
    TestFolder folder;
    const QString data = folder.file(QStringLiteral("data"));
    const QString out = folder.file(QStringLiteral("out"));
    // Both folders are made before anything is copied into "data"; "out" receives the exported and
    // backed-up files.
    ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(out));
    // The fixture database is copied under the file name the program uses in its data folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PARCELON_FIXTURES "/store-v3-layout.db"),
                            data + QStringLiteral("/TBDataQX.db")));
    // Runs as the owner while the folder is still writable, so any setup "init" needs is done
    // before the lock. It must exit 0 or the rest of the test means nothing.
    ASSERT_EQ(runCli({QStringLiteral("--data-dir"), data, QStringLiteral("init")}, true).status, 0);
    // From here on, every runCli call without asOwner runs as the reading user.
    makeReadOnly(folder.path(), data);
    // "out" goes to nobody so export and backup have a writable place outside the locked folder.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(out.toLocal8Bit().constData(), NobodyId, NobodyId), 0);
    }

    // Every command below gets the same data folder.
    const QStringList dataDir{QStringLiteral("--data-dir"), data};
    // Account, a date range wide enough for any fixture date, and every status from 1 to 5, so the
    // listing is not narrowed by defaults.
    const QStringList filters{QStringLiteral("--account"), QStringLiteral("shop1"),
                              QStringLiteral("--from"),    QStringLiteral("2000-01-01"),
                              QStringLiteral("--to"),      QStringLiteral("2099-12-31"),
                              QStringLiteral("--status"),  QStringLiteral("1,2,3,4,5")};
    const CliRun list =
        runCli(dataDir + QStringList{QStringLiteral("list"), QStringLiteral("sold")} + filters);
    ASSERT_EQ(list.status, 0) << qPrintable(list.err);
    // The listing must print four newline-terminated lines, written as 1 + 3.
    EXPECT_EQ(list.out.count(QLatin1Char('\n')), 1 + 3);

    // Commands that only read the data folder. "written" names the file each must leave behind; it
    // is empty for a command that only prints.
    const struct
    {
        QStringList arguments;
        QString written;
    } readers[] = {
        {QStringList{QStringLiteral("export"), QStringLiteral("sold"),
                     out + QStringLiteral("/sold.csv")} +
             filters,
         out + QStringLiteral("/sold.csv")},
        {{QStringLiteral("backup"), out + QStringLiteral("/copy.db")},
         out + QStringLiteral("/copy.db")},
        {{QStringLiteral("account"), QStringLiteral("list")}, QString()},
    };
    // Each reader runs as the reading user and must exit 0. The failure message carries the
    // command line and its standard error.
    for (const auto &reader : readers) {
        const CliRun run = runCli(dataDir + reader.arguments);
        EXPECT_EQ(run.status, 0) << qPrintable(reader.arguments.join(QLatin1Char(' ')) +
                                               QStringLiteral(": ") + run.err);
        // The file check is skipped for "account list", whose written path is empty.
        if (!reader.written.isEmpty()) {
            EXPECT_TRUE(QFile::exists(reader.written)) << qPrintable(reader.written);
        }
    }

    // Commands that would write the data folder: a second "init", and importing the CSV that the
    // export above produced.
    for (const QStringList &writer :
         {QStringList{QStringLiteral("init")},
          QStringList{QStringLiteral("import"), QStringLiteral("sold"),
                      out + QStringLiteral("/sold.csv"), QStringLiteral("--account"),
                      QStringLiteral("shop1")}}) {
        const CliRun run = runCli(dataDir + writer);
        // Status 1, not a crash (-1) or success, is the answer expected for an unwritable folder.
        EXPECT_EQ(run.status, 1) << qPrintable(writer.join(QLatin1Char(' ')));
        // The standard error must carry the program's message that the folder cannot be written
        // to.
        EXPECT_TRUE(run.err.contains(QStringLiteral("不可写入"))) << qPrintable(run.err);
    }
    // Afterwards the data folder must hold exactly the one database file, so no command left a new
    // file behind, even a failed one.
    EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList{QStringLiteral("TBDataQX.db")});
    // The folder is handed back so that it can be removed.
    QFile::setPermissions(data,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
