/*
 * Tests for OrderImport::ImportData on the bought (Source) and sold (Object) sides, in replace and
 * append mode. Each import writes bytes into the test folder, queues the file's name in the
 * recording prompt and runs a fresh OrderImport: importLines encodes lines, importBytes writes
 * them, run imports. existing seeds a row for an owner and orders reads owners' order numbers
 * back, so a test can see what replace mode deleted and what a failure kept. Checks cover stored
 * columns, prompt texts and icons, progress calls, the error log and open transactions.
 * ImportEventsTest adds an application event loop, so a timer can write a setting during an
 * import.
 */
#include "orders/listoperations.h"
#include "orders/orderimport.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "session/eventwait.h"
#include "session/sessionstate.h"
#include "store/parameters.h"
#include "store/storeopener.h"
#include "store/transaction.h"
#include "testcontext.h"
#include "text/csvfile.h"
#include "text/gbk.h"

#include <QDateTime>
#include <QTimer>

#include "coreapplicationsuite.h"

#include <gtest/gtest.h>

namespace {

// The bought-side account; bought rows are stored with it as their nick.
const QString Buyer = QStringLiteral("buyer");
// A sub-account: its orders are stored under its shop's name.
const QString Seller = QStringLiteral("shop:seller");
// The owner that sold rows imported under Seller are expected to carry.
const QString SellerShop = QStringLiteral("shop");

// Both headers are the template captions; the import skips the first line whatever it holds, so
// some tests use any text instead.
const QString BoughtHeader = QStringLiteral("订单号(买),订单号(卖),发货方式,物流公司,运单号码,"
                                            "收货地址,收货人,手机,电话");
const QString SoldHeader = QStringLiteral("订单号(卖),订单号(买),发货方式,物流公司,运单号码,"
                                          "收货地址,收货人,手机,电话,识别码,交易备注旗帜,交易备注");

// A line of `count` fields "p1" ... "pN" with the order number first.
QString lineOf(const QString &order, int count)
{
    // lineOf("N1", 9) gives "N1,p2,p3,p4,p5,p6,p7,p8,p9".
    QStringList fields{order};
    for (int i = 2; i <= count; ++i)
        fields.append(QStringLiteral("p%1").arg(i));
    return fields.join(QLatin1Char(','));
}

class ImportTest : public ::testing::Test, protected TestContext
{
protected:
    void SetUp() override
    {
        // Only the names are set here; tests that need a side's shop set it themselves.
        state.TLOGIN.SourceName = Buyer;
        state.TLOGIN.ObjectName = Seller;
    }

    // Writes the lines (GBK, CR LF) and imports them with every question
    // answered yes.
    OperationOutcome importLines(OrderSide side, const QStringList &lines, bool append = false)
    {
        return importBytes(side, CsvFile::encodeLines(lines), append);
    }

    OperationOutcome importBytes(OrderSide side, const QByteArray &bytes, bool append = false)
    {
        // The counter gives every import its own file, in1.csv, in2.csv and so on, so a test
        // importing several times never reuses a file.
        const QString name = QStringLiteral("in%1.csv").arg(++m_files);
        folder.write(name, bytes);
        prompt.setNextFileName(folder.file(name));
        return run(side, append);
    }

    OperationOutcome run(OrderSide side, bool append)
    {
        OrderImport import(operation());
        return import.ImportData(side, append);
    }

    // An existing row of an account, to see what replace mode deletes.
    void existing(OrderSide side, const QString &account, const QString &order)
    {
        // Bought rows are owned through nick, sold rows through seller_nick; only owner and order
        // number are set, every other column keeps its default.
        db.exec(side == OrderSide::Source
                    ? QStringLiteral("insert into TB_Order_Source(nick, bizOrderId) values (?, ?)")
                    : QStringLiteral(
                          "insert into TB_Order_Object(seller_nick, bizOrderId) values (?, ?)"),
                {account, order});
    }

    // The order numbers of an owner's rows in insertion order.
    QStringList orders(OrderSide side, const QString &account)
    {
        // uniqid order is insertion order, so appended rows come after the seeded ones.
        Statement query = db.prepare(
            side == OrderSide::Source
                ? QStringLiteral(
                      "select bizOrderId from TB_Order_Source where nick=? order by uniqid")
                : QStringLiteral("select bizOrderId from TB_Order_Object where seller_nick=? "
                                 "order by uniqid"),
            {account});
        QStringList result;
        while (query.next())
            result.append(query.text(0));
        return result;
    }

    // Every column of the sold rows that an import sets, in file order, then
    // doctype, owner and status.
    QList<QStringList> soldRows()
    {
        // The column order here fixes the 15 positions the expected rows below use.
        Statement query = db.prepare(QStringLiteral(
            "select bizOrderId, bizOrderId_fk, logistics_type, logistics_company, logistics_id,"
            " addr, receiver_name, receiver_mobile, receiver_phone, identcode, tag_color,"
            " tag_memo, doctype, seller_nick, trade_status from TB_Order_Object order by uniqid"));
        QList<QStringList> rows;
        while (query.next()) {
            QStringList row;
            for (int c = 0; c < 15; ++c)
                row.append(query.text(c));
            rows.append(row);
        }
        return rows;
    }

private:
    int m_files = 0;
};

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

TEST_F(ImportTest, SoldLinesOfNineTenAndTwelveFields)
{
    // dealtime is stored to the second, so the window is widened by a second on each side of the
    // import.
    const QDateTime before = clock.now().addSecs(-1);
    // Lines of 9, 10 and 12 fields: missing trailing fields are stored empty, and each row gets
    // doctype 2, owner shop and status 2.
    const OperationOutcome result =
        importLines(OrderSide::Object,
                    {SoldHeader, QStringLiteral("S1,B1,快递,顺丰,SF1,杭州市西湖区,张三,139,0571"),
                     QStringLiteral("S2,B2,快递,中通,ZT2,上海市,李四,138,,ID2"),
                     QStringLiteral("S3,,虚拟物品,,,北京市,王五,137,010,ID3,红色,先发")});
    const QDateTime after = clock.now().addSecs(1);

    EXPECT_EQ(result.status, OperationOutcome::Status::Done);
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(soldRows(),
              (QList<QStringList>{texts({"S1", "B1", "快递", "顺丰", "SF1", "杭州市西湖区", "张三",
                                         "139", "0571", "", "", "", "2", "shop", "2"}),
                                  texts({"S2", "B2", "快递", "中通", "ZT2", "上海市", "李四", "138",
                                         "", "ID2", "", "", "2", "shop", "2"}),
                                  texts({"S3", "", "虚拟物品", "", "", "北京市", "王五", "137",
                                         "010", "ID3", "红色", "先发", "2", "shop", "2"})}));
    // Every row gets the store's current date and time.
    Statement times = db.prepare(QStringLiteral("select dealtime from TB_Order_Object"));
    while (times.next()) {
        const QDateTime dealtime =
            QDateTime::fromString(times.text(0), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        EXPECT_TRUE(dealtime >= before && dealtime <= after) << times.text(0).toStdString();
    }

    EXPECT_EQ(prompt.dialogTitles, QStringList{QStringLiteral("导入数据")});
    // The filter is written with a "|" between description and pattern.
    EXPECT_EQ(prompt.filters,
              QStringList{QStringLiteral("CSV格式或文本格式(*.csv;*.txt)|*.csv;*.txt")});
    // Two boxes: the yes/no question before the import, then the result with its count.
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("请确认是否要从文件导入数据?"));
    EXPECT_TRUE(prompt.shown[0].question);
    EXPECT_EQ(prompt.shown[1].text, QStringLiteral("完成导入数据,请确认. 共 3 项,请确认"));
    EXPECT_EQ(prompt.shown[1].icon, Prompt::Icon::Information);
    // The progress panel is panel 1 for the sold side; the bought side uses panel 0, checked in
    // the next test.
    EXPECT_EQ(progress.calls, texts({"panel 1", "show", "hide"}));
    EXPECT_EQ(progress.captions.value(0), QStringLiteral("正在从文件导入数据..."));
    // A successful import logs nothing.
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(ImportTest, BoughtLinesBelongToTheBuyerAsShipped)
{
    const OperationOutcome result =
        importLines(OrderSide::Source,
                    {BoughtHeader, QStringLiteral("B1,S1,快递,顺丰,SF1,杭州,张三,139,0571")});
    EXPECT_EQ(result.count, 1);
    Statement row = db.prepare(QStringLiteral(
        "select nick, trade_status, doctype, bizOrderId, bizOrderId_fk, logistics_id,"
        " receiver_phone, dealtime from TB_Order_Source"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.text(0), Buyer);
    // Imported bought rows get status 1, sold rows status 2.
    EXPECT_EQ(row.integer(1), 1);
    EXPECT_EQ(row.integer(2), 2);
    EXPECT_EQ(row.text(3), QStringLiteral("B1"));
    EXPECT_EQ(row.text(4), QStringLiteral("S1"));
    EXPECT_EQ(row.text(5), QStringLiteral("SF1"));
    EXPECT_EQ(row.text(6), QStringLiteral("0571"));
    // dealtime is filled in here as well, from the store's clock.
    EXPECT_FALSE(row.text(7).isEmpty());
    EXPECT_FALSE(row.next());
    EXPECT_EQ(progress.calls.value(0), QStringLiteral("panel 0"));
}

// The bought side takes exactly 9 fields, the sold side 9, 10 or 12; any
// other count ends the import at that line.
TEST_F(ImportTest, FieldCounts)
{
    struct Case
    {
        OrderSide side;
        int fields;
        bool accepted;
    };
    const Case cases[] = {
        {OrderSide::Source, 8, false},  {OrderSide::Source, 9, true},
        {OrderSide::Source, 10, false}, {OrderSide::Object, 8, false},
        {OrderSide::Object, 9, true},   {OrderSide::Object, 10, true},
        {OrderSide::Object, 11, false}, {OrderSide::Object, 12, true},
        {OrderSide::Object, 13, false},
    };
    for (const Case &c : cases) {
        // Each case gets its own order number, so the contains check finds only that case's row;
        // append mode keeps earlier cases' rows from being deleted.
        const QString order = QStringLiteral("N%1-%2").arg(int(c.side)).arg(c.fields);
        const OperationOutcome result = importLines(
            c.side, {QStringLiteral("header"), lineOf(order, c.fields)}, /*append=*/true);
        const std::string label = order.toStdString();
        // The static acceptsFieldCount agrees with what ImportData does with the same count.
        EXPECT_EQ(OrderImport::acceptsFieldCount(c.side, c.fields), c.accepted) << label;
        EXPECT_EQ(result.failed(), !c.accepted) << label;
        EXPECT_EQ(result.count, c.accepted ? 1 : 0) << label;
        EXPECT_EQ(orders(c.side, c.side == OrderSide::Source ? Buyer : SellerShop).contains(order),
                  c.accepted)
            << label;
        if (!c.accepted) {
            // The single data line is the rejected one, so the message says 0 were imported.
            EXPECT_TRUE(prompt.lastText().startsWith(
                QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 0 项已被导入.ERROR:")))
                << label;
            EXPECT_EQ(prompt.shown.last().icon, Prompt::Icon::Warning) << label;
        }
    }
}

// A line that ends the import, or a statement the store refuses: appending
// keeps the rows before it; replacing leaves the account's orders exactly as
// they were (a shop of seven orders keeps its seven) and imports none. The
// message says how many were imported; the log shows the failed statement
// with the values it had.
TEST_F(ImportTest, FailureKeepsEarlierRowsOnlyWhenAppending)
{
    // The trigger makes the store abort any TB_Order_Source insert whose order number is 'bad', so
    // a nine-field line can still fail at insert time.
    db.exec(
        QStringLiteral("create trigger refuse before insert on TB_Order_Source"
                       " when new.bizOrderId = 'bad' begin select raise(abort, 'refused'); end"));
    struct Case
    {
        const char *name;
        OrderSide side;
        bool append;
        QString badLine;
        QString error;        // the error the message ends with; empty: any
        QString loggedEnding; // how the logged statement ends
    };
    // Eleven fields, which the sold side refuses; the apostrophe is logged as 'O''Neil', the value
    // written as an SQL literal.
    const QString elevenFields = QStringLiteral("bad,a,b,c,d,e,f,g,h,i,O'Neil");
    // Logged values start with owner and status, then the line's fields.
    const QString soldLogged =
        QStringLiteral("'shop',2,'bad','a','b','c','d','e','f','g','h','i','O''Neil')");
    const QString boughtLogged =
        QStringLiteral("'buyer',1,'bad','p2','p3','p4','p5','p6','p7','p8','p9')");
    const Case cases[] = {
        {"sold, wrong field count, replace", OrderSide::Object, false, elevenFields, QString(),
         soldLogged},
        {"sold, wrong field count, append", OrderSide::Object, true, elevenFields, QString(),
         soldLogged},
        {"bought, store refusal, replace", OrderSide::Source, false,
         lineOf(QStringLiteral("bad"), 9), QStringLiteral("refused"), boughtLogged},
        {"bought, store refusal, append", OrderSide::Source, true, lineOf(QStringLiteral("bad"), 9),
         QStringLiteral("refused"), boughtLogged},
    };
    for (const Case &c : cases) {
        const std::string label = c.name;
        const QString owner = c.side == OrderSide::Source ? Buyer : SellerShop;
        // Emptying the table per case and noting the log size makes the seven seeded rows and the
        // one new log line belong to this case alone.
        db.exec(QStringLiteral("delete from ") + ListOperations::tableOf(c.side));
        const qsizetype logged = log.lines().size();
        QStringList before;
        for (int i = 1; i <= 7; ++i) {
            before.append(QStringLiteral("old%1").arg(i));
            existing(c.side, owner, before.last());
        }
        const QString header = c.side == OrderSide::Source ? BoughtHeader : SoldHeader;
        // Header, N1, a blank line that is skipped, N2 (12 fields sold, 9 bought), the bad line,
        // then N4, which is never reached.
        const OperationOutcome result =
            importLines(c.side,
                        {header, lineOf(QStringLiteral("N1"), 9), QString(),
                         c.side == OrderSide::Object ? lineOf(QStringLiteral("N2"), 12)
                                                     : lineOf(QStringLiteral("N2"), 9),
                         c.badLine, lineOf(QStringLiteral("N4"), 9)},
                        c.append);

        // Appending commits N1 and N2 before the bad line, so 2; replacing rolls the whole import
        // back, delete included, so 0 and the seven old rows stay.
        const int kept = c.append ? 2 : 0;
        EXPECT_EQ(result.status, OperationOutcome::Status::Failed) << label;
        EXPECT_EQ(result.count, kept) << label;
        EXPECT_EQ(orders(c.side, owner), c.append ? before + texts({"N1", "N2"}) : before) << label;
        const QString message = prompt.lastText();
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 %1 项已被导入.ERROR:")
                .arg(kept)))
            << label << ": " << message.toStdString();
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(message.endsWith(c.error)) << label;
        }
        EXPECT_EQ(prompt.shown.last().icon, Prompt::Icon::Warning) << label;
        // Each failure writes exactly one log line: the failed insert.
        ASSERT_EQ(log.lines().size(), logged + 1) << label;
        const QString statement = log.lines().last();
        // The logged statement starts with the table and its column list broken over CR LF lines.
        EXPECT_TRUE(statement.startsWith(QStringLiteral("ERR:Insert Into ") +
                                         ListOperations::tableOf(c.side) + QStringLiteral("(\r\n")))
            << label << ": " << statement.toStdString();
        EXPECT_TRUE(statement.endsWith(c.loggedEnding)) << label << ": " << statement.toStdString();
        // After a failure the progress panel is hidden and no transaction is left open.
        EXPECT_FALSE(progress.visible) << label;
        EXPECT_FALSE(db.inTransaction()) << label;
    }
    // The wrong line of the sold side is logged with the flag and memo
    // columns its field count asks for.
    EXPECT_EQ(
        importLines(OrderSide::Object, {SoldHeader, QStringLiteral("S3,a,b,c,d,e,f,g,h,i,x")}, true)
            .status,
        OperationOutcome::Status::Failed);
    // An 11-field sold line is logged with both tag columns, as a 12-field line would be, and the
    // message contains 11.
    EXPECT_TRUE(log.lines().last().contains(QStringLiteral(",tag_color\r\n,tag_memo")));
    EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("11")));
    // The store takes new work afterwards: nothing is left half open.
    EXPECT_EQ(
        importLines(OrderSide::Object, {SoldHeader, lineOf(QStringLiteral("S5"), 9)}, true).count,
        1);
}

TEST_F(ImportTest, ReplaceTouchesOnlyTheAccountsRowsAppendKeepsThem)
{
    // Replace, then append, each from the same three owners' rows.
    for (const bool append : {false, true}) {
        db.exec(QStringLiteral("delete from TB_Order_Source"));
        existing(OrderSide::Source, Buyer, QStringLiteral("mine"));
        existing(OrderSide::Source, QStringLiteral("other"), QStringLiteral("theirs"));
        // "buyer:sub" is its own owner: importing as "buyer" in replace mode leaves its row, as it
        // does "other".
        existing(OrderSide::Source, QStringLiteral("buyer:sub"), QStringLiteral("sub"));
        const OperationOutcome result = importLines(
            OrderSide::Source, {BoughtHeader, lineOf(QStringLiteral("new"), 9)}, append);
        EXPECT_EQ(result.count, 1);
        EXPECT_EQ(orders(OrderSide::Source, Buyer),
                  append ? texts({"mine", "new"}) : texts({"new"}));
        EXPECT_EQ(orders(OrderSide::Source, QStringLiteral("other")), texts({"theirs"}));
        EXPECT_EQ(orders(OrderSide::Source, QStringLiteral("buyer:sub")), texts({"sub"}));
    }
}

// A file with nothing after its header but blank lines (empty, spaces, tabs,
// any line end) warns and changes nothing, also in replace mode.
TEST_F(ImportTest, FilesWithoutDataWarnAndDeleteNothing)
{
    // One old row shows whether any file deletes in replace mode.
    existing(OrderSide::Object, SellerShop, QStringLiteral("old"));
    const std::pair<const char *, QByteArray> files[] = {
        {"empty", QByteArray()},
        {"header without line end", Gbk::encode(SoldHeader)},
        {"header", CsvFile::encodeLines({SoldHeader})},
        {"blank lines", CsvFile::encodeLines({SoldHeader, QString(), QString(), QString()})},
        {"spaces and tabs",
         CsvFile::encodeLines({SoldHeader, QStringLiteral("   "), QStringLiteral("\t \t")})},
        {"lone line ends", Gbk::encode(SoldHeader) + "\n\r\r\n\n \r"},
    };
    for (const bool append : {false, true}) {
        for (const auto &[name, bytes] : files) {
            const std::string label = std::string(name) + (append ? ", append" : ", replace");
            // Cleared so last() below is this run's final progress call.
            progress.calls.clear();
            const OperationOutcome result = importBytes(OrderSide::Object, bytes, append);
            EXPECT_EQ(result.status, OperationOutcome::Status::Refused) << label;
            EXPECT_FALSE(result.ran()) << label;
            EXPECT_EQ(prompt.lastText(), QStringLiteral("导入的文件没有数据，请检查后再导入."))
                << label;
            EXPECT_EQ(prompt.shown.last().icon, Prompt::Icon::Warning) << label;
            // The panel is hidden even though the import was refused.
            EXPECT_EQ(progress.calls.last(), QStringLiteral("hide")) << label;
            EXPECT_EQ(orders(OrderSide::Object, SellerShop), texts({"old"})) << label;
        }
    }
}

TEST_F(ImportTest, BlankLinesSkippedBlanksAndQuotesRemoved)
{
    // The first line looks like data and is still skipped. In the data line quotes and every space
    // and tab are removed, inside values too: "B 1" is stored as B1. The trailing comma gives an
    // empty ninth field, the phone.
    const OperationOutcome result = importLines(
        OrderSide::Source,
        {lineOf(QStringLiteral("first-line-is-always-skipped"), 9), QString(),
         QStringLiteral("   "), QStringLiteral("\t \t"),
         QStringLiteral(
             "\"B 1\", \"S1\" ,快 递,\"顺丰\",SF\t1,\"杭州市 西湖区 文三路\",张 三,139 ,"),
         QString()});
    EXPECT_EQ(result.count, 1);
    Statement row = db.prepare(QStringLiteral(
        "select bizOrderId, bizOrderId_fk, logistics_type, logistics_company, logistics_id, addr,"
        " receiver_name, receiver_mobile, receiver_phone from TB_Order_Source"));
    ASSERT_TRUE(row.next());
    QStringList stored;
    for (int c = 0; c < 9; ++c)
        stored.append(row.text(c));
    EXPECT_EQ(stored,
              texts({"B1", "S1", "快递", "顺丰", "SF1", "杭州市西湖区文三路", "张三", "139", ""}));
    EXPECT_FALSE(row.next());
}

// Values reach the store as they were written: a "'" is no quote to SQL.
TEST_F(ImportTest, ApostrophesAreStoredAsWritten)
{
    // An account with an apostrophe owns both the old row and the imported one.
    state.TLOGIN.ObjectName = QStringLiteral("O'Shop");
    existing(OrderSide::Object, QStringLiteral("O'Shop"), QStringLiteral("old"));
    const OperationOutcome result = importLines(
        OrderSide::Object,
        {SoldHeader, QStringLiteral("S'1,B1,x,y,z,O'Neil's');drop/**/table/**/_Account;--,n,m,p")});
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(orders(OrderSide::Object, QStringLiteral("O'Shop")), texts({"S'1"}));
    EXPECT_EQ(db.scalar(QStringLiteral("select addr from TB_Order_Object")).toString(),
              QStringLiteral("O'Neil's');drop/**/table/**/_Account;--"));
    EXPECT_TRUE(db.tableExists(QStringLiteral("_Account")));
}

// Without an account chosen the rows are stored with an empty owner, and
// replace mode deletes only the rows whose owner is empty.
TEST_F(ImportTest, EmptyAccountName)
{
    // No sold-side account: the owner is the empty string.
    state.TLOGIN.ObjectName.clear();
    existing(OrderSide::Object, QString(), QStringLiteral("old-empty"));
    // A row of another owner, untouched by the replace.
    existing(OrderSide::Object, Seller, QStringLiteral("seller's"));
    const OperationOutcome result =
        importLines(OrderSide::Object, {SoldHeader, lineOf(QStringLiteral("new"), 9)});
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(orders(OrderSide::Object, QString()), texts({"new"}));
    EXPECT_EQ(orders(OrderSide::Object, Seller), texts({"seller's"}));
}

// UTF-8 (with or without a byte order mark), GBK and UTF-16 after its byte
// order mark all read as the same text. A text with NUL characters (UTF-16
// without its mark) is refused before anything is deleted.
TEST_F(ImportTest, ReadsEveryTextEncodingAndRefusesNulCharacters)
{
    const QString text =
        SoldHeader + QStringLiteral("\r\nS1,B1,快递,顺丰,SF1,浙江省杭州市,张三,139,");
    // Writes each QChar as two bytes in the chosen order, without a mark; ASCII characters then
    // carry a zero byte, which is why the unmarked cases are refused as text with NUL characters.
    const auto utf16 = [&](QSysInfo::Endian order) {
        QByteArray bytes;
        for (const QChar c : text) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xff);
            bytes += order == QSysInfo::LittleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1}
                                                     : QByteArray{&high, 1} + QByteArray{&low, 1};
        }
        return bytes;
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool read;
    };
    const Case cases[] = {
        {"utf-8", text.toUtf8(), true},
        {"utf-8 with bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), true},
        {"gbk", Gbk::encode(text), true},
        {"utf-16 le with bom", QByteArray("\xFF\xFE") + utf16(QSysInfo::LittleEndian), true},
        {"utf-16 be with bom", QByteArray("\xFE\xFF") + utf16(QSysInfo::BigEndian), true},
        {"utf-16 le without bom", utf16(QSysInfo::LittleEndian), false},
        {"utf-16 be without bom", utf16(QSysInfo::BigEndian), false},
        {"nul inside utf-8", text.toUtf8() + QByteArray("\r\nS2,\0,,,,,,,", 15), false},
    };
    for (const Case &c : cases) {
        // Every case starts from one old row, so a refused file can be seen to delete nothing in
        // replace mode.
        db.exec(QStringLiteral("delete from TB_Order_Object"));
        existing(OrderSide::Object, SellerShop, QStringLiteral("old"));
        const OperationOutcome result = importBytes(OrderSide::Object, c.bytes);
        if (c.read) {
            EXPECT_EQ(result.count, 1) << c.name;
            EXPECT_EQ(db.scalar(QStringLiteral("select addr || receiver_name from TB_Order_Object"))
                          .toString(),
                      QStringLiteral("浙江省杭州市张三"))
                << c.name;
        } else {
            EXPECT_EQ(result.status, OperationOutcome::Status::Failed) << c.name;
            EXPECT_EQ(result.count, 0) << c.name;
            EXPECT_EQ(prompt.lastText(),
                      CsvFile::importFailureMessage(0, CsvFile::nulCharacterMessage()))
                << c.name;
            EXPECT_EQ(orders(OrderSide::Object, SellerShop), texts({"old"})) << c.name;
        }
    }
}

// Quoted fields keep their commas, line breaks and doubled double quotes;
// only spaces and tabs are removed from them, as from every field.
TEST_F(ImportTest, QuotedFieldsKeepCommasLineBreaksAndQuotes)
{
    // Pairs of field as written and value as stored.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("\"杭州市,西湖区\""), QStringLiteral("杭州市,西湖区")},
        {QStringLiteral("\"第一行\r\n第二行\""), QStringLiteral("第一行\r\n第二行")},
        {QStringLiteral("\"a\nb\rc\""), QStringLiteral("a\nb\rc")},
        {QStringLiteral("\"王\"\"五\"\"\""), QStringLiteral("王\"五\"")},
        {QStringLiteral("\" 文三路 1 号,\t2 楼 \""), QStringLiteral("文三路1号,2楼")},
        {QStringLiteral("\"\""), QString()},
        {QStringLiteral("杭\"州"), QStringLiteral("杭州")},
    };
    QStringList lines{SoldHeader};
    for (const auto &[written, stored] : cases) {
        // S1, S2 and so on from the growing list size; the written value goes into the address and
        // the memo, and the receiver name stays n as a check that fields did not shift.
        lines.append(QStringLiteral("S%1,,,,,").arg(lines.size()) + written +
                     QStringLiteral(",n,m,p,id,c,") + written);
    }
    const OperationOutcome result = importLines(OrderSide::Object, lines);
    // The last prompt text is printed on failure, to show why a line was refused.
    ASSERT_EQ(result.count, int(std::size(cases))) << prompt.lastText().toStdString();
    Statement rows = db.prepare(QStringLiteral(
        "select addr, tag_memo, receiver_name from TB_Order_Object order by uniqid"));
    for (const auto &[written, stored] : cases) {
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.text(0), stored) << written.toStdString();
        EXPECT_EQ(rows.text(1), stored) << written.toStdString();
        EXPECT_EQ(rows.text(2), QStringLiteral("n"));
    }
}

// A sub-account ("shop:member") imports under its shop's name, its list
// (which selects by the shop) shows the imported orders, a replace also
// clears rows an earlier version stored under the whole name, and delete-all
// removes what the list showed; other shops' orders stay.
TEST_F(ImportTest, SubAccountOrdersAreStoredListedAndDeletedUnderTheShop)
{
    // Sub-accounts, one with a space before the colon, a plain shop name where account and shop
    // are equal, and a bought-side sub-account.
    const std::pair<OrderSide, const char *> cases[] = {
        {OrderSide::Object, "shop:member"},
        {OrderSide::Object, "shop :member"},
        {OrderSide::Object, "shop"},
        {OrderSide::Source, "buyer:member"},
    };
    for (const auto &[side, name] : cases) {
        const QString account = QString::fromUtf8(name);
        const QString shop = shopNameOf(account);
        const bool bought = side == OrderSide::Source;
        (bought ? state.TLOGIN.SourceName : state.TLOGIN.ObjectName) = account;
        (bought ? state.TLOGIN.SourceShop : state.TLOGIN.ObjectShop) = shop;
        db.exec(QStringLiteral("delete from ") + ListOperations::tableOf(side));
        // A row under the whole account name and one under a different shop; replace must remove
        // the first and keep the second.
        existing(side, account, QStringLiteral("legacy"));
        existing(side, shop + QStringLiteral("2"), QStringLiteral("other-shop"));

        const OperationOutcome result =
            importLines(side, {bought ? BoughtHeader : SoldHeader, lineOf(QStringLiteral("N1"), 9),
                               lineOf(QStringLiteral("N2"), 9)});
        EXPECT_EQ(result.count, 2) << name;
        EXPECT_EQ(orders(side, shop), texts({"N1", "N2"})) << name;
        // Nothing stays under the whole name, unless the account is the shop itself, where the
        // imported rows are those rows.
        EXPECT_TRUE(orders(side, account).isEmpty() || account == shop) << name;

        OrderListModel model(side);
        ListFilter filter;
        filter.side = side;
        filter.shop = bought ? state.TLOGIN.SourceShop : state.TLOGIN.ObjectShop;
        filter.from = clock.today();
        filter.to = clock.today();
        filter.statuses = {1, 2};
        OrderListRefresh refresh(operation());
        // The list filters by the shop, today's date and statuses 1 and 2, and finds both imported
        // orders.
        ASSERT_EQ(refresh.RefreshData(filter, model).count, 2) << name;

        // deleteAll is given the whole account name and still removes the shop's rows, leaving
        // only the other shop's.
        EXPECT_TRUE(ListOperations::deleteAll(db, prompt, side, account)) << name;
        EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(bizOrderId) from ") +
                            ListOperations::tableOf(side))
                      .toString(),
                  QStringLiteral("other-shop"))
            << name;
    }
}

// A full disk (here the store's page limit) ends the import with a message
// that names the disk, not the file; a replace changes nothing.
TEST_F(ImportTest, FullDiskNamesTheDisk)
{
    for (const bool append : {false, true}) {
        db.exec(QStringLiteral("delete from TB_Order_Object"));
        existing(OrderSide::Object, SellerShop, QStringLiteral("old"));
        // Capping max_page_count at the current page count stops the store from growing; 40 lines
        // with 2000-character addresses need new pages.
        db.exec(QStringLiteral("PRAGMA max_page_count = %1")
                    .arg(db.scalar(QStringLiteral("PRAGMA page_count")).toInt()));
        QStringList lines{SoldHeader};
        for (int i = 0; i < 40; ++i)
            lines.append(
                QStringLiteral("N%1,,,,,%2,n,m,p").arg(i).arg(QString(2000, QChar(0x676D))));
        const OperationOutcome result = importLines(OrderSide::Object, lines, append);
        const std::string label = append ? "append" : "replace";
        EXPECT_EQ(result.status, OperationOutcome::Status::Failed) << label;
        const QStringList stored = orders(OrderSide::Object, SellerShop);
        // Stored rows less the one old row are the ones the import kept: committed rows in append
        // mode, none in replace mode.
        EXPECT_EQ(result.count, stored.size() - 1) << label;
        if (!append) {
            EXPECT_EQ(stored, texts({"old"})) << label;
        }
        EXPECT_TRUE(prompt.lastText().startsWith(
            QStringLiteral(
                "磁盘已满，无法写入数据文件，请清理磁盘空间后再导入.\r\n其中 %1 项已被导入.")
                .arg(result.count)))
            << label << ": " << prompt.lastText().toStdString();
        EXPECT_FALSE(prompt.lastText().contains(QStringLiteral("csv"))) << label;
        EXPECT_FALSE(db.inTransaction()) << label;
        // Lifts the cap again before the next pass.
        db.exec(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    }
}

TEST_F(ImportTest, NothingHappensWithoutAFileOrAYes)
{
    existing(OrderSide::Source, Buyer, QStringLiteral("old"));
    // No file chosen: no question either.
    EXPECT_EQ(run(OrderSide::Source, false).status, OperationOutcome::Status::Declined);
    EXPECT_TRUE(prompt.shown.isEmpty());
    // The question answered No.
    prompt.setNextAnswer(false);
    folder.write(QStringLiteral("x.csv"),
                 CsvFile::encodeLines({BoughtHeader, lineOf(QStringLiteral("B"), 9)}));
    prompt.setNextFileName(folder.file(QStringLiteral("x.csv")));
    EXPECT_EQ(run(OrderSide::Source, false).status, OperationOutcome::Status::Declined);
    // Progress is never shown when the user declines.
    EXPECT_TRUE(progress.calls.isEmpty());
    // Another operation running: not even the dialog.
    progress.visible = true;
    EXPECT_EQ(run(OrderSide::Source, false).status, OperationOutcome::Status::Busy);
    EXPECT_EQ(prompt.dialogTitles.size(), 2);
    EXPECT_EQ(orders(OrderSide::Source, Buyer), texts({"old"}));
}

// A file that cannot be read fails before anything is deleted.
TEST_F(ImportTest, UnreadableFileChangesNothing)
{
    existing(OrderSide::Source, Buyer, QStringLiteral("old"));
    // A name in the folder with no file behind it.
    prompt.setNextFileName(folder.file(QStringLiteral("missing.csv")));
    const OperationOutcome result = run(OrderSide::Source, false);
    EXPECT_EQ(result.status, OperationOutcome::Status::Failed);
    // Unlike a refused empty file, this failure counts as having run.
    EXPECT_TRUE(result.ran());
    EXPECT_TRUE(prompt.lastText().startsWith(
        QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 0 项已被导入.ERROR:")));
    EXPECT_EQ(orders(OrderSide::Source, Buyer), texts({"old"}));
    EXPECT_FALSE(progress.visible);
}

// A click served while the import runs (ticking "忽略发货错误" writes a
// setting) is committed on its own at once: an append serves events between
// two batches of rows, a replace only after its one transaction; never
// inside the import's transaction.
class ImportEventsTest : public ImportTest
{
protected:
    // Starts the core application for the suite, so timers fire and pending events are served
    // during and after the imports.
    static void SetUpTestSuite() { CoreApplicationSuite::start(); }
    static void TearDownTestSuite() { CoreApplicationSuite::end(); }
};

TEST_F(ImportEventsTest, SettingWrittenDuringTheImportIsNotPartOfIt)
{
    // A second connection sees only what is committed.
    Database reader;
    // A second connection to the same store file sees only committed data.
    ASSERT_TRUE(openStore(reader, folder.storeFile(), defaultStorePassword()).opened);
    for (const bool append : {true, false}) {
        const std::string label = append ? "append" : "replace";
        bool clicked = false;
        bool insideTransaction = true;
        QString seenByReader;
        // A different value per pass, so each pass's write is told apart from the one before.
        const QString value = append ? QStringLiteral("0") : QStringLiteral("1");
        QObject receiver;
        // A zero-delay timer fires at the next serving of events; the lambda records whether any
        // transaction is open at that moment and what the reader sees.
        QTimer::singleShot(0, &receiver, [&] {
            clicked = true;
            insideTransaction = Transaction::anyOpen() || db.inTransaction();
            SetParameter(db, ParameterKey::IgnoreShippingErrors, value);
            seenByReader = GetParameter(reader, ParameterKey::IgnoreShippingErrors);
        });
        const OperationOutcome result = importLines(
            OrderSide::Source,
            {BoughtHeader, lineOf(QStringLiteral("B1"), 9), lineOf(QStringLiteral("B2"), 9)},
            append);
        EXPECT_EQ(result.count, 2) << label;
        // An append has served the click by now.
        EXPECT_TRUE(clicked || !append) << label;
        // Serves what is left, so the replace pass's click runs here, after its transaction.
        EventWait::servePending();
        ASSERT_TRUE(clicked) << label;
        EXPECT_FALSE(insideTransaction) << label;
        // The reader sees the new value, so the setting was committed on its own.
        EXPECT_EQ(seenByReader, value) << label;
    }
}

} // namespace
