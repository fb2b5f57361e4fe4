// The sold-trades download through the TOP API: paging, the request, what is
// stored from each trade, and the replies that end it. TOP answers come from
// a script.

#include "config/appsettings.h"
#include "faketoptransport.h"
#include "top/topclient.h"
#include "top/tradesdownload.h"
#include "topshopcontext.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "coreapplicationsuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// One trade element of a reply.
QString tradeXml(const QString &tid,
                 const QString &status = QStringLiteral("WAIT_SELLER_SEND_GOODS"))
{
    // Builds one trade element whose fees, receiver and nicks are fixed; only tid and status vary.
    // The default status is WAIT_SELLER_SEND_GOODS, the same status the paid-orders download sends
    // as its filter, and seller_nick is shop, which is where the stored rows end up.
    return QStringLiteral(
               "<trade><tid>%1</tid><status>%2</status>"
               "<created>2024-05-10 09:30:00</created>"
               "<total_fee>12.50</total_fee><post_fee>5.00</post_fee>"
               "<receiver_state>浙江省</receiver_state><receiver_city>杭州市</receiver_city>"
               "<receiver_district>西湖区</receiver_district>"
               "<receiver_address>文三路1号</receiver_address>"
               "<receiver_name>张三</receiver_name><receiver_mobile>13800000001</receiver_mobile>"
               "<receiver_phone></receiver_phone><buyer_nick>buyer</buyer_nick>"
               "<seller_nick>shop</seller_nick></trade>")
        .arg(tid, status);
}

// A page of `count` trades numbered from `first`, of `total` in all.
QString pageXml(int total, int first, int count)
{
    // Order numbers run from first to first+count-1, so pageXml(250, 101, 100) holds T101 to T200
    // and reports 250 in total_results. A count of 0 gives an empty trades element, which is the
    // reply that ends a run after a full last page.
    QString trades;
    for (int i = 0; i < count; ++i)
        trades += tradeXml(QStringLiteral("T%1").arg(first + i));
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><trades_sold_get_response>"
                          "<total_results>%1</total_results><trades>%2</trades>"
                          "</trades_sold_get_response>")
        .arg(total)
        .arg(trades);
}

// The db, transport, prompt, progress, settings, log and client used here are not declared in this
// fixture, so they come from TopShopContext. The answers queued on transport are handed to the
// posts in the order they were queued, and each post is recorded.
class TradesDownloadTest : public ::testing::Test, protected TopShopContext
{
protected:
    // The core application is started once for the whole suite, before any fixture is built, and
    // ended after the last test.
    static void SetUpTestSuite() { CoreApplicationSuite::start(); }
    static void TearDownTestSuite() { CoreApplicationSuite::end(); }

    // The May range shows up in every request as start_created 2024-05-01 00:00:00 and end_created
    // 2024-05-31 23:59:59; the first test checks both.
    TradesDownloadTest()
    {
        options.from = QDate(2024, 5, 1);
        options.to = QDate(2024, 5, 31);
        options.accountText = Account;
        // The pages follow each other at once instead of a second apart.
        settings.top.pageIntervalMs = 1;
    }

    // OLD lies far outside the May range, yet a complete download removes it, because the replace
    // goes by account and not by date. OTHER belongs to another seller and survives every test.
    void SetUp() override
    {
        // An older order of this account, and one of another seller.
        db.exec(QStringLiteral("insert into TB_Order_Object(doctype, seller_nick, trade_status,"
                               " bizOrderId, dealtime) values (1, 'shop:seller', 5, 'OLD',"
                               " '2020-01-01 00:00:00'), (1, 'other', 2, 'OTHER',"
                               " '2024-05-10 00:00:00')"));
    }

    // Returns the status that start gives at once. It is Running when the question was answered
    // yes and the pages go on asynchronously, or Declined, Busy or Refused when a check stops it
    // first. The final outcome arrives later through finished into result. The ignore-errors
    // callback is set anew on each call because the error-case loop changes it between cases.
    OperationOutcome::Status run(bool ignoreErrors = false)
    {
        downloads.setIgnoreErrors([ignoreErrors] { return ignoreErrors; });
        const OperationOutcome::Status start = downloads.start(options).status;
        // A guard against a download that never ends, not a time limit.
        EXPECT_TRUE(downloads.waitUntilFinished(60000));
        return start;
    }

    // The condition is pasted into the SQL as it stands, so callers pass a complete where clause
    // with its quotes; the default 1=1 counts every row of the table.
    int count(const QString &where = QStringLiteral("1=1"))
    {
        return db.scalar(QStringLiteral("select count(*) from TB_Order_Object where ") + where)
            .toInt();
    }

    TradesDownloadOptions options;
    // downloads is declared before keep, so it already exists when keep's initializer connects
    // finished to store each outcome in result.
    TradesDownload downloads{operation(), client};
    OperationOutcome result;
    QMetaObject::Connection keep =
        QObject::connect(&downloads, &TradesDownload::finished, &downloads,
                         [this](const OperationOutcome &r) { result = r; });
};

// Pages of 100 continue until one comes back shorter: 100, 100 and then 50 of 250 make three
// posts, and the third page ends the run.
TEST_F(TradesDownloadTest, PagesOfAHundredUntilAShortPage)
{
    transport.answer(pageXml(250, 1, 100));
    transport.answer(pageXml(250, 101, 100));
    transport.answer(pageXml(250, 201, 50));
    ASSERT_EQ(run(), OperationOutcome::Status::Running);

    // The first prompt is the yes/no question naming the account and the date range; with the
    // answer left at its default, the download goes on.
    EXPECT_EQ(
        prompt.shown.at(0).text,
        QStringLiteral("是否要下载买家已付款订单?   (淘宝账号:shop:seller)\r\n\r\n筛选条件:\r\n"
                       "成交时间:2024-05-01 至 2024-05-31"));
    EXPECT_TRUE(prompt.shown.at(0).question);
    // Three replies give three posts, so no request is made after the short page.
    ASSERT_EQ(transport.posts.size(), 3);
    // The pages are paced by the interval of the settings.
    EXPECT_EQ(downloads.timer()->interval(), 1);
    // Each page sends the same request except for page_no, which counts 1, 2, 3; page_size stays
    // 100 and the session is the account's.
    for (int page = 1; page <= 3; ++page) {
        const auto params = transport.params(page - 1);
        EXPECT_EQ(params.value(QStringLiteral("page_no")), QString::number(page));
        EXPECT_EQ(params.value(QStringLiteral("page_size")), QStringLiteral("100"));
        EXPECT_EQ(params.value(QStringLiteral("status")), QStringLiteral("WAIT_SELLER_SEND_GOODS"));
        EXPECT_EQ(params.value(QStringLiteral("method")), QStringLiteral("taobao.trades.sold.get"));
        EXPECT_EQ(params.value(QStringLiteral("start_created")),
                  QStringLiteral("2024-05-01 00:00:00"));
        EXPECT_EQ(params.value(QStringLiteral("end_created")),
                  QStringLiteral("2024-05-31 23:59:59"));
        EXPECT_EQ(params.value(QStringLiteral("fields")),
                  QStringLiteral("status,tid,created,total_fee,post_fee,receiver_state,"
                                 "receiver_city,receiver_district,receiver_address,receiver_name,"
                                 "receiver_mobile,receiver_phone,buyer_nick,seller_nick"));
        EXPECT_EQ(params.value(QStringLiteral("session")), Session);
    }
    // There is one caption before the first reply, then one per page showing rows received so far
    // over total_results: 100/250, 200/250, 250/250.
    EXPECT_EQ(progress.captions, (QStringList{QStringLiteral("正在下载订单中..."),
                                              QStringLiteral("正在下载订单中...(100/250)"),
                                              QStringLiteral("正在下载订单中...(200/250)"),
                                              QStringLiteral("正在下载订单中...(250/250)")}));
    EXPECT_EQ(prompt.lastText(), QStringLiteral("完成下载,请确认."));
    EXPECT_EQ(prompt.shown.constLast().icon, Prompt::Icon::Information);
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(result.count, 250);
    EXPECT_FALSE(result.failed());

    // The 250 new rows carry the trades' own seller_nick, shop, not the account text shop:seller.
    EXPECT_EQ(count(QStringLiteral("seller_nick='shop'")), 250);
    // The account's earlier orders went with the first page; other sellers' stay.
    EXPECT_EQ(count(QStringLiteral("bizOrderId='OLD'")), 0);
    EXPECT_EQ(count(QStringLiteral("bizOrderId='OTHER'")), 1);
}

// Only a page shorter than 100 ends the paging, so a total of exactly 100 still asks for page 2,
// which comes back with no trades. count() is 101: the 100 new rows plus OTHER, with OLD gone.
TEST_F(TradesDownloadTest, ExactlyAHundredNeedsASecondRequest)
{
    transport.answer(pageXml(100, 1, 100));
    transport.answer(pageXml(100, 101, 0));
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    EXPECT_EQ(transport.posts.size(), 2);
    EXPECT_EQ(progress.captions.constLast(), QStringLiteral("正在下载订单中...(100/100)"));
    EXPECT_EQ(result.count, 100);
    EXPECT_EQ(count(), 101);
}

// With allStatuses the question is worded differently, and the request carries no status parameter
// at all rather than an empty one.
TEST_F(TradesDownloadTest, AllStatusesSendNoStatusFilter)
{
    options.allStatuses = true;
    transport.answer(pageXml(1, 1, 1));
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    EXPECT_TRUE(prompt.shown.at(0).text.startsWith(QStringLiteral(
        "勾选了所有订单状态，你是否下载账号的所有状态订单?   (淘宝账号:shop:seller)")));
    ASSERT_EQ(transport.posts.size(), 1);
    EXPECT_FALSE(transport.params(0).contains(QStringLiteral("status")));
}

// One reply with total_results 4 but only three trade elements. T1 has blanks around its tid, plus
// quotes, an entity and statement text in its values. The second trade has no tid. T2 has an
// unknown status and a fee that is not a number.
TEST_F(TradesDownloadTest, TradeFieldsAreStoredAsWritten)
{
    const QString odd = QStringLiteral(
        "<trades_sold_get_response><total_results>4</total_results><trades>"
        "<trade><tid> T1 </tid><status>WAIT_BUYER_CONFIRM_GOODS</status>"
        "<created>2024-05-11 "
        "10:00:00</created><total_fee>99.90</total_fee><post_fee>0.00</post_fee>"
        "<receiver_state>上海</receiver_state><receiver_city>上海市</receiver_city>"
        "<receiver_district></receiver_district><receiver_address>O'Brien路 1号 &amp; "
        "2号</receiver_address>"
        "<receiver_name>O'Neil</receiver_name><receiver_mobile>13900000000</receiver_mobile>"
        "<receiver_phone>021-1</receiver_phone><buyer_nick>it's me'); drop table "
        "_Account;--</buyer_nick>"
        "<seller_nick>shop</seller_nick></trade>"
        "<trade><status>TRADE_FINISHED</status><receiver_name>no tid</receiver_name></trade>"
        "<trade><tid>T2</tid><status>SOMETHING_NEW</status><total_fee>abc</total_fee></trade>"
        "</trades></trades_sold_get_response>");
    transport.answer(odd);
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    // The tid-less trade and the tail after the last trade store nothing.
    EXPECT_EQ(result.count, 2);

    // T1 is found under bizOrderId T1, so the blanks around the tid are dropped.
    // WAIT_BUYER_CONFIRM_GOODS becomes trade_status 1, doctype is 1, and the address joins state,
    // city, district and address with single blanks.
    Statement row = db.prepare(QStringLiteral(
        "select dealtime, doctype, seller_nick, trade_status, addr, receiver_name,"
        " receiver_mobile, receiver_phone, nick, real_price, post_fee from TB_Order_Object"
        " where bizOrderId='T1'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.text(0), QStringLiteral("2024-05-11 10:00:00"));
    EXPECT_EQ(row.integer(1), 1);
    EXPECT_EQ(row.text(2), QStringLiteral("shop"));
    EXPECT_EQ(row.integer(3), 1);
    // An empty district leaves two blanks between city and address.
    EXPECT_EQ(row.text(4), QStringLiteral("上海 上海市  O'Brien路 1号 & 2号"));
    EXPECT_EQ(row.text(5), QStringLiteral("O'Neil"));
    EXPECT_EQ(row.text(6), QStringLiteral("13900000000"));
    EXPECT_EQ(row.text(7), QStringLiteral("021-1"));
    // The buyer nick is stored character for character, and _Account still has its one row, so the
    // quote inside the value did not end the inserted string.
    EXPECT_EQ(row.text(8), QStringLiteral("it's me'); drop table _Account;--"));
    EXPECT_DOUBLE_EQ(row.real(9), 99.90);
    EXPECT_DOUBLE_EQ(row.real(10), 0.0);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from _Account")).toInt(), 1);

    // An unknown status text gives -1. A total_fee that is not a number leaves real_price null
    // instead of failing the store.
    Statement other = db.prepare(QStringLiteral(
        "select trade_status, real_price is null from TB_Order_Object where bizOrderId='T2'"));
    ASSERT_TRUE(other.next());
    EXPECT_EQ(other.integer(0), -1);
    EXPECT_EQ(other.integer(1), 1);
    // The statements are logged with their values.
    EXPECT_TRUE(std::any_of(log.lines().cbegin(), log.lines().cend(), [](const QString &line) {
        // The doubled quote in 'O''Neil' shows that the logged statement carries its values in SQL
        // quoting.
        return line.startsWith(QStringLiteral("Insert Into TB_Order_Object (")) &&
               line.contains(QStringLiteral("'O''Neil'"));
    }));
}

// Each case starts from the account's single OLD row and a list of replies. rows counts both the
// account text and shop afterwards, so 1 means the stored orders were left as they were. 101 means
// 100 new rows were saved beside OLD.
TEST_F(TradesDownloadTest, ErrorRepliesEndTheDownloadAndNeverEmptyTheList)
{
    // A business error and a rate-limit ban produce different prompts. The first gives the error
    // box with 错误原因 and the three fields. The ban gives a warning whose three fields follow a
    // blank line.
    const QString business = FakeTopTransport::errorXml(QStringLiteral("Invalid session"),
                                                        QStringLiteral("invalid-sessionkey"),
                                                        QStringLiteral("SessionKey非法"));
    const QString ban =
        FakeTopTransport::errorXml(QStringLiteral("App Call Limited"),
                                   QStringLiteral("accesscontrol.limited-by-app-access-count"),
                                   QStringLiteral("This ban will last for 3 more seconds"));
    // An HTTP 500 has no error fields, so its message ends with two empty ones after the fixed
    // communication text.
    TopHttpReply http500;
    http500.httpStatus = 500;

    const struct
    {
        const char *name;
        QList<TopHttpReply> replies;
        bool ignoreErrors;
        QString message;
        Prompt::Icon icon;
        int rows; // of the account afterwards (it had one)
        bool failed;
    } cases[] = {
        {"refused first page",
         {FakeTopTransport::ok(business)},
         false,
         QStringLiteral("下载失败.\r\n错误原因: Invalid session,invalid-sessionkey,SessionKey非法"),
         Prompt::Icon::Error,
         1,
         true},
        {"rate limit",
         {FakeTopTransport::ok(ban)},
         false,
         QStringLiteral(
             "下载失败.\r\n\r\nApp Call Limited,accesscontrol.limited-by-app-access-count,"
             "This ban will last for 3 more seconds"),
         Prompt::Icon::Warning,
         1,
         true},
        // A missed first page is a failure even when errors are ignored.
        {"refused first page ignored",
         {FakeTopTransport::ok(business)},
         true,
         QStringLiteral("下载失败.\r\n错误原因: Invalid session,invalid-sessionkey,SessionKey非法"),
         Prompt::Icon::Error,
         1,
         true},
        {"http error ignored",
         {http500},
         true,
         QStringLiteral("下载失败.\r\n错误原因: 与淘宝网络通讯错误，请稍后重试.,,"),
         Prompt::Icon::Error,
         1,
         true},
        // The stored orders are replaced only when every page came.
        {"refused second page",
         {FakeTopTransport::ok(pageXml(150, 1, 100)), http500},
         false,
         QStringLiteral("下载失败.\r\n错误原因: 与淘宝网络通讯错误，请稍后重试.,,"),
         Prompt::Icon::Error,
         1,
         true},
        {"second page missed, ignored",
         {FakeTopTransport::ok(pageXml(150, 1, 100)), http500},
         true,
         QStringLiteral("下载未完成: 部分订单页未能下载，已保存收到的 100 个订单，"
                        "原有订单保留，请稍后重新下载."),
         Prompt::Icon::Warning,
         101,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the shop rows left by the previous case; OLD is stored under shop:seller and is
        // not touched by this delete.
        db.exec(QStringLiteral("delete from TB_Order_Object where seller_nick='shop'"));
        transport.posts.clear();
        prompt.shown.clear();
        for (const TopHttpReply &reply : c.replies)
            transport.answer(reply);
        ASSERT_EQ(run(c.ignoreErrors), OperationOutcome::Status::Running);
        // The download stops at the first failed reply, so no case sends more posts than it has
        // replies.
        EXPECT_EQ(transport.posts.size(), c.replies.size());
        EXPECT_EQ(prompt.lastText(), c.message);
        EXPECT_EQ(prompt.shown.constLast().icon, c.icon);
        EXPECT_EQ(count(QStringLiteral("seller_nick in ('shop:seller', 'shop')")), c.rows);
        EXPECT_EQ(result.failed(), c.failed);
        EXPECT_FALSE(progress.visible);
        EXPECT_FALSE(downloads.isRunning());
        // Put the account's old order back for the next case.
        if (count(QStringLiteral("bizOrderId='OLD'")) == 0)
            db.exec(QStringLiteral("insert into TB_Order_Object(seller_nick, bizOrderId)"
                                   " values ('shop:seller', 'OLD')"));
    }
}

// The trigger aborts the insert of BAD, the second of three trades, after T1 has already been
// inserted; the abort message becomes result.error.
TEST_F(TradesDownloadTest, StoreErrorEndsSilentlyKeepingTheStoredOrders)
{
    db.exec(QStringLiteral("create trigger refuse_bad before insert on TB_Order_Object"
                           " when new.bizOrderId='BAD' begin select raise(abort, 'bad row'); end"));
    transport.answer(QStringLiteral("<trades_sold_get_response><total_results>3</total_results>"
                                    "<trades>") +
                     tradeXml(QStringLiteral("T1")) + tradeXml(QStringLiteral("BAD")) +
                     tradeXml(QStringLiteral("T3")) +
                     QStringLiteral("</trades></trades_sold_get_response>"));
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.error, QStringLiteral("bad row"));
    // All or nothing: the stored orders stay as they were.
    EXPECT_EQ(count(QStringLiteral("bizOrderId='T1'")), 0);
    EXPECT_EQ(count(QStringLiteral("bizOrderId='OLD'")), 1);
    // Nothing is shown but the question; the panel stays for the user to close.
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(progress.visible);
    // The last log line is the store error followed by the statement that raised it.
    EXPECT_TRUE(log.lines().constLast().startsWith(QStringLiteral("bad row\r\nInsert Into")));
}

// A trade paid between two page requests shifts the pages: the download
// keeps one row per order number and reads the pages once more from the first.
TEST_F(TradesDownloadTest, TradesThatMoveBetweenPagesAreKeptOnceAndReadAgain)
{
    // Page 1 of 150; then T0 is paid, so page 2 repeats T100 and the total is 151.
    transport.answer(pageXml(150, 1, 100));
    // The run then reads page 1 again (T0 to T99) and page 2 (T100 to T150), four posts in all.
    // The 151 distinct numbers T0 to T150 give 151 rows.
    transport.answer(pageXml(151, 100, 51));
    transport.answer(pageXml(151, 0, 100));
    transport.answer(pageXml(151, 100, 51));
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    EXPECT_EQ(transport.posts.size(), 4);
    EXPECT_EQ(transport.params(2).value(QStringLiteral("page_no")), QStringLiteral("1"));
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(result.count, 151);
    EXPECT_EQ(count(QStringLiteral("seller_nick='shop'")), 151);
    EXPECT_EQ(count(QStringLiteral("bizOrderId='T100'")), 1);
}

// The orders are stored under the shop part of the account name, which the
// list selects by, and a second download replaces them instead of adding
// another copy.
TEST_F(TradesDownloadTest, DownloadsOfASubAccountReplaceTheShopsOrders)
{
    // The loop variable run hides the member run, hence this->run(). Both downloads return the
    // same two trades, and the second leaves 2 rows, not 4.
    for (int run = 0; run < 2; ++run) {
        transport.answer(pageXml(2, 1, 2));
        ASSERT_EQ(this->run(), OperationOutcome::Status::Running);
        EXPECT_FALSE(result.failed());
    }
    EXPECT_EQ(count(QStringLiteral("seller_nick='shop'")), 2);
    EXPECT_EQ(count(QStringLiteral("seller_nick='shop:seller'")), 0);
}

// The stored orders a complete download replaces are the shop's by name,
// letter case and trailing blanks aside.
TEST_F(TradesDownloadTest, ReplacedOrdersMatchTheShopIgnoringCaseAndTrailingBlanks)
{
    // SHOP, Shop with trailing blanks, and SHOP:Seller with one trailing blank are removed. A
    // leading blank or an extra character, as in ' shop' and shop1, keeps the row. The match
    // covers both the shop part and the full account text.
    db.exec(QStringLiteral("insert into TB_Order_Object(seller_nick, bizOrderId) values"
                           " ('SHOP', 'gone'), ('Shop  ', 'gone'), ('SHOP:Seller ', 'gone'),"
                           " (' shop', 'kept'), ('shop1', 'kept')"));
    transport.answer(pageXml(1, 1, 1));
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(count(QStringLiteral("bizOrderId='gone'")), 0);
    EXPECT_EQ(count(QStringLiteral("bizOrderId='kept'")), 2);
}

// Each check stops start before any post. The prompt is cleared before the last run, so the single
// message shown proves that no question came before the authorization warning.
TEST_F(TradesDownloadTest, ChecksBeforeTheFirstRequest)
{
    // Declined.
    prompt.setNextAnswer(false);
    EXPECT_EQ(run(), OperationOutcome::Status::Declined);
    // Busy: another operation shows the panel.
    progress.visible = true;
    // A visible progress panel counts as another operation running.
    EXPECT_EQ(run(), OperationOutcome::Status::Busy);
    progress.visible = false;
    // No authorization.
    db.exec(QStringLiteral("update _Account set appkey=''"));
    prompt.shown.clear();
    EXPECT_EQ(run(), OperationOutcome::Status::Refused);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown.at(0).text,
              QStringLiteral("shop:seller 的淘宝店铺授权未配置，请至[账号管理]配置."));
    EXPECT_EQ(prompt.shown.at(0).icon, Prompt::Icon::Warning);
    EXPECT_TRUE(transport.posts.isEmpty());
    EXPECT_EQ(count(QStringLiteral("bizOrderId='OLD'")), 1);
}

} // namespace
