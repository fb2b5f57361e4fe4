#include "clirunner.h"
#include "store/database.h"
#include "store/parameters.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <QDate>
#include <QFileInfo>
#include <QVariantMap>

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

// A data folder made by "init", with the store open for inserting rows.
class CliListTest : public ::testing::Test
{
protected:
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
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks.append(QStringLiteral("?"));
        db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                values.values());
        return QString::number(db.lastInsertId());
    }

    CliResult list(const QStringList &arguments)
    {
        return runCli(
            QStringList{QStringLiteral("--data-dir"), folder.path(), QStringLiteral("list")} +
            arguments);
    }

    // The output lines after the header.
    static QStringList rows(const CliResult &result)
    {
        QStringList lines = result.out.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.takeLast(), QString()) << "output ends with a line break";
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }

    static QString today(int daysBack = 0)
    {
        return QDate::currentDate().addDays(-daysBack).toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(" 12:00:00");
    }

    TestFolder folder;
    Database db;
};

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
    insert(QStringLiteral("TB_Order_Object"),
           {{QStringLiteral("seller_nick"), QStringLiteral("shop")},
            {QStringLiteral("trade_status"), 2},
            {QStringLiteral("dealtime"), QStringLiteral("2024-05-11 08:00:00")},
            {QStringLiteral("bizOrderId"), QStringLiteral("S2-unmatched")},
            {QStringLiteral("receiver_name"), QStringLiteral("李四")}});
    insert(QStringLiteral("TB_Order_Source"),
           {{QStringLiteral("nick"), QStringLiteral("buyer")},
            {QStringLiteral("bizOrderId"), QStringLiteral("B1")},
            {QStringLiteral("bizOrderId_fk"), QStringLiteral("fk")},
            {QStringLiteral("logistics_type"), QStringLiteral("快递")},
            {QStringLiteral("logistics_company"), QStringLiteral("顺丰")},
            {QStringLiteral("logistics_id"), QStringLiteral("SF1")},
            {QStringLiteral("receiver_name"), QStringLiteral("张三")},
            {QStringLiteral("receiver_mobile"), QStringLiteral("139")}});

    const CliResult result = list(
        {QStringLiteral("sold"), QStringLiteral("--account"), QStringLiteral("shop:member"),
         QStringLiteral("--from"), QStringLiteral("2024-05-01"), QStringLiteral("--to=2024-05-31"),
         QStringLiteral("--association"), QStringLiteral("3"), QStringLiteral("--join")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    const QString header =
        tabbed({"checked", "交易状态",     "成交日期", "订单号(卖)", "订单号(买)", "金额-含运费",
                "运费",    "发货时间",     "发货方式", "物流公司",   "运单号码",   "收货地址",
                "收货人",  "手机",         "电话",     "卖家昵称",   "下单旺旺",   "",
                "识别码",  "交易备注旗帜", "交易备注"});
    EXPECT_TRUE(result.out.startsWith(header + QLatin1Char('\n'))) << result.out.toStdString();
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
    ASSERT_TRUE(SetParameter(db, ParameterKey::SoldDaysBack, QStringLiteral("3")));
    ASSERT_TRUE(SetParameter(db, ParameterKey::AssociationMode, QStringLiteral("2")));
    const std::tuple<const char *, int, int> sold[] = {
        {"oldest-shown", 2, 3}, {"too-old", 2, 4}, {"shipped", 1, 0}, {"paid", 2, 0}};
    for (const auto &[order, status, daysBack] : sold)
        insert(QStringLiteral("TB_Order_Object"),
               {{QStringLiteral("seller_nick"), QStringLiteral("shop")},
                {QStringLiteral("trade_status"), status},
                {QStringLiteral("dealtime"), today(daysBack)},
                {QStringLiteral("bizOrderId"), QString::fromUtf8(order)}});
    insert(QStringLiteral("TB_Order_Source"),
           {{QStringLiteral("bizOrderId"), QStringLiteral("B-paid")},
            {QStringLiteral("bizOrderId_fk"), QStringLiteral("paid")},
            {QStringLiteral("logistics_id"), QStringLiteral("SF-paid")}});

    const CliResult result =
        list({QStringLiteral("sold"), QStringLiteral("--account"), QStringLiteral("shop")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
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
        EXPECT_TRUE(result.out.startsWith(
            tabbed({"checked", "交易状态", "成交日期", "订单号(买)", "订单号(卖)", "金额-含运费",
                    "运费", "发货时间", "发货方式", "物流公司", "运单号码", "收货地址", "收货人",
                    "手机", "电话", "卖家昵称", "下单旺旺"}) +
            QLatin1Char('\n')));
        QStringList orders;
        for (const QString &line : rows(result)) {
            const QStringList cells = line.split(QLatin1Char('\t'));
            EXPECT_EQ(cells.size(), 17) << line.toStdString();
            EXPECT_EQ(cells.last(), QStringLiteral("shop"));
            orders.append(cells.value(3));
        }
        orders.sort();
        QStringList expected = c.orders;
        expected.sort();
        EXPECT_EQ(orders, expected) << c.options.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(CliListTest, WrongListCommandLinesExitTwo)
{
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
        EXPECT_TRUE(result.out.isEmpty()) << arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
