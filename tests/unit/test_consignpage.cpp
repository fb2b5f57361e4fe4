// Shipping one row through the consign page on a fake browser that plays
// the page: which element each kind of row uses, the trace lines, the answer
// that counts as success, and the outer-HTML comparison of the buttons.

#include "fakebrowser.h"
#include "shipping/consignpagestep.h"
#include "store/statement.h"
#include "storerows.h"
#include "taobao/elementhtml.h"
#include "testcontext.h"

#include "coreapplicationsuite.h"

#include <QJsonDocument>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Button markup as the fake's button scan returns it; sameElementHtml must treat the step's own
// button strings as the same elements as these.
const QString OtherConfirmChromium =
    QStringLiteral("<button class=\"confirm logis:otherConfirm small-btn\">确认</button>");
const QString GeneralChromium =
    QStringLiteral("<button class=\"confirm small-btn\" onclick=\"onsubmitForm()\">确定</button>");
// The answer the fake serves after a submit unless a case sets another; it holds the text the step
// takes as success.
const QString Success = QStringLiteral("<p>恭喜您，操作成功</p>");

TEST(ElementHtmlTest, TheSameElementInEitherSerialization)
{
    // Equality ignores how attribute values are quoted, the case of tag and attribute names and
    // extra blanks between attributes, but a missing class or different inner text makes a
    // different element; the general button matches only with Qt::CaseInsensitive.
    EXPECT_TRUE(sameElementHtml(ConsignPageStep::otherConfirmButton(), OtherConfirmChromium));
    EXPECT_TRUE(sameElementHtml(ConsignPageStep::generalSubmitButton(), GeneralChromium,
                                Qt::CaseInsensitive));
    EXPECT_TRUE(sameElementHtml(QStringLiteral("<BUTTON CLASS='a b'  id=x>ok</BUTTON>"),
                                QStringLiteral("<button class=\"a b\" id=\"x\">ok</button>")));
    EXPECT_FALSE(
        sameElementHtml(ConsignPageStep::otherConfirmButton(),
                        QStringLiteral("<button class=\"confirm small-btn\">确认</button>")));
    EXPECT_FALSE(sameElementHtml(QStringLiteral("<button>确认</button>"),
                                 QStringLiteral("<button>确定</button>")));
}

// The page as the fake plays it: which ids exist, the buttons' outer HTML,
// the links, and the answer the submit brings.
struct Page
{
    // Element ids the fake finds for fill and click scripts; an id not listed makes those scripts
    // report false.
    QStringList ids;
    // Outer HTML returned by the button scan, and indexed by the index-click script.
    QStringList buttons;
    // Link texts; the second has blanks around it, so the link search must trim before comparing.
    QStringList links{QStringLiteral("自己联系物流"), QStringLiteral(" 其他物流公司 ")};
    QString answer = Success;
};

class ConsignPageTest : public ::testing::Test, protected TestContext
{
protected:
    static void SetUpTestSuite() { CoreApplicationSuite::start(); }
    static void TearDownTestSuite() { CoreApplicationSuite::end(); }

    // Zero pauses let each step run without waiting, and the host is the base of the consign URL
    // checked below. Company 500 has its own button ZTO, company 9999 is marked OTHER, and order
    // T1 starts with trade status 2.
    ConsignPageTest()
    {
        settings.web.clickPauseMs = 0;
        settings.web.answerPauseMs = 0;
        settings.web.logisticsHost = QStringLiteral("http://wuliu.example");
        log.setVisible(true);
        insertRow(db, QStringLiteral("TB_Logistics"),
                  {{QStringLiteral("Company_ID"), QStringLiteral("500")},
                   {QStringLiteral("company_name"), QStringLiteral("中通快递")},
                   {QStringLiteral("ButtonID"), QStringLiteral("ZTO")}});
        insertRow(db, QStringLiteral("TB_Logistics"),
                  {{QStringLiteral("Company_ID"), QStringLiteral("9999")},
                   {QStringLiteral("company_name"), QStringLiteral("小众快递")},
                   {QStringLiteral("ButtonID"), QStringLiteral("OTHER")}});
        insertRow(db, QStringLiteral("TB_Order_Object"),
                  {{QStringLiteral("bizOrderId"), QStringLiteral("T1")},
                   {QStringLiteral("trade_status"), 2}});
        // Every request gets a page that completes, so the step can go on to its scripts.
        browser.servePage = [](const PageRequest &) {
            return QStringLiteral("<form>consign</form>");
        };
        // Every script the step runs is answered by play, which acts as the page.
        browser.answerScript = [this](const QString &script) { return play(script); };
    }

    // The arguments a script was called with.
    static QVariantList argumentsOf(const QString &script)
    {
        // The arguments are the JSON array at the end of the script, taken from the last '[' to
        // the last ']': a script ending in ["ZTO","WB1"] gives the list ZTO, WB1.
        const qsizetype open = script.lastIndexOf(QLatin1Char('['));
        return QJsonDocument::fromJson(
                   script.mid(open, script.lastIndexOf(QLatin1Char(']')) - open + 1).toUtf8())
            .toVariant()
            .toList();
    }

    void submit()
    {
        // A zero timer delivers the answer page after the click script has returned, as a submit's
        // navigation would, while the step is waiting for it.
        QTimer::singleShot(0, &browser, [this] {
            browser.complete(QUrl(QStringLiteral("http://wuliu.example/user/consign.htm")),
                             page.answer);
        });
    }

    ScriptResult play(const QString &script)
    {
        // Scripts are told apart by text they contain, and the first matching branch answers, so
        // the order of these checks decides which handler a script gets.
        const QVariantList args = argumentsOf(script);
        // Link search: it records every link text it looks at and clicks the first one whose
        // trimmed text equals the trimmed argument.
        if (script.contains(QLatin1String("document.links"))) {
            const QString want = args.value(0).toString().trimmed();
            QVariantList seen;
            for (const QString &link : std::as_const(page.links)) {
                seen << link;
                if (link.trimmed() == want)
                    return ScriptResult::done(QVariantMap{{QStringLiteral("seen"), seen},
                                                          {QStringLiteral("clicked"), true}});
            }
            return ScriptResult::done(
                QVariantMap{{QStringLiteral("seen"), seen}, {QStringLiteral("clicked"), false}});
        }
        // An ident-code script is only recorded; it has no return, so it falls through to the
        // later checks.
        if (script.contains(QLatin1String("identcode")))
            identCodes << args.value(0).toString();
        // Selecting an option records the value, which is the second argument.
        if (script.contains(QLatin1String("e.options"))) {
            selected << args.value(1).toString();
            return ScriptResult::done(0);
        }
        // Filling a field succeeds only for an id on the page, and it is recorded as id=value,
        // e.g. offlineMailNoZTO=WB1.
        if (script.contains(QLatin1String("e.value = value"))) {
            const bool found = page.ids.contains(args.value(0).toString());
            if (found)
                filled << args.value(0).toString() + QLatin1Char('=') + args.value(1).toString();
            return ScriptResult::done(found);
        }
        if (script.contains(QLatin1String("Array.prototype.map.call")))
            return ScriptResult::done(page.buttons);
        // Clicking by button index records the outer HTML of each clicked button, starts the
        // submit and reports how many buttons were clicked.
        if (script.contains(QLatin1String("indexes.map"))) {
            for (const QVariant &index : args)
                clicked << page.buttons.value(index.toInt());
            submit();
            return ScriptResult::done(int(args.size()));
        }
        // Clicking by id starts the submit only when the id exists.
        if (script.contains(QLatin1String("e.click()"))) {
            const bool found = page.ids.contains(args.value(0).toString());
            if (found) {
                clicked << args.value(0).toString();
                submit();
            }
            return ScriptResult::done(found);
        }
        // Any other script gets a null result.
        return ScriptResult::done(QVariant());
    }

    // The order is always T1 and the waybill is always WB1, which is why filled values end in
    // =WB1.
    bool ship(const QString &company, const QString &method = QStringLiteral("快递"),
              const QString &identCode = QString())
    {
        return step.PostWebSend(QStringLiteral("T1"), company, QStringLiteral("WB1"), method,
                                identCode);
    }

    QString storedStatus()
    {
        // Reads the first order row as status|company|waybill, e.g. 1|company|WB1 after shipping
        // or 2|| while untouched.
        Statement row = db.prepare(QStringLiteral(
            "select trade_status, logistics_company, logistics_id from TB_Order_Object"));
        row.next();
        return row.text(0) + QLatin1Char('|') + row.text(1) + QLatin1Char('|') + row.text(2);
    }

    // Declared before step, so it is built first: members are constructed in declaration order,
    // and the step is handed this browser.
    FakeBrowser browser{QStringLiteral("_WebBrowserSend")};
    ConsignPageStep step{operation(), browser};
    Page page;
    // What play saw: ident codes, selected option values, filled fields, and clicked ids or button
    // HTML.
    QStringList identCodes, selected, filled, clicked;
};

TEST_F(ConsignPageTest, EveryCompletedPageGetsTheConfirmScript)
{
    // Each completed page gets a confirm override that submits orderForm directly, so a confirm
    // prompt never stops the flow.
    EXPECT_EQ(browser.pageScripts, QStringList{QStringLiteral(
                                       "window.confirm=function(){document.orderForm.submit();}")});
}

TEST_F(ConsignPageTest, ListedCompanyShipsWithItsButton)
{
    // The page has the waybill input, named offlineMailNo followed by the ButtonID, and the
    // company's own button.
    page.ids = {QStringLiteral("offlineMailNoZTO"), QStringLiteral("ZTO")};
    EXPECT_TRUE(ship(QStringLiteral("中通快递"), QStringLiteral("快递"), QStringLiteral("A1;B2")));
    EXPECT_EQ(browser.requests.at(0).url.toString(),
              QStringLiteral("http://wuliu.example/user/consign.htm?trade_id=T1"));
    // The ident code's ';' separators reach the page as ','.
    EXPECT_EQ(identCodes, QStringList{QStringLiteral("A1,B2")});
    EXPECT_EQ(filled, QStringList{QStringLiteral("offlineMailNoZTO=WB1")});
    EXPECT_EQ(clicked, QStringList{QStringLiteral("ZTO")});
    // Shipping sets trade status 1 and stores the company and waybill on the order.
    EXPECT_EQ(storedStatus(), QStringLiteral("1|中通快递|WB1"));
    const QStringList lines = log.lines();
    // Each trace line must appear somewhere in the log; their order is not checked.
    for (const QString &expected :
         {QStringLiteral("Request URL:http://wuliu.example/user/consign.htm?trade_id=T1"),
          QStringLiteral("SYS:开始点击:自己联系物流"), QStringLiteral("SYS:LINK:自己联系物流"),
          QStringLiteral("SYS:成功-点击自己联系物流"), QStringLiteral("SYS:成功-点击其他物流公司."),
          QStringLiteral("SYS:等待填单"), QStringLiteral("物流公司名:中通快递"),
          QStringLiteral("cInputId:offlineMailNoZTO"), QStringLiteral("SYS:点击提交 buttonid=ZTO"),
          QStringLiteral("SYS:提交前检测，等待结果 buttonid=ZTO"),
          QStringLiteral("SYS:提交后，等待结果 buttonid=ZTO"),
          QStringLiteral("SYS:完成后，等待反馈")})
        EXPECT_TRUE(lines.contains(expected)) << expected.toStdString();
}

// The order's company name finds the listed company with letter case and
// trailing blanks aside.
TEST_F(ConsignPageTest, CompanyNameIgnoresCaseAndTrailingBlanks)
{
    // The name is stored with a trailing blank, and it is matched from a name in other letter case
    // with two trailing blanks.
    insertRow(db, QStringLiteral("TB_Logistics"),
              {{QStringLiteral("Company_ID"), QStringLiteral("7")},
               {QStringLiteral("company_name"), QStringLiteral("SF Express ")},
               {QStringLiteral("ButtonID"), QStringLiteral("SF")}});
    page.ids = {QStringLiteral("offlineMailNoSF"), QStringLiteral("SF")};
    EXPECT_TRUE(ship(QStringLiteral("sf EXPRESS  "), QStringLiteral("快递"), QString()));
    EXPECT_EQ(filled, QStringList{QStringLiteral("offlineMailNoSF=WB1")});
    EXPECT_EQ(clicked, QStringList{QStringLiteral("SF")});
}

// The branches that do not take a listed company's own button.
TEST_F(ConsignPageTest, OtherBranches)
{
    // Each case's Page is given in field order: ids, buttons, links, answer. The other company
    // selects its option and clicks the other-confirm button from the scan. An unlisted company
    // with no links fails at the link click. Virtual goods skip the links and click logis:noLogis,
    // or the general button when that id is missing. A missing company button also falls back to
    // the general button. With no usable button the row fails and the scanned HTML is logged. An
    // answer without the success text fails after the click.
    const struct
    {
        const char *name;
        QString company;
        QString method;
        Page page;
        bool shipped;
        QStringList clicked;
        QStringList lines; // trace lines that must be there
    } cases[] = {
        {"other company",
         QStringLiteral("小众快递"),
         QStringLiteral("快递"),
         {{QStringLiteral("logis:other")},
          {GeneralChromium, OtherConfirmChromium},
          {QStringLiteral("自己联系物流"), QStringLiteral("其他物流公司 ")},
          Success},
         true,
         {OtherConfirmChromium},
         {QStringLiteral("cInputId:logis:other")}},
        {"company not listed",
         QStringLiteral("无此公司"),
         QStringLiteral("快递"),
         {{}, {GeneralChromium}, {}, Success},
         false,
         {},
         {QStringLiteral("SYS:失败-点击自己联系物流"), QStringLiteral("ERR:SEND:[2]"),
          QStringLiteral("SYS:失败，原因,提交后，未响应 buttonid=")}},
        {"virtual goods",
         QStringLiteral("中通快递"),
         QStringLiteral("虚拟物品"),
         {{QStringLiteral("logis:noLogis")}, {}, {}, Success},
         true,
         {QStringLiteral("logis:noLogis")},
         {QStringLiteral("SYS:点击提交 buttonid=logis:noLogis")}},
        {"virtual goods without their button: the general button",
         QStringLiteral("中通快递"),
         QStringLiteral("虚拟物品"),
         {{}, {GeneralChromium}, {}, Success},
         true,
         {GeneralChromium},
         {QStringLiteral("failure:[1]"), QStringLiteral("SYS:未找到确定按钮,点击提交(扫描提交)")}},
        {"company button missing: the general button",
         QStringLiteral("中通快递"),
         QStringLiteral("快递"),
         {{QStringLiteral("offlineMailNoZTO")},
          {QStringLiteral("<button>x</button>"), GeneralChromium},
          {},
          Success},
         true,
         {GeneralChromium},
         {QStringLiteral("failure:[1]"), QStringLiteral("SYS:未找到确定按钮,点击提交(扫描提交)")}},
        {"no button at all",
         QStringLiteral("中通快递"),
         QStringLiteral("快递"),
         {{QStringLiteral("offlineMailNoZTO")},
          {QStringLiteral("<button>x</button>")},
          {},
          Success},
         false,
         {},
         {QStringLiteral("ERR:SEND:[3]"), QStringLiteral("<button>x</button>")}},
        {"answer without the success text",
         QStringLiteral("中通快递"),
         QStringLiteral("快递"),
         {{QStringLiteral("offlineMailNoZTO"), QStringLiteral("ZTO")},
          {},
          {},
          QStringLiteral("<p>操作失败</p>")},
         false,
         {QStringLiteral("ZTO")},
         {QStringLiteral("failure:[2]")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own page, no recorded clicks and an unshipped order; only log
        // lines written after before are checked, so an earlier case's lines cannot satisfy a
        // later one.
        page = c.page;
        clicked.clear();
        db.exec(QStringLiteral("update TB_Order_Object set trade_status=2"));
        const qsizetype before = log.lines().size();
        EXPECT_EQ(ship(c.company, c.method), c.shipped);
        EXPECT_EQ(clicked, c.clicked);
        const QStringList lines = log.lines().mid(before);
        for (const QString &line : c.lines)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        // The stored status is 1 exactly when the case ships.
        EXPECT_EQ(storedStatus().startsWith(QLatin1Char('1')), c.shipped);
        if (c.method == QLatin1String("虚拟物品")) {
            EXPECT_FALSE(lines.contains(QStringLiteral("SYS:开始点击:自己联系物流")));
        }
    }
    // selected is never cleared, so across all cases only the other company chose an option, its
    // Company_ID 9999.
    EXPECT_EQ(selected, QStringList{QStringLiteral("9999")});
}

TEST_F(ConsignPageTest, CancelWhileThePageLoadsFailsTheRow)
{
    // With no page served, the load never completes. The cancel flag set after 20 ms ends the
    // wait, the last log line is the exception line, and the order keeps status 2 with no company
    // or waybill.
    browser.servePage = nullptr; // the page never completes
    QTimer::singleShot(20, &browser, [this] { state.CancelRequested = true; });
    EXPECT_FALSE(ship(QStringLiteral("中通快递")));
    EXPECT_TRUE(log.lines().constLast().startsWith(QStringLiteral("IE异常(CODE:")));
    EXPECT_EQ(storedStatus(), QStringLiteral("2||"));
}

TEST_F(ConsignPageTest, FailureMessageNamesTheFourReasons)
{
    // The message splits on CRLF into 7 lines: a header with the order number, a blank line, and
    // reason 4 as the last line; the lines between are not checked.
    const QStringList lines =
        ConsignPageStep::failureMessage(QStringLiteral("T9")).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.at(0), QStringLiteral("发货失败.订单号:T9"));
    EXPECT_TRUE(lines.at(1).isEmpty());
    EXPECT_EQ(lines.at(6), QStringLiteral("4.登录时间过长，淘宝会话超时,请重新登录。"));
}

} // namespace
