// "parcelon-cli api" against a running parcelon-sim: the sold-trades
// download in pages, and batches that write memos, ship, ship virtual goods,
// re-send, and meet a refused order. The commands run in this process on a
// data folder whose parcelon.ini points at the simulator.

#include "clirunner.h"
#include "fixedclock.h"
#include "httpresponder.h"
#include "simprocess.h"
#include "store/database.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

const QString Shop = QStringLiteral("shop");

struct CliResult
{
    int status;
    QString out;
    QString err;
};

QString day(int daysBack)
{
    return QDate::currentDate().addDays(-daysBack).toString(QStringLiteral("yyyy-MM-dd"));
}

// A trade of the simulated shop; `minute` orders the trades (later first).
QJsonObject trade(const QString &tid, int minute)
{
    return QJsonObject{
        {QStringLiteral("tid"), tid},
        {QStringLiteral("status"), QStringLiteral("WAIT_SELLER_SEND_GOODS")},
        {QStringLiteral("created"), day(1) + QStringLiteral(" %1:%2:00")
                                                 .arg(minute / 60, 2, 10, QLatin1Char('0'))
                                                 .arg(minute % 60, 2, 10, QLatin1Char('0'))},
        {QStringLiteral("total_fee"), 25.5},
        {QStringLiteral("post_fee"), 6},
        {QStringLiteral("receiver_state"), QStringLiteral("浙江省")},
        {QStringLiteral("receiver_city"), QStringLiteral("杭州市")},
        {QStringLiteral("receiver_district"), QStringLiteral("西湖区")},
        {QStringLiteral("receiver_address"), QStringLiteral("文三路") + tid},
        {QStringLiteral("receiver_name"), QStringLiteral("收货人") + tid},
        {QStringLiteral("receiver_mobile"), QStringLiteral("13800000000")},
        {QStringLiteral("receiver_phone"), QString()},
        {QStringLiteral("buyer_nick"), QStringLiteral("buyer-") + tid},
        {QStringLiteral("seller_nick"), Shop},
    };
}

class ApiEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
        folder.write(QStringLiteral("parcelon.ini"),
                     QStringLiteral("[top]\nurl=%1\nappkey_a=12345678\nsecret_a=%2\n"
                                    "page_interval_ms=0\n")
                         .arg(sim.url(), SimProcess::defaultSecret())
                         .toUtf8());
        const CliResult init = cli({QStringLiteral("init")});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        const QString password = QStringLiteral("secret-password\n");
        const CliResult added = cli(
            {QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("--type"),
             QStringLiteral("seller"), QStringLiteral("--name"), Shop, QStringLiteral("--session"),
             SimProcess::defaultSession(), QStringLiteral("--refresh-token"),
             QStringLiteral("refresh"), QStringLiteral("--appkey"), QStringLiteral("a")},
            &password);
        ASSERT_EQ(added.status, 0) << added.err.toStdString();
        ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
    }

    CliResult cli(const QStringList &arguments, const QString *input = nullptr)
    {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        CliRunner runner(outStream, errStream, QString());
        if (clock)
            runner.setClock(*clock);
        const int status =
            runner.run(QStringList{QStringLiteral("--data-dir"), folder.path()} + arguments, input);
        outStream.flush();
        errStream.flush();
        return {status, out, err};
    }

    CliResult download(const QStringList &extra = {})
    {
        return cli(QStringList{QStringLiteral("api"), QStringLiteral("download"),
                               QStringLiteral("--account"), Shop, QStringLiteral("--from"), day(3),
                               QStringLiteral("--to"), day(0)} +
                   extra);
    }

    CliResult ship(const QStringList &extra = {})
    {
        return cli(QStringList{QStringLiteral("api"), QStringLiteral("ship"),
                               QStringLiteral("--account"), Shop, QStringLiteral("--from"), day(3),
                               QStringLiteral("--to"), day(0), QStringLiteral("--association"),
                               QStringLiteral("2")} +
                   extra);
    }

    void seed(int count)
    {
        QJsonArray trades;
        for (int i = 1; i <= count; ++i)
            trades.append(trade(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')), i));
        ASSERT_TRUE(sim.addTrades(trades));
    }

    QStringList soldGetPages()
    {
        QStringList pages;
        for (const QJsonValue &request : sim.requests()) {
            const QJsonObject object = request.toObject();
            if (object.value(QStringLiteral("method")).toString() ==
                QLatin1String("taobao.trades.sold.get"))
                pages.append(object.value(QStringLiteral("params"))
                                 .toObject()
                                 .value(QStringLiteral("page_no"))
                                 .toString());
        }
        return pages;
    }

    int stored(const QString &where = QStringLiteral("1=1"))
    {
        return db.scalar(QStringLiteral("select count(*) from TB_Order_Object where ") + where)
            .toInt();
    }

    // The bought order that serves sold order `tid` (association by order
    // numbers), with the supplier's logistics.
    void supplier(const QString &tid, const QString &method, const QString &company,
                  const QString &waybill)
    {
        db.exec(QStringLiteral("insert into TB_Order_Source(doctype, nick, trade_status,"
                               " bizOrderId, bizOrderId_fk, dealtime, logistics_type,"
                               " logistics_company, logistics_id) values (2, 'buyer', 1, ?, ?,"
                               " ?, ?, ?, ?)"),
                {QStringLiteral("B-") + tid, tid, day(1) + QStringLiteral(" 00:00:00"), method,
                 company, waybill});
    }

    // Makes the downloaded orders `tids` ready to ship: the company is listed,
    // and each order's bought order has shipped it by express with waybill
    // "ZT" + the order number.
    void readyToShip(const QStringList &tids)
    {
        db.exec(QStringLiteral("insert into TB_Logistics(Company_ID, company_name, ButtonID)"
                               " values ('500', '中通快递', 'ZTO')"));
        for (const QString &tid : tids)
            supplier(tid, QStringLiteral("快递"), QStringLiteral("中通快递"),
                     QStringLiteral("ZT") + tid);
    }

    SimProcess sim;
    // The computer's clock the commands read; the system clock when none.
    const Clock *clock = nullptr;
    TestFolder folder;
    Database db;
};

TEST_F(ApiEndToEnd, DownloadsTwoHundredFiftyTradesInThreePages)
{
    seed(250);
    const CliResult result = download();
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("downloaded 250\n"));
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    EXPECT_EQ(soldGetPages(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(stored(QStringLiteral("seller_nick='shop' and trade_status=2 and doctype=1")), 250);
    Statement row = db.prepare(
        QStringLiteral("select addr, receiver_name, nick, real_price, post_fee from TB_Order_Object"
                       " where bizOrderId='T007'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.text(0), QStringLiteral("浙江省 杭州市 西湖区 文三路T007"));
    EXPECT_EQ(row.text(1), QStringLiteral("收货人T007"));
    EXPECT_EQ(row.text(2), QStringLiteral("buyer-T007"));
    EXPECT_DOUBLE_EQ(row.real(3), 25.5);
    EXPECT_DOUBLE_EQ(row.real(4), 6.0);
}

TEST_F(ApiEndToEnd, ExactlyOneHundredTradesTakeTwoRequests)
{
    seed(100);
    // A sold order stored earlier that the shop no longer lists goes.
    db.exec(QStringLiteral("insert into TB_Order_Object(doctype, seller_nick, trade_status,"
                           " bizOrderId, dealtime) values (1, 'shop', 2, 'GONE', ?)"),
            {day(1) + QStringLiteral(" 00:00:00")});
    const CliResult result = download();
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("downloaded 100\n"));
    EXPECT_EQ(soldGetPages(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(stored(), 100);
    EXPECT_EQ(stored(QStringLiteral("bizOrderId='GONE'")), 0);
}

TEST_F(ApiEndToEnd, QuotesAndMarkupInTradesAreStoredAsWritten)
{
    QJsonObject odd = trade(QStringLiteral("Q1"), 1);
    odd.insert(QStringLiteral("buyer_nick"), QStringLiteral("o'neil'); drop table _Account;--"));
    odd.insert(QStringLiteral("receiver_address"), QStringLiteral("D'Arcy路 <3> & 4号"));
    ASSERT_TRUE(sim.addTrades({odd}));
    const CliResult result = download({QStringLiteral("--all-statuses")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("downloaded 1\n"));
    Statement row =
        db.prepare(QStringLiteral("select nick, addr from TB_Order_Object where bizOrderId='Q1'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.text(0), QStringLiteral("o'neil'); drop table _Account;--"));
    EXPECT_EQ(row.text(1), QStringLiteral("浙江省 杭州市 西湖区 D'Arcy路 <3> & 4号"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from _Account")).toInt(), 1);
    // All statuses: the request carried no status filter.
    const QJsonObject params =
        sim.requests().first().toObject().value(QStringLiteral("params")).toObject();
    EXPECT_FALSE(params.contains(QStringLiteral("status")));
}

TEST_F(ApiEndToEnd, RefusedDownloadExitsOneAndKeepsTheStoredOrders)
{
    seed(3);
    ASSERT_EQ(download().status, 0);
    ASSERT_TRUE(sim.fail(QStringLiteral("ban"), 1, 30));
    const CliResult refused = download();
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
    EXPECT_TRUE(refused.err.startsWith(QStringLiteral("parcelon-cli: 下载失败.")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("30 more seconds")));
    EXPECT_EQ(stored(), 3);

    // Under --ignore-errors too a missed first page is a failure, not an
    // empty page, and deletes nothing.
    ASSERT_TRUE(sim.fail(QStringLiteral("http500"), 1));
    const CliResult ignored = download({QStringLiteral("--ignore-errors")});
    EXPECT_EQ(ignored.status, 1) << ignored.out.toStdString();
    EXPECT_TRUE(ignored.out.isEmpty()) << ignored.out.toStdString();
    EXPECT_EQ(stored(), 3);
}

TEST_F(ApiEndToEnd, BatchesWithMemosVirtualGoodsRefusalAndResend)
{
    // T001 oldest … T005 newest; the list shows the newest first.
    seed(5);
    ASSERT_EQ(download().status, 0);
    db.exec(QStringLiteral("insert into TB_Logistics(Company_ID, company_name, ButtonID)"
                           " values ('500', '中通快递', 'ZTO')"));
    db.exec(QStringLiteral("update TB_Order_Object set tag_color='红色', tag_memo='先发 顺丰'"
                           " where bizOrderId='T005'"));
    db.exec(QStringLiteral("update TB_Order_Object set tag_memo='只有备注'"
                           " where bizOrderId='T004'"));
    supplier(QStringLiteral("T005"), QStringLiteral("快递"), QStringLiteral("中通快递"),
             QStringLiteral("ZT5"));
    supplier(QStringLiteral("T004"), QStringLiteral("快递"), QStringLiteral("中通快递"),
             QStringLiteral("ZT4"));
    supplier(QStringLiteral("T003"), QStringLiteral("虚拟物品"), QString(), QString());
    supplier(QStringLiteral("T002"), QStringLiteral("快递"), QStringLiteral("中通快递"),
             QStringLiteral("ZT2"));
    supplier(QStringLiteral("T001"), QStringLiteral("快递"), QStringLiteral("中通快递"),
             QStringLiteral("ZT1"));
    ASSERT_TRUE(sim.refuse(QStringLiteral("T002")));

    // With "不执行标旗" a memo text alone is not written; a colour is.
    const CliResult first = ship({QStringLiteral("--no-flag")});
    EXPECT_EQ(first.status, 1);
    QStringList lines = first.out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6) << first.out.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("T005\tshipped\t"));
    EXPECT_EQ(lines.at(1), QStringLiteral("T004\tshipped\t"));
    EXPECT_EQ(lines.at(2), QStringLiteral("T003\tshipped\t"));
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("T002\tfailed\t")))
        << lines.at(3).toStdString();
    EXPECT_EQ(lines.at(4), QStringLiteral("shipped 3, skipped 0"));
    EXPECT_TRUE(first.err.startsWith(QStringLiteral("parcelon-cli: 发货失败. 错误原因: ")))
        << first.err.toStdString();

    const QJsonArray memos = sim.memos();
    ASSERT_EQ(memos.size(), 1);
    EXPECT_EQ(memos.at(0).toObject().value(QStringLiteral("tid")).toString(),
              QStringLiteral("T005"));
    EXPECT_EQ(memos.at(0).toObject().value(QStringLiteral("flag")).toString(), QStringLiteral("1"));
    EXPECT_EQ(memos.at(0).toObject().value(QStringLiteral("memo")).toString(),
              QStringLiteral("先发 顺丰"));
    const QJsonArray shipments = sim.shipments();
    ASSERT_EQ(shipments.size(), 3);
    const QJsonObject offline = shipments.at(0).toObject();
    EXPECT_EQ(offline.value(QStringLiteral("tid")).toString(), QStringLiteral("T005"));
    EXPECT_EQ(offline.value(QStringLiteral("method")).toString(),
              QStringLiteral("taobao.logistics.offline.send"));
    EXPECT_EQ(offline.value(QStringLiteral("out_sid")).toString(), QStringLiteral("ZT5"));
    EXPECT_EQ(offline.value(QStringLiteral("company_code")).toString(), QStringLiteral("ZTO"));
    EXPECT_EQ(shipments.at(2).toObject().value(QStringLiteral("method")).toString(),
              QStringLiteral("taobao.logistics.dummy.send"));
    EXPECT_EQ(stored(QStringLiteral("trade_status=1")), 3);
    EXPECT_EQ(stored(QStringLiteral("trade_status=2 and bizOrderId in ('T002','T001')")), 2);

    // The next batch takes the rows still paid; the refused one is skipped.
    const CliResult second = ship({QStringLiteral("--ignore-errors")});
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    lines = second.out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << second.out.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("T002\tskipped\t")));
    EXPECT_EQ(lines.at(1), QStringLiteral("T001\tshipped\t"));
    EXPECT_EQ(lines.at(2), QStringLiteral("shipped 1, skipped 1"));
    EXPECT_EQ(stored(QStringLiteral("bizOrderId='T002' and trade_status=2")), 1);
    EXPECT_EQ(sim.shipments().size(), 4);

    // Re-send: an order shipped on Taobao that the store still holds as
    // paid. Its memo exists already, so the memo is updated.
    db.exec(QStringLiteral("update TB_Order_Object set trade_status=2 where bizOrderId='T005'"));
    db.exec(QStringLiteral("update TB_Order_Source set logistics_id='ZT5-NEW'"
                           " where bizOrderId_fk='T005'"));
    const CliResult resend =
        ship({QStringLiteral("--resend"), QStringLiteral("--keyword"), QStringLiteral("T005")});
    EXPECT_EQ(resend.status, 0) << resend.err.toStdString();
    EXPECT_EQ(resend.out, QStringLiteral("T005\tshipped\t\nshipped 1, skipped 0\n"));
    const QJsonObject resent = sim.shipments().last().toObject();
    EXPECT_EQ(resent.value(QStringLiteral("method")).toString(),
              QStringLiteral("taobao.logistics.consign.resend"));
    EXPECT_EQ(resent.value(QStringLiteral("out_sid")).toString(), QStringLiteral("ZT5-NEW"));
    QStringList memoMethods;
    for (const QJsonValue &request : sim.requests()) {
        const QString method = request.toObject().value(QStringLiteral("method")).toString();
        if (method.startsWith(QLatin1String("taobao.trade.memo")))
            memoMethods.append(method);
    }
    EXPECT_EQ(memoMethods, (QStringList{QStringLiteral("taobao.trade.memo.add"),
                                        QStringLiteral("taobao.trade.memo.add"),
                                        QStringLiteral("taobao.trade.memo.update")}));
}

// A row whose logistics company is not in the list is reported skipped with
// the reason before anything is sent, and the batch ships the rest; when no
// row is left to ship the command says why and fails.
TEST_F(ApiEndToEnd, UnknownCompanyIsSkippedBeforeTheBatch)
{
    seed(3);
    ASSERT_EQ(download().status, 0);
    readyToShip({QStringLiteral("T003"), QStringLiteral("T001")});
    supplier(QStringLiteral("T002"), QStringLiteral("快递"), QStringLiteral("无名快递"),
             QStringLiteral("WM2"));
    const QString skipped = QStringLiteral("T002\tskipped\t物流公司不在快递公司列表中: 无名快递\n");

    const CliResult first = ship();
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_EQ(first.out, skipped + QStringLiteral("T003\tshipped\t\nT001\tshipped\t\n"
                                                  "shipped 2, skipped 1\n"));
    EXPECT_TRUE(first.err.isEmpty()) << first.err.toStdString();
    QStringList shipped;
    for (const QJsonValue &shipment : sim.shipments())
        shipped << shipment[QStringLiteral("tid")].toString();
    EXPECT_EQ(shipped, (QStringList{QStringLiteral("T003"), QStringLiteral("T001")}));

    const CliResult second = ship();
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, skipped + QStringLiteral("shipped 0, skipped 1\n"));
    EXPECT_EQ(second.err, QStringLiteral("parcelon-cli: 物流公司不在快递公司列表中: 无名快递 "
                                         "(订单号: T002)\n"));
    EXPECT_EQ(sim.shipments().size(), 2);
    EXPECT_EQ(stored(QStringLiteral("bizOrderId='T002' and trade_status=2")), 1);
}

TEST_F(ApiEndToEnd, SellerWithoutAuthorizationIsRefused)
{
    const QString password = QStringLiteral("p\n");
    ASSERT_EQ(cli({QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("--type"),
                   QStringLiteral("seller"), QStringLiteral("--name"), QStringLiteral("bare")},
                  &password)
                  .status,
              0);
    const CliResult result = cli({QStringLiteral("api"), QStringLiteral("download"),
                                  QStringLiteral("--account"), QStringLiteral("bare")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              QStringLiteral("parcelon-cli: bare 的淘宝店铺授权未配置，请至[账号管理]配置.\n"));
    EXPECT_TRUE(sim.requests().isEmpty());
}

// A computer whose clock is set to another zone: the gateway still takes the
// requests, since the time stamp goes out in Beijing time.
TEST_F(ApiEndToEnd, ComputerOnAnotherZoneIsStillAccepted)
{
    seed(3);
    const FixedClock newYork(QDateTime::currentDateTimeUtc().toOffsetFromUtc(-5 * 3600));
    clock = &newYork;
    const CliResult result = download();
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("downloaded 3\n"));
}

// A memo and a waybill with Chinese text and the form's own characters reach
// the gateway as they were written: signed as they are, escaped only in the
// form.
TEST_F(ApiEndToEnd, MemoAndWaybillWithFormCharactersArriveAsWritten)
{
    seed(1);
    ASSERT_EQ(download().status, 0);
    readyToShip({});
    const QString memo = QStringLiteral("加急 a&b=c+d%e");
    db.exec(QStringLiteral("update TB_Order_Object set tag_color='红色', tag_memo=?"
                           " where bizOrderId='T001'"),
            {memo});
    supplier(QStringLiteral("T001"), QStringLiteral("快递"), QStringLiteral("中通快递"),
             QStringLiteral("SF3&x+y%26"));

    const CliResult result = ship();
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("T001\tshipped\t\nshipped 1, skipped 0\n"));
    const QJsonArray memos = sim.memos();
    ASSERT_EQ(memos.size(), 1);
    EXPECT_EQ(memos.at(0).toObject().value(QStringLiteral("memo")).toString(), memo);
    const QJsonArray shipments = sim.shipments();
    ASSERT_EQ(shipments.size(), 1);
    EXPECT_EQ(shipments.at(0).toObject().value(QStringLiteral("out_sid")).toString(),
              QStringLiteral("SF3&x+y%26"));
}

// A "200 OK" that is not the gateway's answer (a proxy's or a hotel
// network's page) is no success: the download keeps the stored orders and
// fails, the batch marks nothing shipped.
TEST_F(ApiEndToEnd, AnswerThatIsNotTheGatewaysChangesNothing)
{
    seed(3);
    ASSERT_EQ(download().status, 0);
    readyToShip({QStringLiteral("T001")});
    HttpResponder portal(
        httpResponse("200 OK", "<html><body>Please log in to the network</body></html>"));
    folder.write(QStringLiteral("parcelon.ini"),
                 QStringLiteral("[top]\nurl=%1\nappkey_a=12345678\nsecret_a=%2\n")
                     .arg(portal.url(), SimProcess::defaultSecret())
                     .toUtf8());

    const CliResult downloaded = download();
    EXPECT_EQ(downloaded.status, 1) << downloaded.out.toStdString();
    EXPECT_EQ(stored(QStringLiteral("seller_nick='shop'")), 3);

    const CliResult shipped = ship();
    EXPECT_EQ(shipped.status, 1) << shipped.out.toStdString();
    EXPECT_TRUE(shipped.out.startsWith(QStringLiteral("T001\tfailed\t")))
        << shipped.out.toStdString();
    EXPECT_EQ(stored(QStringLiteral("trade_status=1")), 0);
}

// A rate limit is the platform's, not the order's: even with
// --ignore-errors the batch waits it out and ships the same order; an invalid
// session stops the batch instead of skipping every order.
TEST_F(ApiEndToEnd, BanIsWaitedOutAndASessionErrorStopsTheBatch)
{
    seed(2);
    ASSERT_EQ(download().status, 0);
    readyToShip({QStringLiteral("T002"), QStringLiteral("T001")});
    ASSERT_TRUE(
        sim.fail(QStringLiteral("ban"), 1, 1, QStringLiteral("taobao.logistics.offline.send")));
    const CliResult banned = ship({QStringLiteral("--ignore-errors")});
    EXPECT_EQ(banned.status, 0) << banned.err.toStdString();
    EXPECT_EQ(banned.out,
              QStringLiteral("T002\tshipped\t\nT001\tshipped\t\nshipped 2, skipped 0\n"));
    EXPECT_EQ(sim.shipments().size(), 2);

    // The shop's session key no longer valid: nothing is skipped, the batch stops.
    db.exec(QStringLiteral("update TB_Order_Object set trade_status=2"));
    db.exec(QStringLiteral("update _Account set session='expired-session-key'"));
    const CliResult expired = ship({QStringLiteral("--ignore-errors")});
    EXPECT_EQ(expired.status, 1) << expired.out.toStdString();
    EXPECT_TRUE(expired.out.startsWith(QStringLiteral("T002\tfailed\tInvalid session")))
        << expired.out.toStdString();
    EXPECT_TRUE(expired.out.endsWith(QStringLiteral("shipped 0, skipped 0\n")));
}

// A shipment Taobao took while the answer was lost (the store still says
// paid): the next batch is refused with B04 naming the shipped state, records
// the order as shipped and counts it apart.
TEST_F(ApiEndToEnd, OrderShippedBeforeIsRecordedAndCountedApart)
{
    seed(1);
    ASSERT_EQ(download().status, 0);
    readyToShip({QStringLiteral("T001")});
    ASSERT_EQ(ship().status, 0);
    db.exec(QStringLiteral("update TB_Order_Object set trade_status=2"));

    const CliResult again = ship();
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, QStringLiteral("T001\tshipped\talready shipped\n"
                                        "shipped 0, skipped 0, already shipped 1\n"));
    EXPECT_EQ(stored(QStringLiteral("trade_status=1")), 1);
    EXPECT_EQ(sim.shipments().size(), 1);
}

// An order paid while the pages are read moves the newest-first pages: the
// download keeps each order once, reads the pages again, and stores every
// order exactly once.
TEST_F(ApiEndToEnd, OrderPaidBetweenTwoPagesIsNeitherDoubledNorMissed)
{
    seed(150);
    ASSERT_TRUE(sim.arriveAfterPage(1, {trade(QStringLiteral("T999"), 23 * 60 + 59)}));
    const CliResult result = download();
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("downloaded 151\n"));
    EXPECT_EQ(stored(), 151);
    EXPECT_EQ(
        db.scalar(QStringLiteral("select count(distinct bizOrderId) from TB_Order_Object")).toInt(),
        151);
}

} // namespace
