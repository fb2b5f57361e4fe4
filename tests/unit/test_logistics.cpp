/*
 * Checks the logistics company table: search and name lookup through LogisticsStore, CSV export as
 * GBK with CR LF, and base data import, which replaces the table with the rows of a chosen file.
 * The fixture gets its database, temporary folder, recording prompt, progress panel and log from
 * TestContext, empties TB_Logistics before each test and fills it with plain SQL through insert().
 * An import goes through a file dialog, a confirmation question and the progress panel. The tests
 * check its outcome, the stored rows, every message shown and the log lines it writes.
 */
#include "logistics/logisticsexport.h"
#include "logistics/logisticsimport.h"
#include "logistics/logisticsstore.h"
#include "testcontext.h"
#include "text/csvfile.h"
#include "text/gbk.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

// Failures show the three columns of a company.
static void PrintTo(const LogisticsCompany &c, std::ostream *os)
{
    *os << '{' << c.companyId.toStdString() << '|' << c.companyName.toStdString() << '|'
        << c.buttonId.toStdString() << '}';
}

namespace {

// The Chinese literals in these tests are UTF-8 bytes, so they are read as UTF-8.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Fields go in the order id, name, button code, the order in which LogisticsCompany is
// brace-initialised and compared in these tests.
LogisticsCompany company(const char *id, const char *name, const char *code)
{
    return {text(id), text(name), text(code)};
}

class LogisticsTest : public ::testing::Test, protected TestContext
{
protected:
    // Each test starts from a list of its own, not the one a new store has.
    void SetUp() override { db.exec(QStringLiteral("delete from TB_Logistics")); }

    // Rows are written with plain SQL rather than through the import, so a test controls every
    // stored value, blanks included.
    void insert(const QVector<LogisticsCompany> &companies)
    {
        for (const LogisticsCompany &c : companies)
            db.exec(QStringLiteral(
                        "insert into TB_Logistics(Company_ID,company_name,ButtonID) values(?,?,?)"),
                    {c.companyId, c.companyName, c.buttonId});
    }

    // An empty search returns every row; the expected lists assume the rows come back in the order
    // they were inserted.
    QVector<LogisticsCompany> stored() { return LogisticsStore(db).search(QString()); }
};

// --- Search and lookup -------------------------------------------------------

class LogisticsSearchTest : public LogisticsTest
{
protected:
    void SetUp() override
    {
        LogisticsTest::SetUp();
        // The names hold an apostrophe, a percent sign and an underscore, so the search must match
        // them as plain characters.
        insert({company("1", "顺丰速运", "SF"), company("2", "申通快递", "STO"),
                company("3", "O'Brien", "OB"), company("4", "100%达", "PCT"),
                company("5", "圆通_快递", "YTO"), company("6", "中通快递", "ZTO"),
                company("7", "韵达", "YUNDA")});
    }

    QStringList codesFound(const QString &searchText)
    {
        QStringList codes;
        for (const LogisticsCompany &c : LogisticsStore(db).search(searchText))
            codes.append(c.buttonId);
        return codes;
    }
};

TEST_F(LogisticsSearchTest, MatchesInsideNameOrCode)
{
    const QStringList all = {QStringLiteral("SF"),   QStringLiteral("STO"), QStringLiteral("OB"),
                             QStringLiteral("PCT"),  QStringLiteral("YTO"), QStringLiteral("ZTO"),
                             QStringLiteral("YUNDA")};
    // The cases pin the rules: a blank search matches all rows, "TO" finds codes, "und" finds
    // "YUNDA" whatever its letter case, and "%", "_" and "'" each match only the name that really
    // holds them.
    const struct
    {
        const char *search;
        QStringList codes;
    } cases[] = {
        {"", all},
        {"   ", all},
        {"通", {QStringLiteral("STO"), QStringLiteral("YTO"), QStringLiteral("ZTO")}},
        {"TO", {QStringLiteral("STO"), QStringLiteral("YTO"), QStringLiteral("ZTO")}},
        {"und", {QStringLiteral("YUNDA")}},
        {"O'B", {QStringLiteral("OB")}},
        {"'", {QStringLiteral("OB")}},
        {"%", {QStringLiteral("PCT")}},
        {"_", {QStringLiteral("YTO")}},
        {"通_快", {QStringLiteral("YTO")}},
        {"\\", {}},
        {"邮政", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(codesFound(text(c.search)), c.codes) << "search: " << c.search;
}

TEST_F(LogisticsSearchTest, ResultsCarryAllThreeColumns)
{
    // The full name with its apostrophe finds exactly one row, and all three columns come back.
    const QVector<LogisticsCompany> found = LogisticsStore(db).search(QStringLiteral("O'Brien"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first(), company("3", "O'Brien", "OB"));
}

TEST_F(LogisticsSearchTest, CompanyByExactName)
{
    // A second row shares the name but has blanks around its id and code; the lookup still returns
    // row 1.
    insert({company(" 8", "顺丰速运", " SF2 ")});
    LogisticsStore store(db);
    // The first row of that name, its values as stored.
    EXPECT_EQ(store.companyByName(text("顺丰速运")), company("1", "顺丰速运", "SF"));
    EXPECT_EQ(store.companyByName(text("O'Brien")), company("3", "O'Brien", "OB"));
    for (const char *name : {"顺丰", "", "%"})
        EXPECT_FALSE(store.companyByName(text(name)).has_value()) << name;
}

// An order's company name finds its company whatever the letter case of its
// Latin letters and whatever blanks trail either name; a blank in front or
// inside still makes another name.
TEST_F(LogisticsTest, CompanyByNameIgnoresCaseAndTrailingBlanks)
{
    // The stored "SF Express " carries a trailing blank, which the lookup must ignore.
    insert({company("1", "SF Express ", "SF"), company("2", "圆通速递", "YTO"),
            company("3", "ems", "EMS")});
    const struct
    {
        const char *orderCompany;
        const char *code; // "" when no company is found
    } cases[] = {
        {"SF Express", "SF"}, {"sf express", "SF"}, {"SF EXPRESS   ", "SF"},
        {"圆通速递 ", "YTO"}, {"EMS", "EMS"},       {"Ems  ", "EMS"},
        {" ems", ""},         {"SFExpress", ""},    {"圆通", ""},
    };
    LogisticsStore store(db);
    for (const auto &c : cases) {
        // A miss gives an empty optional, and the check compares an empty code against it.
        const std::optional<LogisticsCompany> found = store.companyByName(text(c.orderCompany));
        EXPECT_EQ(found ? found->buttonId : QString(), text(c.code))
            << "order company: \"" << c.orderCompany << '"';
    }
}

TEST(LogisticsStoreCaption, CountsRows)
{
    // The caption shows the count as a plain number, zero included.
    EXPECT_EQ(LogisticsStore::totalCaption(0), text("当前显示: 共 0 项"));
    EXPECT_EQ(LogisticsStore::totalCaption(12), text("当前显示: 共 12 项"));
}

// --- Export ------------------------------------------------------------------

TEST_F(LogisticsTest, ExportWritesCodeAndNameAsGbkWithCrLf)
{
    // The code column is written before the name, and an empty code leaves the line starting with
    // a comma.
    const QString file = folder.file(QStringLiteral("out.csv"));
    QString error;
    ASSERT_TRUE(LogisticsExport::write(
        file, {company("1", "顺丰速运", "SF"), company("2", "O'Brien", "")}, &error))
        << error.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("out.csv")),
              Gbk::encode(text("编码,快递公司名称\r\nSF,顺丰速运\r\n,O'Brien\r\n")));

    // An empty list gives the header alone.
    ASSERT_TRUE(LogisticsExport::write(file, {}, &error));
    EXPECT_EQ(folder.read(QStringLiteral("out.csv")), Gbk::encode(text("编码,快递公司名称\r\n")));
}

TEST_F(LogisticsTest, ExportAsksForFileAndConfirms)
{
    // The prompt records every file dialog and message; with no next file name set, the dialog
    // counts as cancelled.
    RecordingPrompt prompt;
    const QDate today(2026, 3, 7);
    const QVector<LogisticsCompany> rows = {company("1", "顺丰速运", "SF")};

    // Cancelled: nothing written, nothing shown.
    EXPECT_FALSE(LogisticsExport::ExportCSV(prompt, rows, today));
    // The proposed file name ends in the digits of the given day, so it is fixed by the date
    // passed in and not by the clock.
    EXPECT_EQ(prompt.proposedNames, QStringList{text("快递_csv20260307")});
    EXPECT_EQ(prompt.dialogTitles, QStringList{text("导出数据")});
    EXPECT_TRUE(prompt.shown.isEmpty());

    const QString file = folder.file(QStringLiteral("快递.csv"));
    prompt.setNextFileName(file);
    EXPECT_TRUE(LogisticsExport::ExportCSV(prompt, rows, today));
    EXPECT_EQ(folder.read(QStringLiteral("快递.csv")),
              Gbk::encode(text("编码,快递公司名称\r\nSF,顺丰速运\r\n")));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.lastText(), text("完成数据导出,请确认."));
    EXPECT_EQ(prompt.shown.constLast().icon, Prompt::Icon::Information);

    // A file that cannot be written is reported as an error.
    prompt.setNextFileName(folder.file(QStringLiteral("missing/folder/x.csv")));
    EXPECT_FALSE(LogisticsExport::ExportCSV(prompt, rows, today));
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown.constLast().icon, Prompt::Icon::Error);
}

// --- Base data import --------------------------------------------------------

class LogisticsImportTest : public LogisticsTest
{
protected:
    // The one old row shows whether an import really replaced the table.
    void SetUp() override
    {
        LogisticsTest::SetUp();
        insert({company("old", "旧公司", "OLD")});
    }

    // Writes `lines` (UTF-8 text) as a GBK file with CR LF and imports it,
    // answering the dialog with it.
    OperationOutcome importLines(const QStringList &lines)
    {
        folder.write(QStringLiteral("base.csv"), CsvFile::encodeLines(lines));
        return importFile(folder.file(QStringLiteral("base.csv")));
    }

    // The next file name answers the file dialog, and each call builds a new LogisticsImport on
    // the fixture's operation.
    OperationOutcome importFile(const QString &fileName)
    {
        prompt.setNextFileName(fileName);
        LogisticsImport import(operation());
        return import.importBaseData();
    }

    static QString header() { return QStringLiteral("Company_ID,Company_Name,ButtonID"); }
};

TEST_F(LogisticsImportTest, ReplacesTableWithFileRows)
{
    // The empty line and the blank-only line are skipped and not counted, so only two rows are
    // stored.
    const OperationOutcome result = importLines({header(), text("1,顺丰速运,SF"), QString(),
                                                 QStringLiteral("   "), text("2,申通快递,STO")});
    EXPECT_TRUE(result.ran());
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(stored(), (QVector<LogisticsCompany>{company("1", "顺丰速运", "SF"),
                                                   company("2", "申通快递", "STO")}));

    EXPECT_EQ(prompt.dialogTitles,
              QStringList{text("导入数据-格式: Company_ID,Company_Name,ButtonID")});
    EXPECT_EQ(prompt.filters, QStringList{text("*.csv(csv格式或文本)|*.csv;*.txt")});
    // Two messages are shown: the question before the import, then a notice with the number of
    // rows.
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_TRUE(prompt.shown[0].question);
    EXPECT_EQ(prompt.shown[0].text, text("请确认是否要从文件导入数据?"));
    EXPECT_EQ(prompt.shown[0].icon, Prompt::Icon::Question);
    EXPECT_EQ(prompt.shown[1].text, text("导入数据,请确认. 共 2 项"));
    EXPECT_EQ(prompt.shown[1].icon, Prompt::Icon::Information);
    EXPECT_EQ(prompt.shown[1].caption, text("提示"));

    // The panel is set up, shown while the lines are read and hidden at the end.
    EXPECT_EQ(progress.calls, (QStringList{QStringLiteral("panel 0"), QStringLiteral("show"),
                                           QStringLiteral("hide")}));
    // The first caption counts the header as line 1 and every line of the
    // file, the blank ones included.
    ASSERT_GE(progress.captions.size(), 2);
    EXPECT_EQ(progress.captions[0], text("正在从文件导入数据..."));
    EXPECT_EQ(progress.captions[1], text("正在从文件导入数据...(2/5)"));
    // A clean import writes nothing to the log.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(LogisticsImportTest, FieldsAreStoredAsWritten)
{
    // Blanks, tabs, quotes and apostrophes are kept as written, and ",," still gives one row of
    // three empty fields.
    const OperationOutcome result =
        importLines({header(), text(" 1 , 顺丰 速运 ,SF "), text("2,\t\"申通\"\t,STO"),
                     text("3,O'Brien's,O'B"), text(",,")});
    EXPECT_FALSE(result.failed()) << prompt.lastText().toStdString();
    EXPECT_EQ(result.count, 4);
    EXPECT_EQ(stored(),
              (QVector<LogisticsCompany>{company(" 1 ", " 顺丰 速运 ", "SF "),
                                         company("2", "\t\"申通\"\t", "STO"),
                                         company("3", "O'Brien's", "O'B"), company("", "", "")}));
}

TEST_F(LogisticsImportTest, HeaderOnlyOrEmptyFileEmptiesTable)
{
    // A file with only the header and a file with no lines both empty the table; the old row is
    // put back before each pass.
    for (const QStringList &lines : {QStringList{header()}, QStringList{}}) {
        insert({company("old", "旧公司", "OLD")});
        const OperationOutcome result = importLines(lines);
        EXPECT_FALSE(result.failed());
        EXPECT_EQ(result.count, 0);
        EXPECT_TRUE(stored().isEmpty());
        EXPECT_EQ(prompt.lastText(), text("导入数据,请确认. 共 0 项"));
        EXPECT_FALSE(progress.visible);
    }
}

TEST_F(LogisticsImportTest, WrongFieldCountEndsImportKeepingEarlierRows)
{
    const struct
    {
        const char *badLine;
        const char *loggedValues;
        int fieldCount;
    } cases[] = {
        {"3,韵达", "'3','韵达'", 2},
        {"3,韵达,YUNDA,extra", "'3','韵达','YUNDA','extra'", 4},
        {"3,O'Neil", "'3','O''Neil'", 2},
        {"韵达", "'韵达'", 1},
    };
    for (const auto &c : cases) {
        const OperationOutcome result =
            importLines({header(), text("1,顺丰速运,SF"), text("2,申通快递,STO"), text(c.badLine),
                         text("4,中通快递,ZTO")});
        EXPECT_TRUE(result.failed()) << c.badLine;
        EXPECT_EQ(result.count, 2);
        EXPECT_EQ(stored(), (QVector<LogisticsCompany>{company("1", "顺丰速运", "SF"),
                                                       company("2", "申通快递", "STO")}));
        EXPECT_EQ(prompt.lastText(),
                  CsvFile::importFailureMessage(
                      2, QStringLiteral("第 4 行有 %1 个字段, 应为 3 个").arg(c.fieldCount)));
        EXPECT_TRUE(prompt.lastText().startsWith(
            text("导入失败请检查csv文件内容是否正确.\r\n其中 2 项已被导入.ERROR:")));
        EXPECT_EQ(prompt.shown.constLast().icon, Prompt::Icon::Warning);
        // The last log line is the insert statement with the bad line's values as quoted literals.
        EXPECT_EQ(log.lines().constLast(),
                  QStringLiteral("ERR:insert into TB_logistics(company_id,company_name,buttonid)"
                                 "\r\nSelect ") +
                      text(c.loggedValues));
        EXPECT_FALSE(progress.visible);
    }
}

TEST_F(LogisticsImportTest, StoreRefusingALineKeepsEarlierRows)
{
    // The trigger makes the database refuse any row whose code is BAD, a failure that happens in
    // the middle of the file.
    db.exec(QStringLiteral("create trigger refuse before insert on TB_Logistics "
                           "when new.ButtonID='BAD' begin select raise(abort,'refused'); end"));
    const OperationOutcome result =
        importLines({header(), text("1,顺丰速运,SF"), text("2,坏,BAD"), text("3,中通快递,ZTO")});
    // Row 1 stays, the refused row 2 and the later row 3 are not stored, and the message carries
    // the database's own text.
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(stored(), QVector<LogisticsCompany>{company("1", "顺丰速运", "SF")});
    EXPECT_EQ(prompt.lastText(), CsvFile::importFailureMessage(1, QStringLiteral("refused")));
    EXPECT_EQ(log.lines().constLast(),
              text("ERR:insert into TB_logistics(company_id,company_name,buttonid)\r\n"
                   "Select '2','坏','BAD'"));
}

TEST_F(LogisticsImportTest, UnreadableFileChangesNothing)
{
    // A missing file and a folder path both fail before the table is touched, so the old row
    // survives.
    for (const QString &fileName :
         {folder.file(QStringLiteral("missing.csv")), folder.path() /* a folder */}) {
        const OperationOutcome result = importFile(fileName);
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(result.count, 0);
        EXPECT_EQ(stored(), QVector<LogisticsCompany>{company("old", "旧公司", "OLD")});
        EXPECT_TRUE(prompt.lastText().startsWith(
            text("导入失败请检查csv文件内容是否正确.\r\n其中 0 项已被导入.ERROR:")))
            << prompt.lastText().toStdString();
        // The message is longer than the failure text with an empty reason, so some reason is
        // added.
        EXPECT_GT(prompt.lastText().size(), CsvFile::importFailureMessage(0, QString()).size());
        EXPECT_EQ(prompt.shown.constLast().icon, Prompt::Icon::Warning);
        EXPECT_FALSE(progress.visible);
    }
}

TEST_F(LogisticsImportTest, ReadsGbkAndUtf8Files)
{
    // The lines end in CR LF, in LF alone and in CR alone. GBK, UTF-8 and UTF-8 with a byte order
    // mark must each give the same two rows.
    const QString content =
        text("Company_ID,Company_Name,ButtonID\r\n1,顺丰速运,SF\n2,邮政EMS,EMS\r");
    const QByteArray encodings[] = {Gbk::encode(content), content.toUtf8(),
                                    QByteArray("\xEF\xBB\xBF") + content.toUtf8()};
    for (const QByteArray &bytes : encodings) {
        folder.write(QStringLiteral("base.csv"), bytes);
        const OperationOutcome result = importFile(folder.file(QStringLiteral("base.csv")));
        EXPECT_EQ(result.count, 2) << prompt.lastText().toStdString();
        EXPECT_EQ(stored(), (QVector<LogisticsCompany>{company("1", "顺丰速运", "SF"),
                                                       company("2", "邮政EMS", "EMS")}));
    }
}

TEST_F(LogisticsImportTest, CancelOrNoOrBusyChangesNothing)
{
    const QString file = folder.file(QStringLiteral("base.csv"));
    folder.write(QStringLiteral("base.csv"), CsvFile::encodeLines({header(), text("1,顺丰,SF")}));
    // One import object serves all three calls, so nothing left over from an earlier call may
    // start a later one.
    LogisticsImport import(operation());

    // No file chosen: no question.
    EXPECT_FALSE(import.importBaseData().ran());
    EXPECT_TRUE(prompt.shown.isEmpty());

    // The question answered No.
    prompt.setNextFileName(file);
    prompt.setNextAnswer(false);
    EXPECT_FALSE(import.importBaseData().ran());
    EXPECT_EQ(prompt.shown.size(), 1);

    // Another operation holds the progress panel: nothing is asked.
    progress.visible = true;
    prompt.setNextFileName(file);
    EXPECT_FALSE(import.importBaseData().ran());
    EXPECT_EQ(prompt.shown.size(), 1);
    // Only two file dialogs were opened in three calls: while the panel is busy the import stops
    // before asking for a file.
    EXPECT_EQ(prompt.dialogTitles.size(), 2);

    EXPECT_EQ(stored(), QVector<LogisticsCompany>{company("old", "旧公司", "OLD")});
    // The panel was never touched, so the operation that holds it is not disturbed.
    EXPECT_TRUE(progress.calls.isEmpty());
}

} // namespace
