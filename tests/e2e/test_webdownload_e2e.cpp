// "parcelon-cli web download" in Qt WebEngine (offscreen) against
// parcelon-sim's order pages: bought orders over three list pages, sold
// orders by POST, and a detail loop that meets error pages, a page still
// loading its address and a lost session, with nothing lost or stored twice.

#include "clirunner.h"
#include "config/appsettings.h"
#include "crypto/passwordcipher.h"
#include "simprocess.h"
#include "store/database.h"
#include "store/statement.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Both web accounts share this password. It holds a single and a double quote, so it has to reach
// the simulator's login intact after going through the CLI's stdin and the stored account.
const QString Buyer = QStringLiteral("buyer1");
const QString Shop = QStringLiteral("shop1");
const QString Password = QStringLiteral("pass'word\"1");

// Gives the date `daysBack` days before today as yyyy-MM-dd. For example, day(0) is today and
// day(10) is ten days back, so every window built from it moves with the clock.
QString day(int daysBack)
{
    return QDate::currentDate().addDays(-daysBack).toString(QStringLiteral("yyyy-MM-dd"));
}

// Holds the exit status and the captured stdout and stderr of one in-process CLI run.
struct CliResult
{
    int status;
    QString out;
    QString err;
};

class WebDownloadEndToEnd : public ::testing::Test
{
protected:
    // The simulator starts first because its origin goes into every host key of parcelon.ini. The
    // ini is written before `init` and `account add` run, so those runs read it. An ASSERT failing
    // here stops the test before its body.
    void SetUp() override
    {
        ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
        ASSERT_TRUE(sim.addWebAccounts(QJsonArray{
            QJsonObject{{QStringLiteral("member"), Buyer}, {QStringLiteral("password"), Password}},
            QJsonObject{{QStringLiteral("member"), Shop},
                        {QStringLiteral("password"), Password}}}));
        // All four pauses are zeroed so the browser never waits between steps.
        // DetailLoopSurvivesTrouble swaps the literal text "detail_interval_ms=0", so this exact
        // spelling must stay.
        QString ini =
            QStringLiteral("[web]\ndetail_pause_ms=0\nclick_pause_ms=0\nanswer_pause_ms=0\n"
                           "detail_interval_ms=0\n");
        // Each of the nine host keys is set to the one simulator origin. Whatever site a page
        // would normally come from, the request lands on parcelon-sim.
        for (const char *key :
             {"login_host", "member_host", "home_host", "trade_host", "tmall_trade_host",
              "trade_archive_host", "buyer_trade_host1", "buyer_trade_host2", "logistics_host"})
            ini +=
                QString::fromLatin1(key) + QLatin1Char('=') + sim.webOrigin() + QLatin1Char('\n');
        folder.write(QStringLiteral("parcelon.ini"), ini.toUtf8());
        // The ini text is kept so a test can write a changed copy of it without rebuilding it.
        settingsText = ini;
        ASSERT_EQ(cli({QStringLiteral("init")}).status, 0);
        // The buyer is added with type buyer and the shop with type seller. The shared password is
        // fed on stdin, ended by a newline.
        for (const auto &[type, name] : {std::pair{"buyer", Buyer}, std::pair{"seller", Shop}}) {
            const QString input = Password + QLatin1Char('\n');
            const CliResult added =
                cli({QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("--type"),
                     QString::fromLatin1(type), QStringLiteral("--name"), name},
                    &input);
            ASSERT_EQ(added.status, 0) << added.err.toStdString();
        }
    }

    // Runs the CLI on the test's thread with --data-dir put in front of `arguments`, so each run
    // works in the test folder. `input` may be null when no stdin is needed.
    CliResult cli(const QStringList &arguments, const QString *input = nullptr)
    {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        CliRunner runner(outStream, errStream, QString());
        const int status =
            runner.run(QStringList{QStringLiteral("--data-dir"), folder.path()} + arguments, input);
        // QTextStream buffers its writes. Without these flushes, the returned strings could lack
        // the last output.
        outStream.flush();
        errStream.flush();
        return {status, out, err};
    }

    // The window runs from ten days back to today. The orders the tests add fall between yesterday
    // and three days back, so they all lie inside it. `status` is passed through as given.
    CliResult download(const QString &side, const QString &account, const QString &status)
    {
        return cli({QStringLiteral("web"), QStringLiteral("download"), side,
                    QStringLiteral("--account"), account, QStringLiteral("--from"), day(10),
                    QStringLiteral("--to"), day(0), QStringLiteral("--status"), status});
    }

    // The bought orders of `member`: `count` orders, one an hour back from
    // yesterday noon; every fifth finished (交易成功), every seventh on the
    // Tmall layout.
    void addBought(const QString &member, int count, const QString &prefix)
    {
        // The order number is prefix plus 1000+i. With prefix "29", i=4 gives 291004. Finished
        // orders are i=4, 9, …, so 11 of 55 are finished and 44 are shipped.
        QJsonArray orders;
        for (int i = 0; i < count; ++i) {
            // With i=0 the deal time is yesterday at 12:00. With i=54 it is 54 hours earlier,
            // which is three days back at 06:00.
            const QDateTime dealt =
                QDateTime(QDate::currentDate().addDays(-1), QTime(12, 0)).addSecs(-3600 * i);
            orders.append(QJsonObject{
                {QStringLiteral("member"), member},
                {QStringLiteral("bizOrderId"), prefix + QString::number(1000 + i)},
                {QStringLiteral("status"),
                 i % 5 == 4 ? QStringLiteral("交易成功") : QStringLiteral("卖家已发货")},
                {QStringLiteral("dealtime"), dealt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                {QStringLiteral("real_price"), QStringLiteral("%1.50").arg(10 + i)},
                {QStringLiteral("post_fee"), QStringLiteral("5.00")},
                {QStringLiteral("consign_time"),
                 dealt.addSecs(600).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                {QStringLiteral("logistics_type"), QStringLiteral("快递")},
                {QStringLiteral("logistics_company"), QStringLiteral("中通快递")},
                {QStringLiteral("logistics_id"), QStringLiteral("ZT%1").arg(700000 + i)},
                {QStringLiteral("seller_nick"), QStringLiteral("supplier%1").arg(i % 3)},
                {QStringLiteral("receiver_name"), QStringLiteral("收货人%1").arg(i)},
                {QStringLiteral("receiver_mobile"), QStringLiteral("138%1").arg(10000000 + i)},
                {QStringLiteral("receiver_phone"), QString()},
                {QStringLiteral("addr"), QStringLiteral("浙江省 杭州市 西湖区 文三路%1号").arg(i)},
                {QStringLiteral("layout"),
                 i % 7 == 6 ? QStringLiteral("tmall") : QStringLiteral("taobao")}});
        }
        // An ASSERT inside this void helper only returns from the helper. The calling test keeps
        // running after a failure here.
        ASSERT_TRUE(sim.addWebBought(orders));
    }

    // Runs `work` on the test's store.
    void withStore(const std::function<void(Database &)> &work)
    {
        // The store password comes from the cipher setting of the same parcelon.ini, so this opens
        // the database file the CLI wrote with the same key.
        const AppSettings settings =
            AppSettings::load(folder.path() + QStringLiteral("/parcelon.ini"));
        // The Database object lives only for this call, so each check opens the store fresh after
        // the CLI run has finished.
        Database db;
        openStore(db, folder.path() + QStringLiteral("/TBDataQX.db"),
                  PasswordCipher(settings.cipher).storePassword());
        work(db);
    }

    // Order numbers stored in `table` for `owner` (the owner column given).
    QStringList stored(const QString &table, const QString &ownerColumn, const QString &owner)
    {
        // `table` and `ownerColumn` are spliced into the SQL text and only `owner` is bound. Rows
        // are sorted by bizOrderId, which lets a result be compared with a fixed list.
        QStringList orders;
        withStore([&](Database &db) {
            Statement rows = db.prepare(
                QStringLiteral("select bizOrderId from %1 where %2=? order by bizOrderId")
                    .arg(table, ownerColumn),
                {owner});
            while (rows.next())
                orders << rows.text(0);
        });
        return orders;
    }

    // Keeps the simulator's fetch records whose path matches exactly, in the order the simulator
    // returns them. The tests treat index 0 as the first request.
    QJsonArray fetches(const QString &path)
    {
        QJsonArray matching;
        for (const QJsonValue &fetch : sim.webFetches()) {
            if (fetch[QStringLiteral("path")].toString() == path)
                matching.append(fetch);
        }
        return matching;
    }

    SimProcess sim;
    TestFolder folder;
    QString settingsText; // parcelon.ini as SetUp wrote it
};

// 55 bought orders, 44 shipped: three list pages, the shipped ones stored
// with their supplier's waybill; another buyer account's orders stay.
TEST_F(WebDownloadEndToEnd, BoughtOrdersOverThreeListPages)
{
    // There are 55 orders under prefix 29, of which 44 are not finished.
    addBought(Buyer, 55, QStringLiteral("29"));
    // Two rows are seeded two days back, inside the window. KEEP1 belongs to another nick, and
    // OLD1 belongs to the downloading account.
    withStore([](Database &db) {
        db.exec(QStringLiteral("insert into TB_Order_Source(nick, bizOrderId, dealtime) values"
                               " ('buyer2', 'KEEP1', ?), ('buyer1', 'OLD1', ?)"),
                {day(2) + QStringLiteral(" 08:00:00"), day(2) + QStringLiteral(" 09:00:00")});
    });
    const CliResult result = download(QStringLiteral("bought"), Buyer, QStringLiteral("1"));
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // 44 is 55 minus the 11 finished orders with i%5==4.
    EXPECT_EQ(result.out, QStringLiteral("downloaded 44\n"));

    const QJsonArray lists = fetches(QStringLiteral("/trade/itemlist/listBoughtItems.htm"));
    // Storing 44 orders takes exactly three list requests.
    ASSERT_EQ(lists.size(), 3);
    // The first request asks without pageNum. The second carries the page it came from and
    // pageNum=2.
    EXPECT_FALSE(
        lists.at(0)[QStringLiteral("query")].toString().contains(QStringLiteral("pageNum")));
    EXPECT_TRUE(lists.at(1)[QStringLiteral("query")].toString().endsWith(
        QStringLiteral("&prePageNo=1&clickMore=0&pageNum=2")));
    EXPECT_TRUE(lists.at(0)[QStringLiteral("query")].toString().contains(
        QStringLiteral("&auctionStatus=SEND&")));
    // Only the shipped orders may remain for buyer1. OLD1 must be gone, since its row falls inside
    // the downloaded range.
    const QStringList orders =
        stored(QStringLiteral("TB_Order_Source"), QStringLiteral("nick"), Buyer);
    EXPECT_EQ(orders.size(), 44);
    // 291004 is i=4, the first finished order.
    EXPECT_FALSE(orders.contains(QStringLiteral("291004"))) << "交易成功 was not ticked";
    // 291006 is i=6, the first order with the other layout (i%7==6).
    EXPECT_TRUE(orders.contains(QStringLiteral("291006"))) << "a Tmall-layout order";
    EXPECT_FALSE(orders.contains(QStringLiteral("OLD1"))) << "the account's range was replaced";
    EXPECT_EQ(
        stored(QStringLiteral("TB_Order_Source"), QStringLiteral("nick"), QStringLiteral("buyer2")),
        QStringList{QStringLiteral("KEEP1")});
}

// Creates 25 sold trades for the shop, all waiting to be sent, then checks they are listed by POST
// and stored.
TEST_F(WebDownloadEndToEnd, SoldOrdersByPost)
{
    QJsonArray trades;
    // Creation times are yesterday from 10:00 to 10:24. The minute is zero-padded to two digits,
    // so i=5 gives "10:05:00".
    for (int i = 0; i < 25; ++i)
        trades.append(QJsonObject{
            {QStringLiteral("tid"), QStringLiteral("38%1").arg(5000 + i)},
            {QStringLiteral("status"), QStringLiteral("WAIT_SELLER_SEND_GOODS")},
            {QStringLiteral("created"),
             day(1) + QStringLiteral(" 10:%1:00").arg(i, 2, 10, QLatin1Char('0'))},
            {QStringLiteral("total_fee"), 30.5},
            {QStringLiteral("post_fee"), 5},
            {QStringLiteral("receiver_state"), QStringLiteral("浙江省")},
            {QStringLiteral("receiver_city"), QStringLiteral("杭州市")},
            {QStringLiteral("receiver_district"), QStringLiteral("西湖区")},
            {QStringLiteral("receiver_address"), QStringLiteral("文三路%1号").arg(i)},
            {QStringLiteral("receiver_name"), QStringLiteral("顾客%1").arg(i)},
            {QStringLiteral("receiver_mobile"), QStringLiteral("139%1").arg(10000000 + i)},
            {QStringLiteral("buyer_nick"), QStringLiteral("customer%1").arg(i)},
            {QStringLiteral("seller_nick"), Shop}});
    ASSERT_TRUE(sim.addTrades(trades));
    const CliResult result = download(QStringLiteral("sold"), Shop, QStringLiteral("2"));
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("downloaded 25\n"));
    const QJsonArray lists = fetches(QStringLiteral("/trade/itemlist/list_sold_items.htm"));
    // At least two list requests are expected. The first must be a POST whose form body asks for
    // pageNum=0.
    ASSERT_GE(lists.size(), 2);
    EXPECT_EQ(lists.at(0)[QStringLiteral("method")].toString(), QStringLiteral("POST"));
    EXPECT_TRUE(
        lists.at(0)[QStringLiteral("body")].toString().contains(QStringLiteral("&pageNum=0&")));
    // Sold orders land in TB_Order_Object and are keyed by seller_nick, not by nick.
    EXPECT_EQ(stored(QStringLiteral("TB_Order_Object"), QStringLiteral("seller_nick"), Shop).size(),
              25);
}

// Error pages, an address still loading and a lost session in the middle of
// the detail loop: every order is stored once.
TEST_F(WebDownloadEndToEnd, DetailLoopSurvivesTrouble)
{
    // Eight bought orders go through the detail loop.
    addBought(Buyer, 8, QStringLiteral("29"));
    // The simulator is told to serve two detail error pages and one page still loading its
    // address.
    ASSERT_TRUE(sim.webSwitch(
        QJsonObject{{QStringLiteral("detailErrors"), 2}, {QStringLiteral("loading"), 1}}));
    // The session is lost once three detail pages were served. The detail
    // loop keeps its own tick here, so the watch below sees every page.
    folder.write(QStringLiteral("parcelon.ini"),
                 QString(settingsText)
                     .replace(QStringLiteral("detail_interval_ms=0"),
                              QStringLiteral("detail_interval_ms=100"))
                     .toUtf8());
    // The timer fires only while the CLI run on this same thread is processing Qt events. It
    // checks every 20 ms.
    QTimer watch;
    bool lost = false;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        // Once three detail pages have been fetched, the session is dropped a single time. `lost`
        // records whether the simulator accepted the switch, and the timer stops either way so the
        // switch is sent at most once.
        if (!lost && fetches(QStringLiteral("/trade/detail/trade_item_detail.htm")).size() >= 3) {
            lost = sim.webSwitch(QJsonObject{{QStringLiteral("sessionLost"), 1}});
            watch.stop();
        }
    });
    watch.start(20);
    const CliResult result = download(QStringLiteral("bought"), Buyer, QStringLiteral("1,5"));
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // All eight orders must be reported, despite the error pages, the loading page and the
    // relogin.
    EXPECT_EQ(result.out, QStringLiteral("downloaded 8\n"));
    const QStringList orders =
        stored(QStringLiteral("TB_Order_Source"), QStringLiteral("nick"), Buyer);
    // Eight rows with eight distinct numbers means no order was lost and none was stored twice.
    EXPECT_EQ(orders.size(), 8);
    EXPECT_EQ(QSet<QString>(orders.begin(), orders.end()).size(), 8);
    EXPECT_TRUE(lost);
    // The automatic login before the download, and the one after the loss.
    EXPECT_EQ(sim.webLogins().size(), 2);
}

// "parcelon-cli web ship": a listed company, one of the other companies,
// virtual goods and a refused order through the consign page; the refusal
// stops a batch unless errors are ignored, and a second batch ships nothing
// again.
TEST_F(WebDownloadEndToEnd, ShipThroughTheConsignPage)
{
    // Adds four trades, T1 to T4, created yesterday at 10:01 to 10:04.
    QJsonArray trades;
    for (int i = 1; i <= 4; ++i)
        trades.append(
            QJsonObject{{QStringLiteral("tid"), QStringLiteral("T%1").arg(i)},
                        {QStringLiteral("status"), QStringLiteral("WAIT_SELLER_SEND_GOODS")},
                        {QStringLiteral("created"), day(1) + QStringLiteral(" 10:0%1:00").arg(i)},
                        {QStringLiteral("receiver_name"), QStringLiteral("顾客%1").arg(i)},
                        {QStringLiteral("seller_nick"), Shop}});
    ASSERT_TRUE(sim.addTrades(trades));
    // The simulator will refuse the consign for T4.
    ASSERT_TRUE(sim.refuse(QStringLiteral("T4")));
    // The sold rows as the shop's list holds them; T4 is the newest, so a
    // batch meets its refusal first.
    withStore([](Database &db) {
        // 优速快递 is not among the page's buttons here: it is chosen from the
        // page's list of other companies.
        db.exec(QStringLiteral("delete from TB_Logistics"));
        // The first company has a ButtonID of its own. The second has OTHER, and the shipments
        // show it sent by its Company_ID 1207 instead.
        db.exec(QStringLiteral("insert into TB_Logistics(Company_ID,company_name,ButtonID) values"
                               " ('500','中通快递','ZTO'), ('1207','优速快递','OTHER')"));
        // Each row is inserted with trade_status 2. After shipping, the rows marked 1 are counted.
        const struct
        {
            const char *tid, *time, *method, *company, *waybill;
        } rows[] = {
            {"T1", "08:00:00", "快递", "中通快递", "ZT001"},
            {"T2", "09:00:00", "快递", "优速快递", "UC002"},
            {"T3", "10:00:00", "虚拟物品", "", ""},
            {"T4", "11:00:00", "快递", "中通快递", "ZT004"},
            // T1 matched by a second bought order: a second row, shipped once.
            {"T1", "07:00:00", "快递", "中通快递", "ZT009"},
        };
        for (const auto &row : rows)
            db.exec(
                QStringLiteral("insert into TB_Order_Object(seller_nick, bizOrderId, trade_status,"
                               " dealtime, logistics_type, logistics_company, logistics_id)"
                               " values (?, ?, 2, ?, ?, ?, ?)"),
                {Shop, QString::fromUtf8(row.tid),
                 day(1) + QLatin1Char(' ') + QString::fromUtf8(row.time),
                 QString::fromUtf8(row.method), QString::fromUtf8(row.company),
                 QString::fromUtf8(row.waybill)});
    });
    // The window from three days back to today covers yesterday's rows.
    const QStringList ship{QStringLiteral("web"),       QStringLiteral("ship"),
                           QStringLiteral("--account"), Shop,
                           QStringLiteral("--from"),    day(3),
                           QStringLiteral("--to"),      day(0)};

    // Without --ignore-errors, the refusal of T4 ends the run with status 1 before anything is
    // shipped. T4 comes first because it is the newest row.
    CliResult stopped = cli(ship);
    EXPECT_EQ(stopped.status, 1);
    EXPECT_TRUE(stopped.out.startsWith(QStringLiteral("T4\tfailed"))) << stopped.out.toStdString();
    EXPECT_EQ(sim.shipments().size(), 0);

    // With --ignore-errors, three orders ship. The summary counts two skipped, and the later T1
    // row is reported skipped as already shipped in this batch.
    CliResult result = cli(ship + QStringList{QStringLiteral("--ignore-errors")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.endsWith(QStringLiteral("shipped 3, skipped 2\n")))
        << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("T1\tskipped\t同一订单已在本批发货")))
        << result.out.toStdString();
    QStringList shipped;
    for (const QJsonValue &shipment : sim.shipments())
        shipped << shipment[QStringLiteral("tid")].toString() + QLatin1Char(' ') +
                       shipment[QStringLiteral("company_code")].toString() + QLatin1Char(' ') +
                       shipment[QStringLiteral("out_sid")].toString();
    // The list is sorted so the check does not depend on shipment order. The virtual-goods T3 is
    // sent with an empty code and waybill, which gives "T3  ".
    shipped.sort();
    EXPECT_EQ(shipped, (QStringList{QStringLiteral("T1 ZTO ZT001"), QStringLiteral("T2 1207 UC002"),
                                    QStringLiteral("T3  ")}));
    // Both rows of T1 record the shipment: the store marks an order by its number.
    withStore([](Database &db) {
        // Four rows are marked: both T1 rows, T2 and T3. T4 stays at 2.
        EXPECT_EQ(
            db.scalar(QStringLiteral("select count(*) from TB_Order_Object where trade_status=1"))
                .toInt(),
            4);
    });

    // A repeat run ships nothing and skips one. The simulator still holds only the three earlier
    // shipments.
    result = cli(ship + QStringList{QStringLiteral("--ignore-errors")});
    EXPECT_TRUE(result.out.endsWith(QStringLiteral("shipped 0, skipped 1\n")))
        << result.out.toStdString();
    EXPECT_EQ(sim.shipments().size(), 3);
}

} // namespace
