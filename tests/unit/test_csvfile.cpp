/*
 * Tests the CSV text layer. File bytes are decoded into lines from GBK, from UTF-8 with or without
 * a byte order mark, or from UTF-16 with one, under any line end. Lines are written as GBK with
 * CRLF, text holding NUL is refused, and the quoting rules are checked. splitRecords first cuts
 * records from the text and splitFields then cuts each record into fields, while appendField
 * writes one cell so that this pair reads it back unchanged. Gbk::canEncode and the import and
 * export names and messages are checked as well.
 */
#include "testfolder.h"
#include "text/csvfile.h"
#include "text/gbk.h"

#include <QFile>

#include <vector>

#include <gtest/gtest.h>

namespace {

// One decoding case: raw file bytes and the lines expected from them.
struct DecodeCase
{
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

TEST(CsvFile, DecodesLinesInEitherEncodingAndAnyLineEnd)
{
    const QString chinese = QStringLiteral("收货人,地址");
    // A line end at the very end adds no empty line, while an empty line between two line ends is
    // kept, so a, b, an empty line and c come from the CR-only case. Empty input gives no lines,
    // and a line holding only a blank is kept as it is.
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
        {"utf-16 le bom",
         QByteArray("\xFF\xFE", 2) +
             QByteArray(reinterpret_cast<const char *>(chinese.utf16()), chinese.size() * 2) +
             QByteArray("\r\0\n\0x\0", 6),
         {chinese, QStringLiteral("x")}},
        {"utf-16 be bom", QByteArray("\xFE\xFF\0a\0,\0b\0\n", 10), {QStringLiteral("a,b")}},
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
    // Empty text counts as encodable, and so does the euro sign; an emoji outside the Basic
    // Multilingual Plane or a lone high surrogate makes the whole text unencodable.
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
    // Each line is followed by CRLF, the last one too. Reading back yields the same two lines, so
    // the final CRLF adds no empty line and the trailing comma stays in the text.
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
    // Writing into a folder that does not exist fails with a message instead of creating the
    // folder.
    EXPECT_FALSE(
        CsvFile::writeLines(folder.file(QStringLiteral("no/such/dir/x.csv")), lines, &error));
    EXPECT_FALSE(error.isEmpty());
}

// A NUL is no character of a CSV text: UTF-16 without its byte order mark
// (or any binary file) is refused instead of read as fields full of NULs.
TEST(CsvFile, RefusesTextWithNulCharacters)
{
    TestFolder folder;
    const QString text = QStringLiteral("a,b\r\nc,d\r\n");
    // The UTF-32 case starts with the same FF FE as a UTF-16 LE mark, so its zero bytes decode to
    // NULs and it is refused too.
    const std::pair<const char *, QByteArray> files[] = {
        {"utf-16 le without bom",
         QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)},
        {"utf-8 with a nul", QByteArray("a,b\r\nc,\0d\r\n", 11)},
        {"utf-32 le with bom", QByteArray("\xFF\xFE\0\0a\0\0\0", 8)},
    };
    for (const auto &[name, bytes] : files) {
        folder.write(QStringLiteral("in.csv"), bytes);
        QStringList lines{QStringLiteral("left")};
        QString error;
        EXPECT_FALSE(CsvFile::readLines(folder.file(QStringLiteral("in.csv")), &lines, &error))
            << name;
        EXPECT_EQ(error, CsvFile::nulCharacterMessage()) << name;
        // readRecords refuses the same bytes.
        EXPECT_FALSE(CsvFile::readRecords(folder.file(QStringLiteral("in.csv")), &lines, &error))
            << name;
    }
}

struct RecordCase
{
    const char *name;
    QString text;
    std::vector<std::vector<const char *>> records; // each record split into its fields
};

// Records end at line ends outside quoted fields; fields are unquoted.
TEST(CsvFile, SplitsQuotedRecordsAndFields)
{
    // Blanks before an opening quote are dropped but blanks after the closing quote stay, as in
    // "a,b ". A quote that is not at the start of a field, or one that is never closed, is
    // removed, and commas and line breaks then split as usual.
    const RecordCase cases[] = {
        {"plain", QStringLiteral("a,b\r\nc,d"), {{"a", "b"}, {"c", "d"}}},
        {"comma inside quotes", QStringLiteral("\"杭州,西湖\",x"), {{"杭州,西湖", "x"}}},
        {"line breaks inside quotes",
         QStringLiteral("\"l1\r\nl2\nl3\rl4\",x\r\ny"),
         {{"l1\r\nl2\nl3\rl4", "x"}, {"y"}}},
        {"doubled quote", QStringLiteral("\"say \"\"hi\"\"\",\"\"\"\""), {{"say \"hi\"", "\""}}},
        {"empty quoted field", QStringLiteral("\"\",b"), {{"", "b"}}},
        {"blanks before the quote", QStringLiteral(" \t\"a,b\" ,c"), {{"a,b ", "c"}}},
        {"stray quotes are removed", QStringLiteral("5\"屏,a\"b\"c"), {{"5屏", "abc"}}},
        {"text after the closing quote", QStringLiteral("\"a\"b\"c,d"), {{"abc", "d"}}},
        {"a quote never closed quotes nothing", QStringLiteral("\"a,b\r\nc"), {{"a", "b"}, {"c"}}},
        {"a quote inside a field opens nothing",
         QStringLiteral("a\"b,c\r\nd\"e"),
         {{"ab", "c"}, {"de"}}},
    };
    for (const RecordCase &c : cases) {
        QList<QStringList> expected;
        for (const auto &record : c.records) {
            QStringList fields;
            for (const char *field : record)
                fields.append(QString::fromUtf8(field));
            expected.append(fields);
        }
        QList<QStringList> split;
        // Records are cut first, so line breaks inside quotes stay in one record before its fields
        // are split.
        for (const QString &record : CsvFile::splitRecords(c.text))
            split.append(CsvFile::splitFields(record));
        EXPECT_EQ(split, expected) << c.name;
    }
}

// A cell written by the export reads back as the same cell; a cell without a
// comma, quote or line break is written as it is.
TEST(CsvFile, ExportedFieldsReadBackUnchanged)
{
    const QStringList cells{
        QStringLiteral("杭州市,西湖区"),
        QStringLiteral("第一行\r\n第二行"),
        QStringLiteral("a\nb"),
        QStringLiteral("5\"屏\""),
        QStringLiteral("\""),
        QString(),
        QStringLiteral("plain text"),
        QStringLiteral("\",\r\n\""),
        QStringLiteral("   "),
    };
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        CsvFile::appendField(line, cells.at(i));
    }
    // The extra CRLF and record show that the quoted line breaks in the cells do not end the first
    // record.
    const QStringList records = CsvFile::splitRecords(line + QStringLiteral("\r\nnext"));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(CsvFile::splitFields(records.first()), cells);

    // Only a comma, quote, CR or LF forces quoting, and inner quotes are doubled; a tab is written
    // bare.
    const std::pair<QString, QString> written[] = {
        {QStringLiteral("plain text"), QStringLiteral("plain text")},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("5\""), QStringLiteral("\"5\"\"\"")},
        {QStringLiteral("a\rb"), QStringLiteral("\"a\rb\"")},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb")},
    };
    for (const auto &[cell, text] : written) {
        QString out;
        CsvFile::appendField(out, cell);
        EXPECT_EQ(out, text) << cell.toStdString();
    }
}

TEST(CsvFile, ProposedNamesAndMessages)
{
    // The export name is the prefix, then csv, then the date as year, month and day digits.
    EXPECT_EQ(CsvFile::proposedExportName(QStringLiteral("已买_"), QDate(2026, 3, 4)),
              QStringLiteral("已买_csv20260304"));
    EXPECT_EQ(CsvFile::importProgressCaption(3, 10), QStringLiteral("正在从文件导入数据...(3/10)"));
    // Without a failure kind the message opens with the general import failure text. DiskFull and
    // DiskError change only that opening, and in each case the count of imported items and the
    // ERROR text follow.
    EXPECT_EQ(CsvFile::importFailureMessage(2, QStringLiteral("boom")),
              QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 2 项已被导入.ERROR:boom"));
    EXPECT_EQ(CsvFile::importFailureMessage(0, QStringLiteral("database or disk is full"),
                                            CsvFile::ImportFailure::DiskFull),
              QStringLiteral("磁盘已满，无法写入数据文件，请清理磁盘空间后再导入.\r\n"
                             "其中 0 项已被导入.ERROR:database or disk is full"));
    EXPECT_TRUE(
        CsvFile::importFailureMessage(1, QStringLiteral("disk I/O error"),
                                      CsvFile::ImportFailure::DiskError)
            .startsWith(QStringLiteral("读写数据文件失败，请检查磁盘后再导入.\r\n其中 1 项")));
}

} // namespace
