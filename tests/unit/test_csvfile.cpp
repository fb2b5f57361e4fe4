#include "testfolder.h"
#include "text/csvfile.h"
#include "text/gbk.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct DecodeCase
{
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

TEST(CsvFile, DecodesLinesInEitherEncodingAndAnyLineEnd)
{
    const QString chinese = QStringLiteral("收货人,地址");
    const DecodeCase cases[] = {
        {"gbk crlf", Gbk::encode(chinese) + "\r\na,b\r\n", {chinese, QStringLiteral("a,b")}},
        {"utf8", chinese.toUtf8() + "\nx\n", {chinese, QStringLiteral("x")}},
        {"utf8 bom", "\xEF\xBB\xBF" + chinese.toUtf8() + "\r\n", {chinese}},
        {"cr only",
         "a\rb\r\rc",
         {QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}},
        {"empty", QByteArray(), {}},
        {"blank lines kept",
         "h\r\n\r\n \r\n",
         {QStringLiteral("h"), QString(), QStringLiteral(" ")}},
    };
    for (const DecodeCase &c : cases)
        EXPECT_EQ(CsvFile::decodeLines(c.bytes), c.lines) << c.name;
}

TEST(Gbk, CanEncodeOnlyWhatItsCodePageHolds)
{
    const struct
    {
        const char *name;
        QString text;
        bool encodable;
    } cases[] = {
        {"empty", QString(), true},
        {"ascii", QStringLiteral("Pass word!"), true},
        {"chinese", QStringLiteral("密码"), true},
        {"euro sign", QStringLiteral("\u20AC"), true},
        {"emoji", QStringLiteral("pw\U0001F600"), false},
        {"lone surrogate", QStringLiteral("pw") + QChar(0xD83D), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Gbk::canEncode(c.text), c.encodable) << c.name;
}

TEST(CsvFile, WritesGbkWithCrLfAfterEveryLine)
{
    TestFolder folder;
    const QString file = folder.file(QStringLiteral("out.csv"));
    QString error;
    const QStringList lines{QStringLiteral("交易状态,成交日期"), QStringLiteral("买家已付款,")};
    ASSERT_TRUE(CsvFile::writeLines(file, lines, &error)) << error.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_EQ(bytes, Gbk::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    QStringList readBack;
    ASSERT_TRUE(CsvFile::readLines(file, &readBack, &error));
    EXPECT_EQ(readBack, lines);
}

TEST(CsvFile, ReportsFilesThatCannotBeReadOrWritten)
{
    TestFolder folder;
    QStringList lines;
    QString error;
    EXPECT_FALSE(CsvFile::readLines(folder.file(QStringLiteral("missing.csv")), &lines, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(
        CsvFile::writeLines(folder.file(QStringLiteral("no/such/dir/x.csv")), lines, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CsvFile, ProposedNamesAndMessages)
{
    EXPECT_EQ(CsvFile::proposedExportName(QStringLiteral("已买_"), QDate(2026, 3, 4)),
              QStringLiteral("已买_csv20260304"));
    EXPECT_EQ(CsvFile::importProgressCaption(3, 10), QStringLiteral("正在从文件导入数据...(3/10)"));
    EXPECT_EQ(CsvFile::importFailureMessage(2, QStringLiteral("boom")),
              QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 2 项已被导入.ERROR:boom"));
}

} // namespace
