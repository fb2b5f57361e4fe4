/*
 * Checks how AppSettings loads, validates and saves its ini file. AppSettings::load falls back to
 * AppSettings::defaults() for a missing file, for a missing key and for a bad number. secretFor
 * picks the secret that belongs to an app key. save writes a file that only its owner may touch,
 * and load reads the same values back. Each test works in its own TestFolder and writes the ini
 * text by hand. validationError() is empty for a valid load and names the offending key otherwise.
 */
#include "config/appsettings.h"
#include "testfolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(AppSettings, MissingFileOrKeysMeanDefaults)
{
    TestFolder folder;
    // A file that does not exist yields exactly the defaults, including the two built-in app keys
    // compared literally below.
    const AppSettings missing = AppSettings::load(folder.file(QStringLiteral("none.ini")));
    EXPECT_EQ(missing.top.url, AppSettings::defaults().top.url);
    EXPECT_EQ(missing.top.appkeyA, QStringLiteral("59463185"));
    EXPECT_EQ(missing.top.appkeyB, QStringLiteral("73941602"));

    // Sections give only some keys, so loginHost and the whole cipher section must come from
    // defaults. The pause values exercise the number rule: 0 is kept, while "abc" and -5 are
    // rejected.
    folder.write(QStringLiteral("parcelon.ini"),
                 "[web]\ntrade_host=http://127.0.0.1:8123\ndetail_pause_ms=0\n"
                 "click_pause_ms=abc\nanswer_pause_ms=-5\ndetail_interval_ms=7\n"
                 "[top]\nurl=http://127.0.0.1:9000/router/rest\nsecret_b=bbbb\n"
                 "page_interval_ms=20\n"
                 "[tools]\ncalculator=gnome-calculator\n");
    const AppSettings s = AppSettings::load(folder.file(QStringLiteral("parcelon.ini")));
    EXPECT_EQ(s.web.tradeHost, QStringLiteral("http://127.0.0.1:8123"));
    EXPECT_EQ(s.web.loginHost, AppSettings::defaults().web.loginHost);
    EXPECT_EQ(s.top.url, QStringLiteral("http://127.0.0.1:9000/router/rest"));
    EXPECT_EQ(s.tools.calculator, QStringLiteral("gnome-calculator"));
    EXPECT_EQ(s.cipher.suffix, CipherSettings::defaults().suffix);
    // A pause may be shortened to nothing; a value that is no whole number of
    // at least 0 keeps the default.
    EXPECT_EQ(s.web.detailPauseMs, 0);
    // click_pause_ms=abc is not a number, so the default 1000 stays; answer_pause_ms=-5 is below 0
    // and keeps the default 2000.
    EXPECT_EQ(s.web.clickPauseMs, 1000);
    EXPECT_EQ(s.web.answerPauseMs, 2000);
    EXPECT_EQ(s.web.detailIntervalMs, 7);
    EXPECT_EQ(s.top.pageIntervalMs, 20);
    // By default the detail loop ticks every 100 ms and the sold-trades
    // download waits a second between two pages.
    EXPECT_EQ(missing.web.detailIntervalMs, 100);
    EXPECT_EQ(missing.top.pageIntervalMs, 1000);
    // Bad pause values are silently replaced by defaults rather than reported, so the loaded
    // settings still validate.
    EXPECT_TRUE(s.validationError().isEmpty());
}

TEST(AppSettings, SecretIsChosenByAppKey)
{
    AppSettings s = AppSettings::defaults();
    s.top.secretA = QStringLiteral("aaaa");
    s.top.secretB = QStringLiteral("bbbb");
    // Of the three keys tried here, only "73941602" selects secretB; the other key and an empty
    // key both get secretA.
    EXPECT_EQ(s.top.secretFor(QStringLiteral("73941602")), QStringLiteral("bbbb"));
    EXPECT_EQ(s.top.secretFor(QStringLiteral("59463185")), QStringLiteral("aaaa"));
    EXPECT_EQ(s.top.secretFor(QString()), QStringLiteral("aaaa"));
}

TEST(AppSettings, SavedFileIsOwnerOnlyAndReadsBack)
{
    TestFolder folder;
    AppSettings s = AppSettings::defaults();
    s.top.secretA = QStringLiteral("0123456789abcdef0123456789abcdef");
    // Non-ASCII text with a comma checks that the writer and the reader keep such a value intact.
    s.web.tmallTitleDomain = QStringLiteral("天猫Tmall.com,x");
    s.web.detailPauseMs = 250;
    s.top.pageIntervalMs = 5;
    const QString file = folder.file(QStringLiteral("parcelon.ini"));
    ASSERT_TRUE(s.save(file));
    // Every group and every other bit. Masking the saved file's permissions with them must leave
    // nothing, so only the owner can reach the file that holds secretA.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(file).permissions() & others, QFileDevice::Permissions());
    const AppSettings back = AppSettings::load(file);
    EXPECT_EQ(back.top.secretA, s.top.secretA);
    EXPECT_EQ(back.web.tmallTitleDomain, s.web.tmallTitleDomain);
    EXPECT_EQ(back.web.detailPauseMs, 250);
    EXPECT_EQ(back.top.pageIntervalMs, 5);
    // The cipher alphabet was never set, so its default must also survive the save and reload.
    EXPECT_EQ(back.cipher.alphabet, s.cipher.alphabet);
}

TEST(AppSettings, InvalidCipherSettingNamesItsKey)
{
    TestFolder folder;
    // prefix2 is given a value that validation rejects; the message must carry the key name so it
    // can be found in the file.
    folder.write(QStringLiteral("parcelon.ini"), "[cipher]\nprefix2=abc\n");
    const AppSettings s = AppSettings::load(folder.file(QStringLiteral("parcelon.ini")));
    EXPECT_TRUE(s.validationError().contains(QStringLiteral("prefix2")))
        << s.validationError().toStdString();
}

} // namespace
