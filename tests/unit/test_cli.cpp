/*
 * Tests of the command-line runner, run in-process. runCli builds a CliRunner over two
 * string-backed text streams, fixes the clock on one day, and returns the exit status with all the
 * text each stream received. Each fixture runs "init" on a temporary folder first, so later
 * commands find a store; some fixtures also open that store themselves, to insert rows before a
 * command or to read back what a command stored. The exit codes checked here follow one pattern: 0
 * on success, 1 when a command fails on its data or files (one error line starting "parcelon-cli:
 * "), and 2 when the command line itself is wrong.
 */
#include "accounts/accountstore.h"
#include "clirunner.h"
#include "fixedclock.h"
#include "store/database.h"
#include "store/parameters.h"
#include "store/storeopener.h"
#include "storerows.h"
#include "testfolder.h"
#include "text/csvfile.h"
#include "text/gbk.h"

#include <QDate>
#include <QFileInfo>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// One command's exit status and the full text it wrote to standard output and standard error. Most
// tests compare these whole.
struct CliResult
{
    int status;
    QString out;
    QString err;
};

// The day the commands see as today.
const FixedClock CliClock{QDateTime(QDate(2024, 5, 20), QTime(8, 7, 9))};

// Both streams are flushed before the strings are returned. QTextStream buffers its writes, so
// without the flush the end of the output could be missing from `out` or `err`. setClock makes
// every date default resolve against 2024-05-20.
CliResult runCli(const QStringList &arguments)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    CliRunner runner(outStream, errStream, QString());
    runner.setClock(CliClock);
    const int status = runner.run(arguments);
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

// runCli with `input` standing in for standard input.
CliResult runCliWithInput(const QStringList &arguments, const QString &input)
{
    // Same as runCli, but `input` is passed by address to run. The account commands read the
    // password from its first line and "-" keys from the lines after it. The string lives until
    // run returns, because it is the caller's reference.
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    CliRunner runner(outStream, errStream, QString());
    runner.setClock(CliClock);
    const int status = runner.run(arguments, &input);
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

// Two runs in a row: the first creates the store and the second must open the existing one. Both
// must print the same path, exit 0 and write nothing to standard error.
TEST(CliInit, CreatesThenReopensTheStore)
{
    TestFolder folder;
    const QString dataDir = folder.file(QStringLiteral("data"));
    for (int run = 0; run < 2; ++run) {
        const CliResult result =
            runCli({QStringLiteral("--data-dir"), dataDir, QStringLiteral("init")});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        // The only output is the store's path, the data folder plus "/TBDataQX.db", followed by
        // one line break.
        EXPECT_EQ(result.out, dataDir + QStringLiteral("/TBDataQX.db\n"));
        EXPECT_TRUE(result.err.isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(dataDir + QStringLiteral("/TBDataQX.db")));
}

// 2048 bytes of 'z' sit where the store file goes, so the file exists but will not open as a
// database. The failure must be one error line (exactly one '\n') with the tool prefix, and
// nothing on standard output.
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

// A settings file whose cipher alphabet is "abc" is refused with exit 1 and a message naming
// "alphabet". No store file may exist afterwards, which shows the settings are checked before the
// store is created.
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

// Each case is wrong in a different way: no command, an unknown command, --data-dir with no value,
// an unknown option, an extra positional argument, and an unknown option after the command.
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

// A data folder made by "init", with the store open for inserting rows.
class CliListTest : public ::testing::Test
{
protected:
    // "init" runs through the CLI, then the test opens the same store file with the default
    // password, so `db` can insert rows for the list commands. ASSERT stops the test early if
    // either step fails.
    void SetUp() override
    {
        const CliResult init =
            runCli({QStringLiteral("--data-dir"), folder.path(), QStringLiteral("init")});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
    }

    // Inserts one order row; columns not named keep the table's defaults.
    QString insert(const QString &table, const QVariantMap &values)
    {
        // insertRow returns the new row's id. It is turned into text because the sold list prints
        // that id in its uniqid column, and the expected rows are built from it.
        return QString::number(insertRow(db, table, values));
    }

    // Prefixes the arguments with "--data-dir <folder> list", so callers give only the side and
    // the filters.
    CliResult list(const QStringList &arguments)
    {
        return runCli(
            QStringList{QStringLiteral("--data-dir"), folder.path(), QStringLiteral("list")} +
            arguments);
    }

    // The output lines after the header.
    static QStringList rows(const CliResult &result)
    {
        // Splitting on '\n' leaves an empty last element when the output ends with a line break,
        // and takeLast checks that. The header line is then dropped. Example: "h\nr1\n" splits to
        // ["h","r1",""] and becomes ["r1"]. Empty output gives no rows.
        QStringList lines = result.out.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.takeLast(), QString()) << "output ends with a line break";
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }

    // A deal time on the fixed day, counted back: daysBack 3 gives "2024-05-17 12:00:00".
    static QString today(int daysBack = 0)
    {
        return CliClock.today().addDays(-daysBack).toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(" 12:00:00");
    }

    TestFolder folder;
    Database db;
};

// Joins UTF-8 cells with tabs. An empty cell leaves two tabs side by side, as with the blank
// caption of the uniqid column in the sold header.
QString tabbed(std::initializer_list<const char *> cells)
{
    QStringList texts;
    for (const char *cell : cells)
        texts.append(QString::fromUtf8(cell));
    return texts.join(QLatin1Char('\t'));
}

// The sold list prints the check mark and every cell in list order,
// including the hidden uniqid column, under the export header.
TEST_F(CliListTest, SoldListWithAssociation)
{
    // The sold order that gets matched. The bought order below has the same receiver name and
    // mobile, and the printed row takes its buy order number from that order's bizOrderId_fk
    // ("fk") and its logistics fields from it. tag_memo holds a line break and a tab; both print
    // as blanks, so the row stays one tab-separated line.
    const QString uniqid =
        insert(QStringLiteral("TB_Order_Object"),
               {{QStringLiteral("doctype"), 1},
                {QStringLiteral("seller_nick"), QStringLiteral("shop")},
                {QStringLiteral("nick"), QStringLiteral("customer")},
                {QStringLiteral("trade_status"), 2},
                {QStringLiteral("dealtime"), QStringLiteral("2024-05-10 08:00:00")},
                {QStringLiteral("bizOrderId"), QStringLiteral("S1")},
                {QStringLiteral("real_price"), 20.5},
                {QStringLiteral("post_fee"), 5},
                {QStringLiteral("addr"), QStringLiteral("地址")},
                {QStringLiteral("receiver_name"), QStringLiteral("张三")},
                {QStringLiteral("receiver_mobile"), QStringLiteral("139")},
                {QStringLiteral("receiver_phone"), QStringLiteral("021")},
                {QStringLiteral("identcode"), QStringLiteral("ID")},
                {QStringLiteral("tag_color"), QStringLiteral("红色")},
                {QStringLiteral("tag_memo"), QStringLiteral("line1\nline2\tend")}});
    // A second sold order with another receiver and no bought order to match. Its deal time is a
    // day later than S1's.
    insert(QStringLiteral("TB_Order_Object"),
           {{QStringLiteral("seller_nick"), QStringLiteral("shop")},
            {QStringLiteral("trade_status"), 2},
            {QStringLiteral("dealtime"), QStringLiteral("2024-05-11 08:00:00")},
            {QStringLiteral("bizOrderId"), QStringLiteral("S2-unmatched")},
            {QStringLiteral("receiver_name"), QStringLiteral("李四")}});
    // The bought side of the match: logistics type, company and waybill (SF1) appear in S1's
    // printed row under 发货方式, 物流公司 and 运单号码.
    insert(QStringLiteral("TB_Order_Source"),
           {{QStringLiteral("nick"), QStringLiteral("buyer")},
            {QStringLiteral("bizOrderId"), QStringLiteral("B1")},
            {QStringLiteral("bizOrderId_fk"), QStringLiteral("fk")},
            {QStringLiteral("logistics_type"), QStringLiteral("快递")},
            {QStringLiteral("logistics_company"), QStringLiteral("顺丰")},
            {QStringLiteral("logistics_id"), QStringLiteral("SF1")},
            {QStringLiteral("receiver_name"), QStringLiteral("张三")},
            {QStringLiteral("receiver_mobile"), QStringLiteral("139")}});

    // The account is given as "shop:member" and the end date in the "--to=" form. --join limits
    // the output to rows that have a match, so only S1 is printed.
    const CliResult result = list(
        {QStringLiteral("sold"), QStringLiteral("--account"), QStringLiteral("shop:member"),
         QStringLiteral("--from"), QStringLiteral("2024-05-01"), QStringLiteral("--to=2024-05-31"),
         QStringLiteral("--association"), QStringLiteral("3"), QStringLiteral("--join")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    // The sold export header, 21 captions. The 18th is empty; it heads the uniqid column.
    const QString header =
        tabbed({"checked", "交易状态",     "成交日期", "订单号(卖)", "订单号(买)", "金额-含运费",
                "运费",    "发货时间",     "发货方式", "物流公司",   "运单号码",   "收货地址",
                "收货人",  "手机",         "电话",     "卖家昵称",   "下单旺旺",   "",
                "识别码",  "交易备注旗帜", "交易备注"});
    EXPECT_TRUE(result.out.startsWith(header + QLatin1Char('\n'))) << result.out.toStdString();
    // The expected S1 row: check mark 1, price and post fee with two decimals (20.5 becomes
    // "20.50", 5 becomes "5.00"), an empty ship time, then the row id spliced in before the last
    // three cells.
    const QString row =
        tabbed({"1", "买家已付款", "2024-05-10 08:00:00", "S1", "fk", "20.50", "5.00", "", "快递",
                "顺丰", "SF1", "地址", "张三", "139", "021", "shop", "customer"}) +
        QLatin1Char('\t') + uniqid + QLatin1Char('\t') + tabbed({"ID", "红色", "line1 line2 end"});
    EXPECT_EQ(rows(result), QStringList{row});

    // Without --join the unmatched order shows too, unchecked.
    const CliResult all =
        list({QStringLiteral("sold"), QStringLiteral("--account"), QStringLiteral("shop"),
              QStringLiteral("--from"), QStringLiteral("2024-05-01"), QStringLiteral("--to"),
              QStringLiteral("2024-05-31"), QStringLiteral("--association"), QStringLiteral("3")});
    // Here the account is plain "shop" and matches the same rows as "shop:member" above. The
    // unmatched S2 comes first (its deal is later) with check mark 0 and an empty buy order
    // number. The S1 row is identical to the --join output.
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    const QStringList allRows = rows(all);
    ASSERT_EQ(allRows.size(), 2);
    EXPECT_TRUE(allRows[0].startsWith(
        QStringLiteral("0\t买家已付款\t2024-05-11 08:00:00\tS2-unmatched\t\t")))
        << allRows[0].toStdString();
    EXPECT_EQ(allRows[1], row);
}

// Without filter options the list starts as the window does: sold status 2,
// the remembered days back to today, the remembered association.
TEST_F(CliListTest, SoldDefaultsComeFromTheStore)
{
    // Stored defaults: three days back and association mode 2. The list command below passes only
    // --account, so these stored values must decide which rows appear.
    ASSERT_TRUE(SetParameter(db, ParameterKey::SoldDaysBack, QStringLiteral("3")));
    ASSERT_TRUE(SetParameter(db, ParameterKey::AssociationMode, QStringLiteral("2")));
    // Each tuple is order number, trade status and days back. "too-old" is four days back, past
    // the three-day window. "shipped" has status 1, so the default status 2 drops it. The other
    // two are listed.
    const std::tuple<const char *, int, int> sold[] = {
        {"oldest-shown", 2, 3}, {"too-old", 2, 4}, {"shipped", 1, 0}, {"paid", 2, 0}};
    for (const auto &[order, status, daysBack] : sold)
        insert(QStringLiteral("TB_Order_Object"),
               {{QStringLiteral("seller_nick"), QStringLiteral("shop")},
                {QStringLiteral("trade_status"), status},
                {QStringLiteral("dealtime"), today(daysBack)},
                {QStringLiteral("bizOrderId"), QString::fromUtf8(order)}});
    // A bought row whose bizOrderId_fk names the sold order "paid". The sold row "paid" is then
    // printed checked and carries "SF-paid" as its waybill.
    insert(QStringLiteral("TB_Order_Source"),
           {{QStringLiteral("bizOrderId"), QStringLiteral("B-paid")},
            {QStringLiteral("bizOrderId_fk"), QStringLiteral("paid")},
            {QStringLiteral("logistics_id"), QStringLiteral("SF-paid")}});

    const CliResult result =
        list({QStringLiteral("sold"), QStringLiteral("--account"), QStringLiteral("shop")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // Cell 0 is the check mark, cell 3 the sold order number and cell 10 the waybill. "paid",
    // dealt today, comes before "oldest-shown", dealt three days back.
    const QStringList lines = rows(result);
    ASSERT_EQ(lines.size(), 2) << result.out.toStdString();
    const QStringList first = lines[0].split(QLatin1Char('\t'));
    EXPECT_EQ(first[0], QStringLiteral("1"));
    EXPECT_EQ(first[3], QStringLiteral("paid"));
    EXPECT_EQ(first[10], QStringLiteral("SF-paid"));
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')).value(3), QStringLiteral("oldest-shown"));
}

// The bought list: its own header (no uniqid field), the shop part of the
// account, status and keyword options.
TEST_F(CliListTest, BoughtListFilters)
{
    // Each tuple is order number, buyer nick and trade status; -1 stands for a status not in the
    // 1..5 range the options accept. Only rows with nick "shop" can show for account
    // "shop:member": "B-other" (nick "shop:member") and "B-x" never appear. Every address starts
    // with "O'Neil " followed by the order number, so the keyword case can match an apostrophe.
    const std::tuple<const char *, const char *, int> bought[] = {
        {"B-unknown", "shop", -1}, {"B-shipped", "shop", 1},      {"B-paid", "shop", 2},
        {"B-closed", "shop", 4},   {"B-other", "shop:member", 1}, {"B-x", "other", 1},
    };
    for (const auto &[order, owner, status] : bought)
        insert(QStringLiteral("TB_Order_Source"),
               {{QStringLiteral("nick"), QString::fromUtf8(owner)},
                {QStringLiteral("trade_status"), status},
                {QStringLiteral("dealtime"), today()},
                {QStringLiteral("bizOrderId"), QString::fromUtf8(order)},
                {QStringLiteral("addr"), QStringLiteral("O'Neil ") + QString::fromUtf8(order)}});

    struct Case
    {
        QStringList options;
        QStringList orders;
    };
    // Expected orders per option set. With no --status only status 1 shows, "--status none" leaves
    // just the -1 row, and the -1 row appears under each status list here. The keyword "O'Neil
    // B-c" matches only the address "O'Neil B-closed".
    const QList<Case> cases = {
        {{}, {QStringLiteral("B-unknown"), QStringLiteral("B-shipped")}},
        {{QStringLiteral("--status"), QStringLiteral("none")}, {QStringLiteral("B-unknown")}},
        {{QStringLiteral("--status"), QStringLiteral("2,4")},
         {QStringLiteral("B-unknown"), QStringLiteral("B-paid"), QStringLiteral("B-closed")}},
        {{QStringLiteral("--status"), QStringLiteral("1,2,3,4,5"), QStringLiteral("--keyword"),
          QStringLiteral("O'Neil B-c")},
         {QStringLiteral("B-closed")}},
    };
    for (const Case &c : cases) {
        const CliResult result =
            list(QStringList{QStringLiteral("bought"), QStringLiteral("--account"),
                             QStringLiteral("shop:member")} +
                 c.options);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        // The bought header puts the buy order number before the sold one and has no uniqid
        // caption, 17 captions in all.
        EXPECT_TRUE(result.out.startsWith(
            tabbed({"checked", "交易状态", "成交日期", "订单号(买)", "订单号(卖)", "金额-含运费",
                    "运费", "发货时间", "发货方式", "物流公司", "运单号码", "收货地址", "收货人",
                    "手机", "电话", "卖家昵称", "下单旺旺"}) +
            QLatin1Char('\n')));
        QStringList orders;
        for (const QString &line : rows(result)) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            // Each row has 17 cells, matching the header. The last cell (下单旺旺) is the account's
            // shop part, "shop".
            EXPECT_EQ(cells.size(), 17) << line.toStdString();
            EXPECT_EQ(cells.last(), QStringLiteral("shop"));
            orders.append(cells.value(3));
        }
        // Both lists are sorted before comparing, so only which orders appear is checked, not
        // their order.
        orders.sort();
        QStringList expected = c.orders;
        expected.sort();
        EXPECT_EQ(orders, expected) << c.options.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(CliListTest, WrongListCommandLinesExitTwo)
{
    // Wrong in turn: no side, an unknown side, no --account, no --account with a date, month 13, a
    // date not written yyyy-MM-dd, status 6, an empty status list, association 5, --join and
    // --association on the bought side, and an extra positional argument.
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("wrongside"), QStringLiteral("--account"), QStringLiteral("shop")},
        {QStringLiteral("sold")},
        {QStringLiteral("sold"), QStringLiteral("--from"), QStringLiteral("2024-05-01")},
        {QStringLiteral("sold"), QStringLiteral("--account"), QStringLiteral("shop"),
         QStringLiteral("--from"), QStringLiteral("2024-13-01")},
        {QStringLiteral("bought"), QStringLiteral("--account"), QStringLiteral("shop"),
         QStringLiteral("--to"), QStringLiteral("31.05.2024")},
        {QStringLiteral("sold"), QStringLiteral("--account"), QStringLiteral("shop"),
         QStringLiteral("--status"), QStringLiteral("2,6")},
        {QStringLiteral("sold"), QStringLiteral("--account"), QStringLiteral("shop"),
         QStringLiteral("--status"), QStringLiteral("")},
        {QStringLiteral("sold"), QStringLiteral("--account"), QStringLiteral("shop"),
         QStringLiteral("--association"), QStringLiteral("5")},
        {QStringLiteral("bought"), QStringLiteral("--account"), QStringLiteral("shop"),
         QStringLiteral("--join")},
        {QStringLiteral("bought"), QStringLiteral("--account"), QStringLiteral("shop"),
         QStringLiteral("--association"), QStringLiteral("1")},
        {QStringLiteral("sold"), QStringLiteral("--account"), QStringLiteral("shop"),
         QStringLiteral("extra")},
    };
    for (const QStringList &arguments : cases) {
        const CliResult result = list(arguments);
        EXPECT_EQ(result.status, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("parcelon-cli: ")))
            << result.err.toStdString();
        // A wrong command line must print nothing on standard output, not even the header.
        EXPECT_TRUE(result.out.isEmpty()) << arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace

namespace {

// A data folder made by "init", for the account commands.
class CliAccountTest : public ::testing::Test
{
protected:
    // Only "init" runs here. The account tests open the store themselves, through stored(), just
    // when they read it back.
    void SetUp() override
    {
        const CliResult init =
            runCli({QStringLiteral("--data-dir"), folder.path(), QStringLiteral("init")});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
    }

    // The default input "pw\n" gives "add" a password on its first line. Tests pass other input to
    // check trimming, "-" keys, or a missing password.
    CliResult account(const QStringList &arguments, const QString &input = QStringLiteral("pw\n"))
    {
        return runCliWithInput(
            QStringList{QStringLiteral("--data-dir"), folder.path(), QStringLiteral("account")} +
                arguments,
            input);
    }

    // The accounts as the store holds them, buyers first.
    QList<AccountRecord> stored()
    {
        // A new connection on each call, so it sees what the last CLI command wrote. The test
        // fails if the store does not open with the default password.
        Database db;
        EXPECT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
        return AccountStore(db, AppSettings::defaults()).list(0);
    }

    TestFolder folder;
};

// Each text followed by a line break, the way the account list prints its lines.
QString lines(std::initializer_list<const char *> texts)
{
    QString result;
    for (const char *text : texts)
        result += QString::fromUtf8(text) + QLatin1Char('\n');
    return result;
}

// Adding stores the trimmed name and the first input line as the password;
// the list shows neither passwords nor session keys.
TEST_F(CliAccountTest, AddListRemove)
{
    // The name " shop " is stored trimmed, and so is the session. The remark holds a tab, which
    // the list prints as a blank. --appkey "b" is stored as "73941602". Only the first input line
    // is the password: " pass word " keeps its blanks, and "\r\n" plus the second line are
    // dropped.
    CliResult result =
        account({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("seller"),
                 QStringLiteral("--name"), QStringLiteral(" shop "), QStringLiteral("--remark"),
                 QStringLiteral("main\tshop"), QStringLiteral("--session"),
                 QStringLiteral(" SESSIONKEY "), QStringLiteral("--refresh-token"),
                 QStringLiteral("REFRESHTOKEN"), QStringLiteral("--appkey"), QStringLiteral("b")},
                QStringLiteral(" pass word \r\nsecond line\n"));
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    // A buyer with the same name "shop", using the default input "pw\n".
    result = account({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("buyer"),
                      QStringLiteral("--name"), QStringLiteral("shop")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // The "--option=value" forms, and a name with an apostrophe.
    result = account({QStringLiteral("add"), QStringLiteral("--type=seller"),
                      QStringLiteral("--name=O'Neil"), QStringLiteral("--session=S")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();

    // Expected order of the three: the buyer, then the sellers in the order they were added.
    const QList<AccountRecord> accounts = stored();
    ASSERT_EQ(accounts.size(), 3);
    // Without --appkey the list shows "59463185" for the other two accounts, which confirms that
    // "b" chose a different key.
    const AccountRecord &seller = accounts[1];
    EXPECT_EQ(seller.userName, QStringLiteral("shop"));
    EXPECT_EQ(seller.session, QStringLiteral("SESSIONKEY"));
    EXPECT_EQ(seller.appkey, QStringLiteral("73941602"));
    // Decrypting with the default cipher and the user name proves the password was stored with its
    // leading and trailing blanks.
    EXPECT_EQ(PasswordCipher(AppSettings::defaults().cipher)
                  .decryptPassword(seller.userName, seller.storedPassword),
              QStringLiteral(" pass word "));

    // Six tab-separated columns. "authorized" is yes only for the account given both a session and
    // a refresh token; O'Neil, with only a session, shows no.
    const CliResult list = account({QStringLiteral("list")});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    EXPECT_EQ(list.out, lines({"uniqid\ttype\tname\tremark\tappkey\tauthorized"}) +
                            QString::number(accounts[0].uniqid) +
                            QStringLiteral("\tbuyer\tshop\t\t59463185\tno\n") +
                            QString::number(accounts[1].uniqid) +
                            QStringLiteral("\tseller\tshop\tmain shop\t73941602\tyes\n") +
                            QString::number(accounts[2].uniqid) +
                            QStringLiteral("\tseller\tO'Neil\t\t59463185\tno\n"));
    // No secret may appear in the list: not the session, not the refresh token, not part of the
    // password, and not its stored encrypted form.
    for (const QString &secret : {QStringLiteral("SESSIONKEY"), QStringLiteral("REFRESHTOKEN"),
                                  QStringLiteral("pass"), seller.storedPassword})
        EXPECT_FALSE(list.out.contains(secret)) << secret.toStdString();

    // Removal matches by type and trimmed name, so " shop " removes the buyer "shop" and leaves
    // the seller of that name.
    result = account({QStringLiteral("remove"), QStringLiteral("--type"), QStringLiteral("buyer"),
                      QStringLiteral("--name"), QStringLiteral(" shop ")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    result = account({QStringLiteral("remove"), QStringLiteral("--type"), QStringLiteral("seller"),
                      QStringLiteral("--name"), QStringLiteral("O'Neil")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QList<AccountRecord> left = stored();
    ASSERT_EQ(left.size(), 1);
    // The one account left is the seller "shop", identified by its id.
    EXPECT_EQ(left[0].uniqid, accounts[1].uniqid);

    // Removing what is not there fails.
    result = account({QStringLiteral("remove"), QStringLiteral("--type"), QStringLiteral("buyer"),
                      QStringLiteral("--name"), QStringLiteral("shop")});
    // The buyer is already gone, so this removal fails with exit 1 and changes nothing.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("parcelon-cli: ")));
    EXPECT_EQ(stored().size(), 1);
}

// "-" takes a key from the lines after the password, in the order session,
// refresh token, so that it never stands on the command line.
TEST_F(CliAccountTest, KeysGivenAsDashComeFromStandardInput)
{
    // In "both", keys are read after the password in session-then-token order, and "\r\n" line
    // ends are stripped. "token only" shows a last line without a line break is still read. In
    // "session only" the refresh token stays empty and the extra line is never read.
    const struct
    {
        const char *name;
        std::vector<const char *> options;
        const char *input;
        const char *session;
        const char *refreshToken;
    } cases[] = {
        {"both",
         {"--session", "-", "--refresh-token", "-"},
         "pw\r\nSESSION1\r\nTOKEN1\n",
         "SESSION1",
         "TOKEN1"},
        {"token only", {"--session", "S2", "--refresh-token", "-"}, "pw\nTOKEN2", "S2", "TOKEN2"},
        {"session only", {"--session=-"}, "pw\nSESSION3\nnot read\n", "SESSION3", ""},
    };
    // Each case name doubles as the account name, so the three adds create three separate sellers.
    for (const auto &example : cases) {
        QStringList arguments{QStringLiteral("add"), QStringLiteral("--type"),
                              QStringLiteral("seller"), QStringLiteral("--name"),
                              QString::fromUtf8(example.name)};
        for (const char *option : example.options)
            arguments << QString::fromUtf8(option);
        const CliResult result = account(arguments, QString::fromUtf8(example.input));
        ASSERT_EQ(result.status, 0) << example.name << result.err.toStdString();
    }
    const QList<AccountRecord> accounts = stored();
    ASSERT_EQ(accounts.size(), int(std::size(cases)));
    for (const auto &example : cases) {
        // Accounts are found by name because this test does not depend on the store's order.
        const auto found = std::find_if(accounts.begin(), accounts.end(), [&](const auto &a) {
            return a.userName == QString::fromUtf8(example.name);
        });
        ASSERT_NE(found, accounts.end()) << example.name;
        EXPECT_EQ(found->session, QString::fromUtf8(example.session)) << example.name;
        EXPECT_EQ(found->refreshToken, QString::fromUtf8(example.refreshToken)) << example.name;
        // In every case the password is the first input line, "pw", without its line end.
        EXPECT_EQ(PasswordCipher(AppSettings::defaults().cipher)
                      .decryptPassword(found->userName, found->storedPassword),
                  QStringLiteral("pw"));
    }
}

// backup writes a store that opens with the same key and holds the accounts;
// a wrong command line exits 2.
TEST_F(CliAccountTest, BackupCopiesTheStore)
{
    // A buyer is added first so the copy has something to show.
    ASSERT_EQ(account({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("buyer"),
                       QStringLiteral("--name"), QStringLiteral("alice")})
                  .status,
              0);
    const QString target = folder.file(QStringLiteral("backup.db"));
    const CliResult result =
        runCli({QStringLiteral("--data-dir"), folder.path(), QStringLiteral("backup"), target});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // backup prints the target path followed by a line break, and the copy opens with the default
    // store password.
    EXPECT_EQ(result.out, target + QLatin1Char('\n'));
    Database copy;
    ASSERT_TRUE(openStore(copy, target, defaultStorePassword()).opened);
    const QList<AccountRecord> accounts = AccountStore(copy, AppSettings::defaults()).list(0);
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_EQ(accounts[0].userName, QStringLiteral("alice"));

    // Without a target, or with two targets, the backup command line is wrong and exits 2.
    for (const QStringList &wrong : {QStringList{}, QStringList{target, target}})
        EXPECT_EQ(runCli(QStringList{QStringLiteral("--data-dir"), folder.path(),
                                     QStringLiteral("backup")} +
                         wrong)
                      .status,
                  2);
}

// The dialog's checks refuse with its messages and exit 1.
TEST_F(CliAccountTest, RefusedAddsExitOne)
{
    // "taken" exists as a buyer before the refused cases run.
    ASSERT_EQ(account({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("buyer"),
                       QStringLiteral("--name"), QStringLiteral("taken")})
                  .status,
              0);
    struct Case
    {
        const char *type;
        const char *name;
        QString input;
        const char *error;
    };
    // In order: " taken " trims to a buyer name already stored; a name of only blanks is empty; an
    // empty first input line gives no password even when a second line follows; no input at all
    // also gives no password. Each expects the exact error text, one line.
    const QList<Case> cases = {
        {"buyer", " taken ", QStringLiteral("pw\n"),
         "parcelon-cli: 淘宝会员名:\"taken\" 已存在,请重新输入.\n"},
        {"buyer", "  ", QStringLiteral("pw\n"), "parcelon-cli: 请输入淘宝会员名.\n"},
        {"buyer", "new", QStringLiteral("\nsecond line\n"), "parcelon-cli: 请输入密码.\n"},
        {"seller", "new", QString(), "parcelon-cli: 请输入密码.\n"},
    };
    for (const Case &c : cases) {
        const CliResult result =
            account({QStringLiteral("add"), QStringLiteral("--type"), QString::fromUtf8(c.type),
                     QStringLiteral("--name"), QString::fromUtf8(c.name)},
                    c.input);
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.err, QString::fromUtf8(c.error)) << c.name;
        EXPECT_TRUE(result.out.isEmpty());
    }
    // None of the refused adds stored anything; only the first "taken" remains.
    EXPECT_EQ(stored().size(), 1);

    // The same name as a seller is another account.
    EXPECT_EQ(account({QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("seller"),
                       QStringLiteral("--name"), QStringLiteral("taken")})
                  .status,
              0);
    // A seller named "taken" is a different account from the buyer "taken", so the add succeeds
    // and the store holds two.
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(CliAccountTest, WrongAccountCommandLinesExitTwo)
{
    // Wrong in turn: no subcommand, an unknown one, "list" with an extra argument, add without
    // --type, add without --name, an unknown type, appkey "c" (while "b" is accepted), a
    // --password option, remove without --name, and --appkey on remove.
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("show")},
        {QStringLiteral("list"), QStringLiteral("extra")},
        {QStringLiteral("add"), QStringLiteral("--name"), QStringLiteral("x")},
        {QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("buyer")},
        {QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("admin"),
         QStringLiteral("--name"), QStringLiteral("x")},
        {QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("seller"),
         QStringLiteral("--name"), QStringLiteral("x"), QStringLiteral("--appkey"),
         QStringLiteral("c")},
        {QStringLiteral("add"), QStringLiteral("--type"), QStringLiteral("buyer"),
         QStringLiteral("--name"), QStringLiteral("x"), QStringLiteral("--password"),
         QStringLiteral("pw")},
        {QStringLiteral("remove"), QStringLiteral("--type"), QStringLiteral("buyer")},
        {QStringLiteral("remove"), QStringLiteral("--type"), QStringLiteral("buyer"),
         QStringLiteral("--name"), QStringLiteral("x"), QStringLiteral("--appkey"),
         QStringLiteral("a")},
    };
    for (const QStringList &arguments : cases) {
        const CliResult result = account(arguments);
        EXPECT_EQ(result.status, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("parcelon-cli: ")));
        EXPECT_TRUE(result.out.isEmpty());
    }
    // All these failures together left the store without accounts.
    EXPECT_TRUE(stored().isEmpty());
}

} // namespace

// --- logistics list|export|import ---------------------------------------------

#include "text/gbk.h"

namespace {

// A data folder made by "init", for the logistics commands.
class CliLogisticsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const CliResult init =
            runCli({QStringLiteral("--data-dir"), folder.path(), QStringLiteral("init")});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
    }

    CliResult logistics(const QStringList &arguments)
    {
        return runCli(
            QStringList{QStringLiteral("--data-dir"), folder.path(), QStringLiteral("logistics")} +
            arguments);
    }

    // Writes a base data file in GBK with CR LF line ends.
    QString baseFile(const QString &name, const QString &lines)
    {
        // Only the encoding is applied here; the caller writes the CR LF line ends into `lines`
        // itself.
        folder.write(name, Gbk::encode(lines));
        return folder.file(name);
    }

    TestFolder folder;
};

TEST_F(CliLogisticsTest, ImportListExportRoundTrip)
{
    // A header line, three companies, and a blank line between them. The output "imported 3" shows
    // that neither the header nor the blank line is counted.
    const QString base =
        baseFile(QStringLiteral("base.csv"), QStringLiteral("Company_ID,Company_Name,ButtonID\r\n"
                                                            "1,顺丰速运,SF\r\n"
                                                            "\r\n"
                                                            "2,申通快递,STO\r\n"
                                                            "3,O'Brien,OB\r\n"));
    const CliResult imported = logistics({QStringLiteral("import"), base});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, QStringLiteral("imported 3\n"));
    EXPECT_TRUE(imported.err.isEmpty()) << imported.err.toStdString();

    // The list keeps the file's order and prints code then name. "通" matches part of a name.
    // "--search=O'B" matches the apostrophe as a plain character. "%" matches nothing, so it is
    // not treated as a wildcard.
    const struct
    {
        QStringList options;
        QString rows;
    } lists[] = {
        {{}, QStringLiteral("SF\t顺丰速运\nSTO\t申通快递\nOB\tO'Brien\n")},
        {{QStringLiteral("--search"), QStringLiteral("通")}, QStringLiteral("STO\t申通快递\n")},
        {{QStringLiteral("--search=O'B")}, QStringLiteral("OB\tO'Brien\n")},
        {{QStringLiteral("--search"), QStringLiteral("%")}, QString()},
    };
    for (const auto &l : lists) {
        // Each list starts with the header "编码\t快递公司名称", even when nothing matches.
        const CliResult listed = logistics(QStringList{QStringLiteral("list")} + l.options);
        ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
        EXPECT_EQ(listed.out, QStringLiteral("编码\t快递公司名称\n") + l.rows)
            << l.options.join(QLatin1Char(' ')).toStdString();
    }

    // The export target has a Chinese file name. Its content is GBK text, comma-separated with CR
    // LF line ends, with the same header and rows as the list and no "exported" line on standard
    // output.
    const QString exportFile = folder.file(QStringLiteral("快递.csv"));
    const CliResult exported = logistics({QStringLiteral("export"), exportFile});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("快递.csv")),
              Gbk::encode(QStringLiteral("编码,快递公司名称\r\nSF,顺丰速运\r\nSTO,申通快递\r\n"
                                         "OB,O'Brien\r\n")));
}

TEST_F(CliLogisticsTest, FailedImportExitsOneWithTheMessage)
{
    // A good import of two companies, so the table holds SF and STO before the bad file is tried.
    ASSERT_EQ(logistics({QStringLiteral("import"),
                         baseFile(QStringLiteral("good.csv"),
                                  QStringLiteral("h\r\n1,顺丰速运,SF\r\n2,申通快递,STO\r\n"))})
                  .status,
              0);

    // A line of two fields: the rows before it replace the table.
    const CliResult bad = logistics(
        {QStringLiteral("import"),
         baseFile(QStringLiteral("bad.csv"), QStringLiteral("h\r\n3,中通快递,ZTO\r\n4,韵达\r\n"))});
    // The third line has two fields, so the import exits 1. The message says one row was imported
    // and names that line. The list afterwards shows only ZTO: the old SF and STO rows are gone,
    // and the row before the bad line is kept.
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.out.isEmpty()) << bad.out.toStdString();
    EXPECT_EQ(bad.err, QStringLiteral("parcelon-cli: 导入失败请检查csv文件内容是否正确. 其中 1 "
                                      "项已被导入.ERROR:第 3 行有 2 个字段, 应为 3 个\n"));
    EXPECT_EQ(logistics({QStringLiteral("list")}).out,
              QStringLiteral("编码\t快递公司名称\nZTO\t中通快递\n"));

    // A file that cannot be read leaves the table as it was.
    const CliResult missing =
        logistics({QStringLiteral("import"), folder.file(QStringLiteral("missing.csv"))});
    // A file that cannot be read exits 1 with the import failure message, and ZTO is still the
    // only row.
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.startsWith(QStringLiteral("parcelon-cli: 导入失败")))
        << missing.err.toStdString();
    EXPECT_EQ(logistics({QStringLiteral("list")}).out,
              QStringLiteral("编码\t快递公司名称\nZTO\t中通快递\n"));

    // An export file that cannot be written.
    const CliResult unwritable =
        logistics({QStringLiteral("export"), folder.file(QStringLiteral("no/such/dir.csv"))});
    // The folder "no/such" does not exist, so the export cannot write its file and exits 1 with
    // the tool prefix.
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.startsWith(QStringLiteral("parcelon-cli: ")));
}

TEST_F(CliLogisticsTest, WrongCommandLinesExitTwo)
{
    // Wrong in turn: no subcommand, an unknown one, list with an extra argument, --search with no
    // value, --keyword (not an option here), export and import without a file, import with two
    // files, and --search on export.
    const QList<QStringList> cases = {
        {},
        {QStringLiteral("frob")},
        {QStringLiteral("list"), QStringLiteral("extra")},
        {QStringLiteral("list"), QStringLiteral("--search")},
        {QStringLiteral("list"), QStringLiteral("--keyword"), QStringLiteral("x")},
        {QStringLiteral("export")},
        {QStringLiteral("import")},
        {QStringLiteral("import"), QStringLiteral("a.csv"), QStringLiteral("b.csv")},
        {QStringLiteral("export"), QStringLiteral("a.csv"), QStringLiteral("--search"),
         QStringLiteral("x")},
    };
    for (const QStringList &arguments : cases) {
        const CliResult result = logistics(arguments);
        EXPECT_EQ(result.status, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("parcelon-cli: ")));
        EXPECT_TRUE(result.out.isEmpty());
    }
}

} // namespace

namespace {

// A data folder made by "init", with helpers for the CSV commands.
class CliCsvTest : public CliListTest
{
protected:
    // Extends CliListTest, so the store is already made by "init" and `db` is open on it. The
    // prefix adds only --data-dir, and the caller names the command.
    CliResult cli(const QStringList &arguments)
    {
        return runCli(QStringList{QStringLiteral("--data-dir"), folder.path()} + arguments);
    }

    // Writes the lines through CsvFile, the same writer the program uses, and fails the test on a
    // write error. Returns the file's path.
    QString writeFile(const QString &name, const QStringList &lines)
    {
        const QString path = folder.file(name);
        QString error;
        EXPECT_TRUE(CsvFile::writeLines(path, lines, &error)) << error.toStdString();
        return path;
    }

    // Reads the file back through CsvFile and fails the test if it cannot be read.
    static QStringList readFile(const QString &path)
    {
        QStringList lines;
        QString error;
        EXPECT_TRUE(CsvFile::readLines(path, &lines, &error)) << error.toStdString();
        return lines;
    }
};

// The sold import header, 12 captions, the same count the sold template has below.
const QString SoldImportHeader = QStringLiteral(
    "订单号(卖),订单号(买),发货方式,物流公司,运单号码,收货地址,收货人,手机,电话,识别码,"
    "交易备注旗帜,交易备注");

// Import replaces or appends the account's rows and prints the count; export
// writes the list that "list" prints, as comma-separated lines under the
// export header.
TEST_F(CliCsvTest, ImportThenExportTheSameList)
{
    // A full row, and a row with only nine fields that is still imported. The address "杭州 西湖" has
    // an inner blank; the export below shows it as "杭州西湖". The account " shop " is stored trimmed
    // as seller_nick "shop".
    const QString in =
        writeFile(QStringLiteral("in.csv"),
                  {SoldImportHeader,
                   QStringLiteral("S1,B1,快递,顺丰,SF1,杭州 西湖,张三,139,021,ID,红色,先发"),
                   QStringLiteral("S2,,,,,上海,O'Neil,138,")});
    const QStringList import = {QStringLiteral("import"), QStringLiteral("sold"), in,
                                QStringLiteral("--account"), QStringLiteral(" shop ")};
    // Replacing leaves the file's 2 rows. Appending the same file again gives 4. Each run prints
    // "imported 2", the rows taken from the file, not the table's total.
    for (const auto &[append, expected] : {std::pair{false, 2}, std::pair{true, 4}}) {
        const CliResult result =
            cli(append ? import + QStringList{QStringLiteral("--append")} : import);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_EQ(result.out, QStringLiteral("imported 2\n"));
        EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
        // Counts by the trimmed name 'shop', so a passing count also shows the account was trimmed
        // on import.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TB_Order_Object"
                                           " where seller_nick='shop'"))
                      .toInt(),
                  expected);
    }
    // Replacing again leaves one copy of the file's rows.
    ASSERT_EQ(cli(import).status, 0);

    // Export and list share the same filters: account shop, status 2.
    const QString out = folder.file(QStringLiteral("out.csv"));
    const QStringList filters = {QStringLiteral("--account"), QStringLiteral("shop"),
                                 QStringLiteral("--status"), QStringLiteral("2")};
    const CliResult exported =
        cli(QStringList{QStringLiteral("export"), QStringLiteral("sold"), out} + filters);
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.isEmpty());

    const CliResult listed =
        cli(QStringList{QStringLiteral("list"), QStringLiteral("sold")} + filters);
    ASSERT_EQ(listed.status, 0);
    // The expected file is the list output with its first cell (the check mark) removed and tabs
    // turned into commas. The header comes along, so three lines are expected: header plus two
    // rows.
    QStringList expected;
    for (const QString &line : listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        expected.append(
            line.section(QLatin1Char('\t'), 1).replace(QLatin1Char('\t'), QLatin1Char(',')));
    const QStringList lines = readFile(out);
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(lines.size(), 3);
    // S1 as exported: price and post fee are 0.00 because the file gave none, the ship time is
    // empty, the address has lost its blank, and the seller cell is "shop".
    EXPECT_TRUE(lines.join(QLatin1Char('\n'))
                    .contains(QStringLiteral(
                        ",S1,B1,0.00,0.00,,快递,顺丰,SF1,杭州西湖,张三,139,021,shop,,")));
}

TEST_F(CliCsvTest, TemplatesOfBothLists)
{
    // The bought template has 9 captions, the sold one 12. Each starts with its own side's order
    // number before the other side's.
    const std::pair<const char *, int> cases[] = {{"bought", 9}, {"sold", 12}};
    for (const auto &[side, captions] : cases) {
        const QString file = folder.file(QStringLiteral("template.csv"));
        const CliResult result = cli({QStringLiteral("template"), QString::fromLatin1(side), file});
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        const QStringList lines = readFile(file);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.first().split(QLatin1Char(',')).size(), captions);
        EXPECT_TRUE(lines.first().startsWith(side == std::string("bought")
                                                 ? QStringLiteral("订单号(买),订单号(卖),")
                                                 : QStringLiteral("订单号(卖),订单号(买),")));
    }
}

// A file the import refuses, or an export that cannot be written, exits 1
// with the message on one line. A replace that fails imports nothing; an
// append keeps what was imported before the bad line.
TEST_F(CliCsvTest, BadFilesExitOne)
{
    // A header, one full nine-field line, then a line of two fields that fails the import.
    const QString wrongLine = writeFile(
        QStringLiteral("wrong.csv"),
        {QStringLiteral("header"), QStringLiteral("B1,S1,a,b,c,d,e,f,g"), QStringLiteral("B2,S2")});
    const QString headerOnly = writeFile(QStringLiteral("header.csv"), {QStringLiteral("header")});
    // UTF-16 without its byte order mark: a text full of NULs.
    const QString utf16Text = QStringLiteral("header\r\nB3,S3,a,b,c,d,e,f,g\r\n");
    // The raw UTF-16 bytes, two per character, written without a byte order mark. Half the bytes
    // of this ASCII text are zero.
    folder.write(
        QStringLiteral("utf16.csv"),
        QByteArray(reinterpret_cast<const char *>(utf16Text.utf16()), utf16Text.size() * 2));
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    // In order: replace with a bad line imports 0; append imports the first line (1) before
    // failing; the UTF-16 file is refused for its NUL bytes; a header-only file has no data; a
    // missing file fails with 0 imported; export and template into a missing folder cannot create
    // the file.
    const QList<Case> cases = {
        {{QStringLiteral("import"), QStringLiteral("bought"), wrongLine,
          QStringLiteral("--account"), QStringLiteral("buyer")},
         QStringLiteral(
             "parcelon-cli: 导入失败请检查csv文件内容是否正确. 其中 0 项已被导入.ERROR:")},
        {{QStringLiteral("import"), QStringLiteral("bought"), wrongLine,
          QStringLiteral("--account"), QStringLiteral("buyer"), QStringLiteral("--append")},
         QStringLiteral(
             "parcelon-cli: 导入失败请检查csv文件内容是否正确. 其中 1 项已被导入.ERROR:")},
        {{QStringLiteral("import"), QStringLiteral("bought"),
          folder.file(QStringLiteral("utf16.csv")), QStringLiteral("--account"),
          QStringLiteral("buyer"), QStringLiteral("--append")},
         QStringLiteral("parcelon-cli: 导入失败请检查csv文件内容是否正确. 其中 0 项已被导入.ERROR:"
                        "文件中有空字符(NUL)")},
        {{QStringLiteral("import"), QStringLiteral("sold"), headerOnly, QStringLiteral("--account"),
          QStringLiteral("shop")},
         QStringLiteral("parcelon-cli: 导入的文件没有数据，请检查后再导入.")},
        {{QStringLiteral("import"), QStringLiteral("sold"),
          folder.file(QStringLiteral("missing.csv")), QStringLiteral("--account"),
          QStringLiteral("shop")},
         QStringLiteral(
             "parcelon-cli: 导入失败请检查csv文件内容是否正确. 其中 0 项已被导入.ERROR:")},
        {{QStringLiteral("export"), QStringLiteral("bought"),
          folder.file(QStringLiteral("no/such/dir/out.csv")), QStringLiteral("--account"),
          QStringLiteral("buyer")},
         QStringLiteral("parcelon-cli: Cannot create file")},
        {{QStringLiteral("template"), QStringLiteral("sold"),
          folder.file(QStringLiteral("no/such/dir/t.csv"))},
         QStringLiteral("parcelon-cli: Cannot create file")},
    };
    for (const Case &c : cases) {
        const CliResult result = cli(c.arguments);
        const std::string label = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(result.status, 1) << label;
        EXPECT_TRUE(result.err.startsWith(c.message)) << label << ": " << result.err.toStdString();
        // Each failure is reported on one line, even where the message joins the import count and
        // the error.
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << label;
        EXPECT_TRUE(result.out.isEmpty()) << label;
    }
    // After all the cases, the bought table holds only B1. The replace imported nothing, the
    // append kept its one row, and the UTF-16 file added nothing.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(bizOrderId) from TB_Order_Source"))
                  .toString(),
              QStringLiteral("B1"));
}

TEST_F(CliCsvTest, WrongCsvCommandLinesExitTwo)
{
    const QString file = folder.file(QStringLiteral("x.csv"));
    // Wrong in turn: import without --account, an unknown side, import without a file, --status on
    // import, export without a file, bought export without --account, --join on a bought export,
    // template without a file, and template with an extra argument.
    const QList<QStringList> cases = {
        {QStringLiteral("import"), QStringLiteral("sold"), file},
        {QStringLiteral("import"), QStringLiteral("both"), file, QStringLiteral("--account"),
         QStringLiteral("shop")},
        {QStringLiteral("import"), QStringLiteral("sold"), QStringLiteral("--account"),
         QStringLiteral("shop")},
        {QStringLiteral("import"), QStringLiteral("sold"), file, QStringLiteral("--account"),
         QStringLiteral("shop"), QStringLiteral("--status"), QStringLiteral("2")},
        {QStringLiteral("export"), QStringLiteral("sold"), QStringLiteral("--account"),
         QStringLiteral("shop")},
        {QStringLiteral("export"), QStringLiteral("bought"), file},
        {QStringLiteral("export"), QStringLiteral("bought"), file, QStringLiteral("--account"),
         QStringLiteral("shop"), QStringLiteral("--join")},
        {QStringLiteral("template"), QStringLiteral("sold")},
        {QStringLiteral("template"), QStringLiteral("sold"), file, QStringLiteral("extra")},
    };
    for (const QStringList &arguments : cases) {
        const CliResult result = cli(arguments);
        EXPECT_EQ(result.status, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("parcelon-cli: ")));
    }
}

// parse-detail on order detail pages saved to files.
class CliParseDetailTest : public ::testing::Test
{
protected:
    // Prefixes the arguments with "--data-dir <folder> parse-detail", so callers give the page
    // file and the options.
    CliResult parse(const QStringList &arguments)
    {
        return runCli(QStringList{QStringLiteral("--data-dir"), folder.path(),
                                  QStringLiteral("parse-detail")} +
                      arguments);
    }

    // Saves `bytes` as a page file and parses it on `side`.
    CliResult parsePage(const QByteArray &bytes, const QString &side, const QStringList &more = {})
    {
        // Every call overwrites the same page.htm, so each test parses only the bytes it just
        // passed.
        folder.write(QStringLiteral("page.htm"), bytes);
        return parse(
            QStringList{folder.file(QStringLiteral("page.htm")), QStringLiteral("--side"), side} +
            more);
    }

    TestFolder folder;
};

TEST_F(CliParseDetailTest, SavedGbkPagePrintsTheRecord)
{
    // A GBK page that names its charset. The account " 买家汤姆 " is printed trimmed. Missing fields
    // print empty, except post_fee, which prints 0.00; the price keeps two decimals. receiver_name
    // and receiver_mobile are the first two comma-separated parts of the address. The record has
    // 17 "key\tvalue" lines.
    const QString page = QStringLiteral(
        "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=gbk\"></head>\r\n"
        "<body><li class=\" current \"><span class=\"state\">买家已付款</span></li>\r\n"
        "<div class=\"tabs-panels\"><dl><dt>收货地址:</dt>\r\n"
        "<dd>张三，13800000000，西湖路1号，310000</dd></dl>\r\n"
        "<div class=\"misc-info\"><dl><dt>订单编号:</dt><dd>1001</dd></dl></div>"
        "<!-- end order-info -->\r\n"
        "<tbody class=\"order\"><tr><td><br>实付款:<strong>12.50</strong></td></tr></tbody>"
        "</body></html>\r\n");
    const CliResult result = parsePage(Gbk::encode(page), QStringLiteral("bought"),
                                       {QStringLiteral("--account"), QStringLiteral(" 买家汤姆 ")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("doctype\t0\n"
                                         "nick\t买家汤姆\n"
                                         "status\t买家已付款\n"
                                         "trade_status\t2\n"
                                         "bizOrderId\t1001\n"
                                         "dealtime\t\n"
                                         "real_price\t12.50\n"
                                         "post_fee\t0.00\n"
                                         "consign_time\t\n"
                                         "logistics_type\t\n"
                                         "logistics_company\t\n"
                                         "logistics_id\t\n"
                                         "addr\t张三，13800000000，西湖路1号，310000\n"
                                         "seller_nick\t\n"
                                         "receiver_name\t张三\n"
                                         "receiver_mobile\t13800000000\n"
                                         "receiver_phone\t\n"));
}

TEST_F(CliParseDetailTest, TabsAndLineBreaksInAValueAreEscaped)
{
    // The buyer's name on a sold-order page is taken as it stands.
    const CliResult result = parsePage(
        QStringLiteral("<meta charset=\"utf-8\"><span class=\"nickname\">汤姆\tand\r\njerry</span>")
            .toUtf8(),
        QStringLiteral("sold"));
    // A tab and CR LF inside the nickname are written as the escapes \t, \r and \n. The record
    // therefore stays at 17 lines, one line break each.
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("\nnick\t汤姆\\tand\\r\\njerry\n")))
        << result.out.toStdString();
    EXPECT_EQ(result.out.count(QLatin1Char('\n')), 17);
}

// Without settings, a title holding "tmall.test" leaves doctype 0. Once parcelon.ini sets
// tmall_title_marker to that text, the same page gives doctype 1. On the sold side --account fills
// seller_nick.
TEST_F(CliParseDetailTest, TheTmallMarkerComesFromTheSettings)
{
    const QByteArray page = Gbk::encode(QStringLiteral("<a title=天猫tmall.test>"));
    EXPECT_TRUE(
        parsePage(page, QStringLiteral("sold")).out.startsWith(QStringLiteral("doctype\t0\n")));
    folder.write(QStringLiteral("parcelon.ini"), "[web]\ntmall_title_marker=tmall.test\n");
    const CliResult result = parsePage(page, QStringLiteral("sold"),
                                       {QStringLiteral("--account"), QStringLiteral("shop")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith(QStringLiteral("doctype\t1\n")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("\nseller_nick\tshop\n")));
}

// A missing page exits 1 with an error naming the file. No store file is created, so parse-detail
// exits before any store is made.
TEST_F(CliParseDetailTest, UnreadableFileExitsOne)
{
    const CliResult result = parse({folder.file(QStringLiteral("missing.htm")),
                                    QStringLiteral("--side"), QStringLiteral("bought")});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("parcelon-cli: ")));
    EXPECT_TRUE(result.err.contains(QStringLiteral("missing.htm")));
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.storeFile()));
}

TEST_F(CliParseDetailTest, WrongCommandLinesExitTwo)
{
    // page.htm exists, so every failure below comes from the command line and not from a missing
    // file.
    const QString file = folder.file(QStringLiteral("page.htm"));
    folder.write(QStringLiteral("page.htm"), "<html></html>");
    const QString side = QStringLiteral("--side");
    // Wrong in turn: nothing, no file, no --side, --side with no value, an unknown side, an extra
    // positional argument, and an unknown option.
    const QList<QStringList> cases = {
        {},
        {side, QStringLiteral("bought")},
        {file},
        {file, side},
        {file, side, QStringLiteral("both")},
        {file, QStringLiteral("extra"), side, QStringLiteral("sold")},
        {file, side, QStringLiteral("sold"), QStringLiteral("--verbose")},
    };
    for (const QStringList &arguments : cases) {
        const CliResult result = parse(arguments);
        EXPECT_EQ(result.status, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("parcelon-cli: ")));
        EXPECT_TRUE(result.out.isEmpty());
    }
}

} // namespace
