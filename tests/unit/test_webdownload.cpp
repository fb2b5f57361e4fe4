// The page download on fake browsers: the list pages (questions, paging,
// cancel, the delete of the account's range) and the detail loop (captions,
// storing, duplicates, error pages, a lost session and the login that
// resumes it, pages still loading, a store refusal).

#include "crypto/passwordcipher.h"
#include "fakebrowser.h"
#include "session/eventwait.h"
#include "store/statement.h"
#include "storerows.h"
#include "taobao/orderdetailloop.h"
#include "taobao/orderlistdownload.h"
#include "taobao/weblogin.h"
#include "testcontext.h"

#include "coreapplicationsuite.h"

#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// A detail link is this prefix plus the order number; the fake detail pages read bizOrderId back
// out of the URL to build their answer.
const QString Detail =
    QStringLiteral("http://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=");
// The one login request expected when a lost session is recovered.
const QString LoginPage = QStringLiteral("https://login.taobao.com/member/login.jhtml?style=mini");
// A list page made of this hidden login message is read as a session timeout and ends the paging.
const QString LoginFormInList =
    QStringLiteral("<div style=\"display: none\" id=j_message class=\"login-msg msg\">");

// A sold-order detail page as the shop sees it.
QString
soldPage(const QString &order, const QString &price = QStringLiteral("12.50"),
         const QString &address = QStringLiteral("张三，13800000000，，杭州市西湖区，310000"),
         const QString &buyer = QStringLiteral("buyer-x"))
{
    // The arguments fill %1 with the order number, %2 the received amount, %3 the address and %4
    // the buyer nick, even though the buyer comes first in the markup. The address splits at
    // full-width commas into name, mobile, an empty phone, region and postcode. That split gives
    // receiver_name 张三 and receiver_mobile 13800000000.
    return QStringLiteral("<span class=\"nickname\">%4</span>"
                          "<strong>当前订单状态:<span class=\"wait\">买家已付款</span></strong>"
                          "<a class=\"user-nick\" href=\"#\">shop1</a>"
                          "<table class=\"simple-list logistics-info\"><tr><th>收货地址:</th>"
                          "<td><span class=\"addr\">%3</span></td></tr>"
                          "<div class=\"misc-info\"><dl><dt>订单编号:</dt><dd>%1</dd>"
                          "<dt>成交时间:</dt><dd>2024-05-19 10:00:00</dd></dl></div></table>"
                          "<tbody class=\"order\"><tr><td><br>实收款:<strong>%2</strong></td>"
                          "<li>(快递 : 5.00 ) </li></tbody>")
        .arg(order, price, address, buyer);
}

// Each order gets two links to the same detail URL, so the list has to count an order once. A
// disabled next-page span marks the last page; any other page gets a live link.
QString soldListPage(const QStringList &orders, bool last)
{
    QString page;
    for (const QString &order : orders)
        page += QStringLiteral("<a href=\"%1%2\">买家已付款</a><a href=\"%1%2\">订单详情</a>")
                    .arg(Detail, order);
    return page + (last ? QStringLiteral("<li class=\"next-page\"><span class=\"disabled\">下一页"
                                         "</span></li>")
                        : QStringLiteral("<li class=\"next-page\"><a>下一页</a></li>"));
}

// Members are built in declaration order: login comes before details, which takes it, and details
// before pages, which is given details.
class WebDownloadTest : public ::testing::Test, protected TestContext
{
protected:
    static void SetUpTestSuite() { CoreApplicationSuite::start(); }
    static void TearDownTestSuite() { CoreApplicationSuite::end(); }

    // detailPauseMs 0 keeps the detail loop from pausing. The account's login name and its
    // password, encrypted with the settings' cipher, are put in state. loginBrowser answers every
    // script as submitted unless a test replaces it.
    WebDownloadTest()
    {
        settings.web.detailPauseMs = 0;
        // The detail pages follow each other at once instead of a tick apart.
        settings.web.detailIntervalMs = 1;
        state.TLOGIN.LoginName = QStringLiteral("shop1");
        state.TLOGIN.LoginPassword =
            PasswordCipher(settings.cipher)
                .encryptPassword(QStringLiteral("shop1"), QStringLiteral("pw"));
        loginBrowser.answerScript = [](const QString &) {
            return ScriptResult::done(QStringLiteral("submitted"));
        };
        // Every finished outcome and every listChanged side is collected for the tests to check
        // afterwards.
        QObject::connect(&details, &OrderDetailLoop::finished,
                         [this](const OperationOutcome &outcome) { detailOutcomes << outcome; });
        QObject::connect(&details, &OrderDetailLoop::listChanged,
                         [this](int side) { refreshedSides << side; });
    }

    // Side 1 for shop1 from 13 to 20 May, with only the second of the five status flags set.
    WebDownloadRequest soldRequest() const
    {
        WebDownloadRequest request;
        request.side = 1;
        request.accountText = QStringLiteral("shop1");
        request.from = QDate(2024, 5, 13);
        request.to = QDate(2024, 5, 20);
        request.statuses = {false, true, false, false, false};
        return request;
    }

    // The sold orders stored, by order number.
    QStringList storedOrders()
    {
        QStringList orders;
        Statement rows =
            db.prepare(QStringLiteral("select bizOrderId from TB_Order_Object order by uniqid"));
        while (rows.next())
            orders << rows.text(0);
        return orders;
    }

    // Runs the detail loop on `orders` until it ends.
    void runDetails(const QStringList &orders)
    {
        QStringList links;
        for (const QString &order : orders)
            links << Detail + order;
        details.resetBudget();
        details.start(1, links, QStringLiteral("shop1"));
        ASSERT_TRUE(details.waitUntilFinished(20000));
    }

    FakeBrowser loginBrowser{QStringLiteral("_WebBrowserLogin")};
    FakeBrowser listBrowser{QStringLiteral("_WebBrowserSource")};
    FakeBrowser detailBrowser{QStringLiteral("_WebBrowserGet")};
    WebLogin login{operation(), loginBrowser};
    OrderDetailLoop details{operation(), detailBrowser, login};
    OrderListDownload pages{operation(), listBrowser, details};
    QList<OperationOutcome> detailOutcomes;
    QList<int> refreshedSides;
};

// Each invalid or declined request stops at start. A null from date and an empty status list are
// Refused with the field to focus, and a no answer is Declined. None of them sends a list request.
TEST_F(WebDownloadTest, ChecksBeforeTheDownload)
{
    WebDownloadRequest request = soldRequest();
    request.from = QDate();
    EXPECT_EQ(pages.start(request).status, OperationOutcome::Status::Refused);
    EXPECT_EQ(pages.refusedField(), OrderListDownload::RefusedField::From);
    EXPECT_EQ(prompt.lastText(), QStringLiteral("请输入成交日期."));

    request = soldRequest();
    request.statuses = {};
    EXPECT_EQ(pages.start(request).status, OperationOutcome::Status::Refused);
    EXPECT_EQ(pages.refusedField(), OrderListDownload::RefusedField::Status);
    EXPECT_EQ(prompt.lastText(), QStringLiteral("请选择要下载单据的交易状态."));

    prompt.setNextAnswer(false);
    request = soldRequest();
    request.statuses = {true, true, false, false, false};
    EXPECT_EQ(pages.start(request).status, OperationOutcome::Status::Declined);
    EXPECT_EQ(prompt.lastText(),
              QStringLiteral("是否要下载订单?   (淘宝账号:shop1)\r\n\r\n筛选条件:\r\n"
                             "成交时间:2024-05-13 至 2024-05-20\r\n"
                             "交易状态:[卖家已发货,快件已签收,物流运输中,快件已揽收,买家已付款]"));
    EXPECT_TRUE(listBrowser.requests.isEmpty());
}

// Pages by POST until the next-page item is disabled; then only the
// account's orders of the range are deleted and the detail loop stores the
// orders.
TEST_F(WebDownloadTest, SoldPagesThenDetailsReplaceTheAccountsOrdersOfTheRange)
{
    // OLD1 is the account's order inside 13 to 20 May, KEEP-OUTSIDE is the account's order before
    // that range, and OTHER is another shop's order inside it; only OLD1 is to be deleted.
    for (const auto &[owner, order, day] :
         {std::tuple{"shop1", "OLD1", "2024-05-15 08:00:00"},
          std::tuple{"shop1", "KEEP-OUTSIDE", "2024-05-01 08:00:00"},
          std::tuple{"shop2", "OTHER", "2024-05-15 08:00:00"}})
        insertRow(db, QStringLiteral("TB_Order_Object"),
                  {{QStringLiteral("seller_nick"), QString::fromUtf8(owner)},
                   {QStringLiteral("bizOrderId"), QString::fromUtf8(order)},
                   {QStringLiteral("dealtime"), QString::fromUtf8(day)}});
    // A2 is on both pages, so four links give three orders.
    const QList<QStringList> listPages{{QStringLiteral("A1"), QStringLiteral("A2")},
                                       {QStringLiteral("A2"), QStringLiteral("A3")}};
    listBrowser.servePage = [&](const PageRequest &request) {
        // pageNum 0 and 1 are both the first page, as on Taobao.
        const int pageNum = QUrlQuery(QString::fromLatin1(request.postBody))
                                .queryItemValue(QStringLiteral("pageNum"))
                                .toInt();
        // pageNum is read from the POST body, and the last index gets the disabled next-page item.
        const int page = std::max(pageNum, 1) - 1;
        return soldListPage(listPages.value(page), page == listPages.size() - 1);
    };
    detailBrowser.servePage = [](const PageRequest &request) {
        return soldPage(QUrlQuery(request.url).queryItemValue(QStringLiteral("bizOrderId")));
    };

    // start returns Done once the list has been read, counting the three distinct orders, while
    // the detail loop goes on by itself; hence the wait below.
    const OperationOutcome listed = pages.start(soldRequest());
    EXPECT_EQ(listed.status, OperationOutcome::Status::Done);
    EXPECT_EQ(listed.count, 3);
    // Three list requests serve the two pages, and the first of them is a POST.
    ASSERT_EQ(listBrowser.requests.size(), 3);
    EXPECT_TRUE(listBrowser.requests.at(0).post);
    EXPECT_TRUE(progress.captions.contains(QStringLiteral("正在获取订单数...第 1 页 (已获取: 2)")));
    ASSERT_TRUE(details.waitUntilFinished(20000));

    // OLD1 is gone, the rows outside the range or belonging to shop2 stay, and A1 to A3 follow in
    // link order, with A2 stored once.
    EXPECT_EQ(storedOrders(),
              (QStringList{QStringLiteral("KEEP-OUTSIDE"), QStringLiteral("OTHER"),
                           QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}));
    EXPECT_TRUE(progress.captions.contains(QStringLiteral("正在下载订单...(1/3)")));
    EXPECT_TRUE(progress.captions.contains(QStringLiteral("正在下载订单...(3/3)")));
    EXPECT_EQ(prompt.lastText(), QStringLiteral("下载完成，请确认."));
    // listChanged fires once, for side 1, and no operation is still counted as running.
    EXPECT_EQ(refreshedSides, QList<int>{1});
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(state.runningOperations, 0);

    // Each field comes from the page: nick from the nickname span, trade_status 2 from 买家已付款,
    // dealtime from 成交时间, real_price from 实收款, and receiver name and mobile from the split
    // address.
    Statement row = db.prepare(QStringLiteral(
        "select nick, seller_nick, trade_status, dealtime, real_price, post_fee, receiver_name,"
        " receiver_mobile from TB_Order_Object where bizOrderId='A1'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(QStringLiteral("nick")).toString(), QStringLiteral("buyer-x"));
    EXPECT_EQ(row.value(QStringLiteral("seller_nick")).toString(), QStringLiteral("shop1"));
    EXPECT_EQ(row.value(QStringLiteral("trade_status")).toInt(), 2);
    EXPECT_EQ(row.value(QStringLiteral("dealtime")).toString(),
              QStringLiteral("2024-05-19 10:00:00"));
    EXPECT_DOUBLE_EQ(row.value(QStringLiteral("real_price")).toDouble(), 12.5);
    EXPECT_EQ(row.value(QStringLiteral("receiver_name")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(row.value(QStringLiteral("receiver_mobile")).toString(),
              QStringLiteral("13800000000"));
}

// A session timeout on page 3 ends the paging; the links of pages 1 and 2
// are downloaded. A cancel during the paging deletes nothing.
TEST_F(WebDownloadTest, PagingEndsOnTimeoutAndCancelDeletesNothing)
{
    insertRow(db, QStringLiteral("TB_Order_Object"),
              {{QStringLiteral("seller_nick"), QStringLiteral("shop1")},
               {QStringLiteral("bizOrderId"), QStringLiteral("OLD1")},
               {QStringLiteral("dealtime"), QStringLiteral("2024-05-15 08:00:00")}});
    // The answer depends on how many requests have arrived: B1 first, then B2 while the cancel
    // flag is set, then an empty last page.
    listBrowser.servePage = [&](const PageRequest &) {
        switch (listBrowser.requests.size()) {
        case 1:
            return soldListPage({QStringLiteral("B1")}, false);
        case 2:
            state.CancelRequested = true; // the cancel button, while page 2 loads
            ++state.cancelClicks;
            return soldListPage({QStringLiteral("B2")}, false);
        }
        return soldListPage({}, true);
    };
    // A cancel during the paging ends with Cancelled before any delete or detail request, so OLD1
    // survives.
    EXPECT_EQ(pages.start(soldRequest()).status, OperationOutcome::Status::Cancelled);
    EXPECT_EQ(storedOrders(), QStringList{QStringLiteral("OLD1")});
    EXPECT_FALSE(details.isRunning());
    EXPECT_TRUE(detailBrowser.requests.isEmpty());

    listBrowser.requests.clear();
    // After the clear, the first two requests serve C1 and C2 and the third gets the login
    // message. The two orders already listed are still downloaded, and OLD1, inside the range, is
    // deleted this time.
    listBrowser.servePage = [&](const PageRequest &) {
        const qsizetype page = listBrowser.requests.size();
        return page < 3 ? soldListPage({QStringLiteral("C%1").arg(page)}, false) : LoginFormInList;
    };
    detailBrowser.servePage = [](const PageRequest &request) {
        return soldPage(QUrlQuery(request.url).queryItemValue(QStringLiteral("bizOrderId")));
    };
    EXPECT_EQ(pages.start(soldRequest()).count, 2);
    EXPECT_TRUE(prompt.shown.at(prompt.shown.size() - 1).text ==
                QStringLiteral("[ 2 ] 淘宝会话超时，请重新登录."));
    ASSERT_TRUE(details.waitUntilFinished(20000));
    EXPECT_EQ(storedOrders(), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
}

TEST_F(WebDownloadTest, NoOrderFoundDeletesNothing)
{
    insertRow(db, QStringLiteral("TB_Order_Object"),
              {{QStringLiteral("seller_nick"), QStringLiteral("shop1")},
               {QStringLiteral("bizOrderId"), QStringLiteral("OLD1")},
               {QStringLiteral("dealtime"), QStringLiteral("2024-05-15 08:00:00")}});
    // A last page carrying the no-match text makes a Done run that shows the no-orders message and
    // deletes nothing.
    listBrowser.servePage = [](const PageRequest &) {
        return soldListPage({}, true) + QStringLiteral("没有符合条件的宝贝");
    };
    EXPECT_EQ(pages.start(soldRequest()).status, OperationOutcome::Status::Done);
    EXPECT_EQ(prompt.lastText(), QStringLiteral("很抱歉，没有找到相关的订单信息"));
    EXPECT_EQ(storedOrders(), QStringList{QStringLiteral("OLD1")});
    EXPECT_FALSE(progress.visible);
}

// An order already stored is not stored twice; page values are stored as
// written; an error page and a page still loading its address are fetched
// again.
TEST_F(WebDownloadTest, DetailLoopRetriesAndStoresEachOrderOnce)
{
    // D1 is stored before the loop starts. Its page is still fetched, but it is not stored again,
    // and the rows stay in the order D1, D2, D3.
    insertRow(db, QStringLiteral("TB_Order_Object"),
              {{QStringLiteral("seller_nick"), QStringLiteral("shop1")},
               {QStringLiteral("bizOrderId"), QStringLiteral("D1")},
               {QStringLiteral("dealtime"), QStringLiteral("2024-05-10 08:00:00")}});
    // A quote, markup, an entity and 3000 characters. The stored nick is compared with this text
    // exactly, so it is neither trimmed, unescaped nor shortened.
    const QString odd = QStringLiteral("O'Brien <b>&amp;</b> ") + QString(3000, QLatin1Char('x'));
    // D2 first gets two error pages, and D3 gets one page still loading its address; each is
    // fetched again. That makes 1 request for D1, 3 for D2 and 2 for D3, six in all.
    int errors = 2, loading = 1;
    detailBrowser.servePage = [&](const PageRequest &request) {
        const QString order = QUrlQuery(request.url).queryItemValue(QStringLiteral("bizOrderId"));
        if (order == QLatin1String("D2") && errors-- > 0)
            return Browser::errorPageText(request.url, QStringLiteral("refused"));
        if (order == QLatin1String("D3") && loading-- > 0)
            return soldPage(order, QStringLiteral("1.00"), QStringLiteral("正在加载中"));
        return soldPage(order, QStringLiteral("1.00"),
                        QStringLiteral("李四，13900000000，，上海，200000"), odd);
    };
    runDetails({QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")});
    EXPECT_EQ(detailOutcomes.constLast().status, OperationOutcome::Status::Done);
    // The loop ticks at the interval of the settings.
    EXPECT_EQ(details.findChild<QTimer *>(QStringLiteral("_TimerBizOrder"))->interval(), 1);
    EXPECT_EQ(storedOrders(),
              (QStringList{QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")}));
    EXPECT_EQ(detailBrowser.requests.size(), 6);
    // One *HTTP ERR TRY line per error page, and the loading page is logged as ERR: followed by
    // its address text.
    EXPECT_EQ(log.lines().count(QStringLiteral("*HTTP ERR TRY")), 2);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ERR:正在加载中")));
    EXPECT_EQ(db.scalar(QStringLiteral("select nick from TB_Order_Object where bizOrderId='D2'"))
                  .toString(),
              odd);
}

// A sub-account's page names the member after the shop ("shop1:客服"); the
// order is stored under the shop, whose rows the list shows and the download
// replaces.
TEST_F(WebDownloadTest, SubAccountPageStoresTheOrderUnderTheShop)
{
    // The member name shop1 :客服 is cut at its colon and the blank before it, so the row's
    // seller_nick is shop1.
    detailBrowser.servePage = [](const PageRequest &request) {
        return soldPage(QUrlQuery(request.url).queryItemValue(QStringLiteral("bizOrderId")))
            .replace(QStringLiteral(">shop1<"), QStringLiteral(">shop1 :客服<"));
    };
    runDetails({QStringLiteral("M1")});
    EXPECT_EQ(db.scalar(QStringLiteral("select seller_nick || '|' || nick from TB_Order_Object"
                                       " where bizOrderId='M1'"))
                  .toString(),
              QStringLiteral("shop1|buyer-x"));
}

// A page without an order number is Taobao's login form: the account logs in
// again and the same page is fetched; nothing is lost or stored twice.
TEST_F(WebDownloadTest, LostSessionLogsInAgainAndGoesOn)
{
    // E2 first answers with a page that has no order number, which sends the loop to log in; lost
    // then drops to 0, so the retry gets the real page.
    int lost = 1;
    detailBrowser.servePage = [&](const PageRequest &request) {
        const QString order = QUrlQuery(request.url).queryItemValue(QStringLiteral("bizOrderId"));
        if (order == QLatin1String("E2") && lost-- > 0)
            return QStringLiteral("<form>请登录</form>");
        return soldPage(order);
    };
    // The login page offers username and password inputs.
    loginBrowser.servePage = [&](const PageRequest &) {
        return QStringLiteral("<input id=TPL_username><input id=TPL_password>");
    };
    // After the submit, Taobao sends the member home.
    loginBrowser.answerScript = [&](const QString &) {
        // complete is posted with a zero-delay timer, so the member-home load arrives only after
        // this script call has returned.
        QTimer::singleShot(0, &loginBrowser, [&] {
            loginBrowser.complete(QUrl(QStringLiteral("http://member1.taobao.com/my_taobao.htm")),
                                  QString());
        });
        return ScriptResult::done(QStringLiteral("submitted"));
    };
    runDetails({QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")});
    EXPECT_EQ(detailOutcomes.constLast().status, OperationOutcome::Status::Done);
    EXPECT_EQ(storedOrders(),
              (QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}));
    // One login request for the one lost page, and the login browser's session ended at least
    // once.
    ASSERT_EQ(loginBrowser.requests.size(), 1);
    EXPECT_EQ(loginBrowser.requests.at(0).url.toString(), LoginPage);
    EXPECT_GE(loginBrowser.sessionEnds, 1);
}

// "关闭" on the login panel while the loop waits for the login ends it.
TEST_F(WebDownloadTest, ClosingTheLoginPanelEndsTheWaitingLoop)
{
    // Every detail page is bare login text, and the default answerScript submits without any page
    // completing, so the loop is left waiting for a login that does not finish.
    detailBrowser.servePage = [](const PageRequest &) { return QStringLiteral("<p>login</p>"); };
    details.resetBudget();
    details.start(1, {Detail + QStringLiteral("F1")}, QStringLiteral("shop1"));
    // Waits up to 5000 ms for waitsForLogin; the assert after it catches a timeout.
    EventWait(5000).until([this] { return details.waitsForLogin(); });
    ASSERT_TRUE(details.waitsForLogin());
    login.closePanel();
    ASSERT_TRUE(details.waitUntilFinished(5000));
    EXPECT_EQ(detailOutcomes.constLast().status, OperationOutcome::Status::Cancelled);
    EXPECT_EQ(state.runningOperations, 0);
}

// An amount that is not a number is refused as the store refuses it: the
// error box, and the orders stored before stay.
TEST_F(WebDownloadTest, AnAmountThatIsNoNumberStopsTheLoop)
{
    // G2's amount is abc, while G1 and G3 are 3.00.
    detailBrowser.servePage = [](const PageRequest &request) {
        const QString order = QUrlQuery(request.url).queryItemValue(QStringLiteral("bizOrderId"));
        return soldPage(order, order == QLatin1String("G2") ? QStringLiteral("abc")
                                                            : QStringLiteral("3.00"));
    };
    runDetails({QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")});
    // The loop ends Failed at G2. G1 stays stored, the prompt names the bad value, the log's last
    // line is the failed insert marked ERR:, and G2 and G3 remain queued. The TOP download instead
    // stores such an amount as null.
    EXPECT_EQ(detailOutcomes.constLast().status, OperationOutcome::Status::Failed);
    EXPECT_EQ(storedOrders(), QStringList{QStringLiteral("G1")});
    EXPECT_TRUE(prompt.lastText().contains(QStringLiteral("abc")));
    EXPECT_TRUE(
        log.lines().constLast().startsWith(QStringLiteral("ERR:Insert Into TB_Order_Object")));
    EXPECT_EQ(details.queued(), 2);
}

} // namespace
