#include "clirunner.h"
#include "store/database.h"
#include "testfolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct CliResult
{
    int status;
    QString out;
    QString err;
};

CliResult runCli(const QStringList &arguments)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    CliRunner runner(outStream, errStream, QString());
    const int status = runner.run(arguments);
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

TEST(CliInit, CreatesThenReopensTheStore)
{
    TestFolder folder;
    const QString dataDir = folder.file(QStringLiteral("data"));
    for (int run = 0; run < 2; ++run) {
        const CliResult result =
            runCli({QStringLiteral("--data-dir"), dataDir, QStringLiteral("init")});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, dataDir + QStringLiteral("/TBDataQX.db\n"));
        EXPECT_TRUE(result.err.isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(dataDir + QStringLiteral("/TBDataQX.db")));
}

TEST(CliInit, StoreThatCannotBeOpenedExitsOne)
{
    TestFolder folder;
    folder.write(QStringLiteral("TBDataQX.db"), QByteArray(2048, 'z'));
    const CliResult result =
        runCli({QStringLiteral("--data-dir=") + folder.path(), QStringLiteral("init")});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("parcelon-cli: ")))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("not a database")));
    EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(result.out.isEmpty());
}

TEST(CliInit, InvalidCipherSettingExitsOne)
{
    TestFolder folder;
    folder.write(QStringLiteral("parcelon.ini"), "[cipher]\nalphabet=abc\n");
    const CliResult result =
        runCli({QStringLiteral("--data-dir"), folder.path(), QStringLiteral("init")});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("alphabet")));
    EXPECT_FALSE(QFileInfo::exists(folder.storeFile()));
}

TEST(CliRunner, WrongCommandLinesExitTwo)
{
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("frobnicate")},
        {QStringLiteral("--data-dir")},
        {QStringLiteral("--bogus"), QStringLiteral("init")},
        {QStringLiteral("--data-dir"), QStringLiteral("/tmp/x"), QStringLiteral("init"),
         QStringLiteral("extra")},
        {QStringLiteral("--data-dir"), QStringLiteral("/tmp/x"), QStringLiteral("init"),
         QStringLiteral("--force")},
    };
    for (const QStringList &arguments : cases) {
        const CliResult result = runCli(arguments);
        EXPECT_EQ(result.status, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("parcelon-cli: ")));
    }
}

} // namespace
