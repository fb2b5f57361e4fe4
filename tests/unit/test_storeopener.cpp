#include "recordingprompt.h"
#include "session/storestartup.h"
#include "store/database.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(StoreOpener, MissingProviderIsToldByExactWords)
{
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
    folder.write(QStringLiteral("TBDataQX.db"), QByteArray(4096, 'x'));
    const QByteArray before = folder.read(QStringLiteral("TBDataQX.db"));
    Database db;
    RecordingPrompt prompt;
    EXPECT_FALSE(StartStore(db, folder.storeFile(), defaultStorePassword(), prompt, folder.path()));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(prompt.shown[0].icon, Prompt::Icon::Error);
    EXPECT_FALSE(prompt.shown[0].question);
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("not a database")));
    EXPECT_EQ(folder.read(QStringLiteral("TBDataQX.db")), before);
}

TEST(StoreStartup, UnreadableFolderEnds)
{
    TestFolder folder;
    Database db;
    RecordingPrompt prompt;
    EXPECT_FALSE(StartStore(db, folder.file(QStringLiteral("gone/TBDataQX.db")),
                            defaultStorePassword(), prompt, folder.path()));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].caption, QStringLiteral("错误"));
}

TEST(StoreStartup, MissingProviderOffersTheRepair)
{
    StoreOpening opening;
    opening.providerMissing = true;
    opening.message = QStringLiteral("The SQLCipher provider is not available");

    for (const bool yes : {true, false}) {
        RecordingPrompt prompt;
        prompt.setNextAnswer(yes);
        EXPECT_FALSE(ExplainStoreOpening(opening, prompt, QStringLiteral("/nonexistent")));
        ASSERT_EQ(prompt.shown.size(), yes ? 2 : 1);
        EXPECT_TRUE(prompt.shown[0].question);
        EXPECT_EQ(prompt.shown[0].icon, Prompt::Icon::Warning);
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
    opening.opened = true;
    opening.upgradeError = QStringLiteral("no such table: _Account");
    RecordingPrompt prompt;
    EXPECT_TRUE(ExplainStoreOpening(opening, prompt, QString()));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, opening.upgradeError);
}

} // namespace
