// The browsers on Qt WebEngine against pages served from inside the test:
// the page text as sent, what a load sends, redirects, the shared cookies,
// failed loads, scripts, and which load completes when loads overlap.

#include "session/eventwait.h"
#include "sharedprofile.h"
#include "testserver.h"
#include "webenginebrowser.h"
#include "webenginebrowsers.h"

#include <QStringEncoder>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Waits are generous: the first page of a run starts the engine's processes.
constexpr int WaitMs = 30000;

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = WaitMs)
{
    EventWait wait(timeoutMs);
    return wait.until(condition) == EventWait::Result::Done;
}

// Lets whatever is still due arrive (a reply that should have been dropped),
// so its absence can be checked.
void settle()
{
    EventWait::pause(500);
}

QByteArray encoded(const QString &text, const char *charset)
{
    QStringEncoder encoder(charset);
    return encoder.encode(text);
}

std::string gbk(const QString &text)
{
    return bytesOf(encoded(text, "GBK"));
}

// A page whose body is `body`, as the simple pages here are written.
std::string gbkPage(const QString &body)
{
    return gbk(
        QStringLiteral("<HTML><HEAD><TITLE>测试</TITLE></HEAD><BODY>%1</BODY></HTML>").arg(body));
}

// An address on 127.0.0.1 where nothing listens.
QUrl refusedUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/gone").arg(port));
}

// Answers with the Cookie header the request carried.
void echoCookies(const httplib::Request &request, httplib::Response &response)
{
    response.set_content(
        gbkPage(QStringLiteral("<P id=cookies>[%1]</P>")
                    .arg(QString::fromStdString(request.get_header_value("Cookie")))),
        "text/html; charset=GBK");
}

class WebEngineBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&browser, &Browser::documentComplete, &browser,
                         [this](const QUrl &address) {
                             completed.append(address);
                             busyWhenComplete = browser.isBusy();
                         });
    }

    // Loads and waits for the load's documentComplete.
    bool loadAndWait(const PageRequest &request)
    {
        const qsizetype before = completed.size();
        browser.load(request);
        return waitForCompletions(before + 1);
    }
    bool waitForCompletions(qsizetype count)
    {
        return waitUntil([&] { return completed.size() >= count; });
    }
    // Runs a script that makes the engine navigate and waits for that page.
    bool navigateByScript(const QString &script)
    {
        const qsizetype before = completed.size();
        const ScriptResult started = browser.runScript(script);
        EXPECT_TRUE(started.ok()) << started.error.toStdString();
        return waitForCompletions(before + 1);
    }
    QVariant valueOf(const QString &script)
    {
        const ScriptResult result = browser.runScript(script);
        EXPECT_TRUE(result.ok()) << script.toStdString() << ": " << result.error.toStdString();
        return result.value;
    }

    TestServer server;
    WebEngineBrowser browser{QStringLiteral("_WebBrowserGet")};
    QList<QUrl> completed;
    bool busyWhenComplete = true;
};

// The text is the page as sent, decoded by the charset it declares (GBK when
// it declares none); the engine shows the same document at its address.
TEST_F(WebEngineBrowserTest, PageTextIsTheDocumentAsSent)
{
    const QString body =
        QStringLiteral("<DL>\r\n<DT class=short-dd-nick title=旺旺>卖家：张三</DT>\r\n<DD>合计 "
                       "12.50 元</DD>\r\n</DL>");
    struct Case
    {
        const char *path;
        const char *contentType;
        const char *charset;
        QString page;
    };
    const Case cases[] = {
        {"/header", "text/html; charset=GBK", "GBK",
         QStringLiteral("<HTML><HEAD><TITLE>订单</TITLE></HEAD><BODY>%1</BODY></HTML>").arg(body)},
        {"/meta", "text/html", "GBK",
         QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
                        "<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; "
                        "charset=gbk\"><TITLE>订单</TITLE></HEAD><BODY>%1</BODY></HTML>")
             .arg(body)},
        {"/none", "text/html", "GBK",
         QStringLiteral("<HTML><HEAD><TITLE>订单</TITLE></HEAD><BODY>%1</BODY></HTML>").arg(body)},
        {"/utf8", "text/html; charset=utf-8", "UTF-8",
         QStringLiteral("<HTML><HEAD><TITLE>订单</TITLE></HEAD><BODY>%1</BODY></HTML>").arg(body)},
    };
    for (const Case &c : cases) {
        const std::string bytes = bytesOf(encoded(c.page, c.charset));
        server.routes().Get(c.path, [&c, bytes](const httplib::Request &, httplib::Response &r) {
            r.set_content(bytes, c.contentType);
        });
    }
    server.start();

    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QUrl url = server.url(QString::fromLatin1(c.path));
        ASSERT_TRUE(loadAndWait(PageRequest::get(url)));
        EXPECT_EQ(browser.documentSource(), c.page);
        EXPECT_EQ(browser.address(), url);
        EXPECT_EQ(completed.last(), url);
        EXPECT_EQ(valueOf(QStringLiteral("location.href")).toString(), url.toString());
        EXPECT_EQ(valueOf(QStringLiteral("document.querySelector('dt').textContent")).toString(),
                  QStringLiteral("卖家：张三"));
    }
}

// An answer with an error status is a page like any other: its body.
TEST_F(WebEngineBrowserTest, ErrorStatusesArePages)
{
    for (int status : {404, 500}) {
        server.routes().Get("/status/" + std::to_string(status), [status](const httplib::Request &,
                                                                          httplib::Response &r) {
            r.status = status;
            r.set_content(gbkPage(QStringLiteral("错误 %1").arg(status)), "text/html");
        });
    }
    server.start();
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(
            loadAndWait(PageRequest::get(server.url(QStringLiteral("/status/%1").arg(status)))));
        EXPECT_TRUE(browser.documentSource().contains(QStringLiteral("错误 %1").arg(status)));
    }
}

// A load sends the engine's user agent and a Chinese Accept-Language; a POST
// sends exactly its body and its header line.
TEST_F(WebEngineBrowserTest, RequestsCarryTheEngineIdentityAndThePostAsGiven)
{
    const auto answer = [](const httplib::Request &, httplib::Response &r) {
        r.set_content(gbkPage(QStringLiteral("好")), "text/html");
    };
    server.routes().Get("/page", answer);
    server.routes().Post("/form", answer);
    server.start();

    ASSERT_TRUE(loadAndWait(PageRequest::get(server.url(QStringLiteral("/page")))));
    const QByteArray body = "nick=%D5%C5%C8%FD&id=7&empty=";
    ASSERT_TRUE(loadAndWait(
        PageRequest::postForm(server.url(QStringLiteral("/form")), body,
                              QStringLiteral("Content-Type: application/x-www-form-urlencoded"))));

    const auto gets = server.requestsFor("/page");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].method, "GET");
    EXPECT_EQ(gets[0].header("User-Agent"), sharedWebProfile()->httpUserAgent().toStdString());
    EXPECT_EQ(gets[0].header("Accept-Language").rfind("zh-CN", 0), 0u)
        << gets[0].header("Accept-Language");
    const auto posts = server.requestsFor("/form");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].body, body.toStdString());
    EXPECT_EQ(posts[0].header("Content-Type"), "application/x-www-form-urlencoded");
}

// The address is where the redirects end; a POST answered by a redirect goes
// on as a GET.
TEST_F(WebEngineBrowserTest, RedirectsEndAtTheFinalAddress)
{
    server.routes().Get("/from", [](const httplib::Request &, httplib::Response &r) {
        r.set_redirect("/via", 302);
    });
    server.routes().Get("/via", [](const httplib::Request &, httplib::Response &r) {
        r.set_redirect("/to?page=2", 301);
    });
    server.routes().Post("/login", [](const httplib::Request &, httplib::Response &r) {
        r.set_redirect("/to?page=2", 302);
    });
    server.routes().Get("/to", [](const httplib::Request &, httplib::Response &r) {
        r.set_content(gbkPage(QStringLiteral("到了")), "text/html");
    });
    server.start();
    const QUrl final = server.url(QStringLiteral("/to?page=2"));

    const PageRequest requests[] = {
        PageRequest::get(server.url(QStringLiteral("/from"))),
        PageRequest::postForm(server.url(QStringLiteral("/login")), "user=a",
                              QStringLiteral("Content-Type: application/x-www-form-urlencoded")),
    };
    for (const PageRequest &request : requests) {
        SCOPED_TRACE(request.url.toString().toStdString());
        ASSERT_TRUE(loadAndWait(request));
        EXPECT_EQ(browser.address(), final);
        EXPECT_EQ(completed.last(), final);
        EXPECT_TRUE(browser.documentSource().contains(QStringLiteral("到了")));
        EXPECT_EQ(valueOf(QStringLiteral("location.href")).toString(), final.toString());
    }
    const auto arrivals = server.requestsFor("/to");
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(arrivals[1].method, "GET");
    EXPECT_TRUE(arrivals[1].body.empty());
}

// A login form submitted in the page (by a script here, by the user in the
// program) sets an HttpOnly session cookie; the next load() carries it. The
// engine's own page is read back, at the address its redirect ended at.
TEST_F(WebEngineBrowserTest, SessionCookieOfAFormSubmittedInThePageReachesTheNextLoad)
{
    server.routes().Get("/login", [](const httplib::Request &, httplib::Response &r) {
        r.set_content(gbkPage(QStringLiteral("<FORM id=f method=post action=/check>"
                                             "<INPUT name=user><INPUT type=submit></FORM>")),
                      "text/html");
    });
    server.routes().Post("/check", [](const httplib::Request &q, httplib::Response &r) {
        if (q.get_param_value("user") == "zhang")
            r.set_header("Set-Cookie", "formSession=ok1; Path=/; HttpOnly");
        r.set_redirect("/welcome", 302);
    });
    server.routes().Get("/welcome", [](const httplib::Request &, httplib::Response &r) {
        r.set_content(gbkPage(QStringLiteral("<DIV class=welcome>欢迎回来</DIV>")), "text/html");
    });
    server.routes().Get("/echo", echoCookies);
    server.start();

    ASSERT_TRUE(loadAndWait(PageRequest::get(server.url(QStringLiteral("/login")))));
    ASSERT_TRUE(navigateByScript(
        QStringLiteral("document.querySelector('input[name=user]').value = 'zhang'; "
                       "document.getElementById('f').submit();")));
    EXPECT_EQ(browser.address(), server.url(QStringLiteral("/welcome")));
    EXPECT_EQ(completed.last(), server.url(QStringLiteral("/welcome")));
    EXPECT_TRUE(browser.documentSource().contains(QStringLiteral("欢迎回来")));

    ASSERT_TRUE(loadAndWait(PageRequest::get(server.url(QStringLiteral("/echo")))));
    EXPECT_TRUE(browser.documentSource().contains(QStringLiteral("formSession=ok1")))
        << browser.documentSource().toStdString();
}

// A cookie set in the answer to a load() is sent by the pages the engine
// loads afterwards (here a link clicked in that page).
TEST_F(WebEngineBrowserTest, CookieOfALoadReachesThePagesTheEngineLoads)
{
    server.routes().Get("/start", [](const httplib::Request &, httplib::Response &r) {
        r.set_header("Set-Cookie", "fetchSession=ok2; Path=/; HttpOnly");
        r.set_content(gbkPage(QStringLiteral("<A id=next href=/echo>下一页</A>")), "text/html");
    });
    server.routes().Get("/echo", echoCookies);
    server.start();

    ASSERT_TRUE(loadAndWait(PageRequest::get(server.url(QStringLiteral("/start")))));
    ASSERT_TRUE(navigateByScript(QStringLiteral("document.getElementById('next').click();")));
    EXPECT_EQ(browser.address(), server.url(QStringLiteral("/echo")));
    EXPECT_TRUE(browser.documentSource().contains(QStringLiteral("fetchSession=ok2")))
        << browser.documentSource().toStdString();
}

// Ending the session drops the cookies without an expiry at once, for the
// next load and for the pages the engine loads; a cookie with an expiry stays.
TEST_F(WebEngineBrowserTest, EndSessionDropsTheSessionCookiesOnly)
{
    server.routes().Get("/set", [](const httplib::Request &, httplib::Response &r) {
        r.set_header("Set-Cookie", "endSession=gone; Path=/; HttpOnly");
        r.set_header("Set-Cookie", "endLasting=kept; Path=/; Max-Age=3600");
        r.set_content(gbkPage(QStringLiteral("设好了")), "text/html");
    });
    server.routes().Get("/echo", echoCookies);
    server.start();
    const QUrl echo = server.url(QStringLiteral("/echo"));

    ASSERT_TRUE(loadAndWait(PageRequest::get(server.url(QStringLiteral("/set")))));
    ASSERT_TRUE(loadAndWait(PageRequest::get(echo)));
    ASSERT_TRUE(browser.documentSource().contains(QStringLiteral("endSession=gone")));

    browser.endSession();
    ASSERT_TRUE(loadAndWait(PageRequest::get(echo)));
    EXPECT_FALSE(browser.documentSource().contains(QStringLiteral("endSession")));
    EXPECT_TRUE(browser.documentSource().contains(QStringLiteral("endLasting=kept")));

    ASSERT_TRUE(navigateByScript(QStringLiteral("location.href = '/echo?again=1';")));
    EXPECT_FALSE(browser.documentSource().contains(QStringLiteral("endSession")));
    EXPECT_TRUE(browser.documentSource().contains(QStringLiteral("endLasting=kept")));
}

// A load that fails (refused, no answer in time, refused for a page the
// engine loads) gives the error page's text and one documentComplete.
TEST_F(WebEngineBrowserTest, FailedLoadsGiveTheErrorPage)
{
    server.routes().Get("/silent", [this](const httplib::Request &, httplib::Response &r) {
        server.holdUntilReleased();
        r.set_content("late", "text/html");
    });
    server.routes().Get("/page", [](const httplib::Request &, httplib::Response &r) {
        r.set_content(gbkPage(QStringLiteral("起点")), "text/html");
    });
    server.start();
    const QUrl refused = refusedUrl();
    const QUrl silent = server.url(QStringLiteral("/silent"));

    struct Case
    {
        const char *name;
        QUrl url;
        std::function<void()> start;
    };
    const Case cases[] = {
        {"refused", refused, [&] { browser.navigate(refused); }},
        {"no answer in time", silent,
         [&] {
             browser.setLoadTimeout(500);
             browser.navigate(silent);
         }},
        {"refused in the page", refused,
         [&] {
             browser.runScript(QStringLiteral("location.href = '%1';").arg(refused.toString()));
         }},
    };
    ASSERT_TRUE(loadAndWait(PageRequest::get(server.url(QStringLiteral("/page")))));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = completed.size();
        c.start();
        ASSERT_TRUE(waitForCompletions(before + 1));
        settle();
        EXPECT_EQ(completed.size(), before + 1);
        EXPECT_EQ(completed.last(), c.url);
        EXPECT_EQ(browser.address(), c.url);
        EXPECT_TRUE(browser.documentSource().contains(QStringLiteral("此程序无法显示网页")));
        EXPECT_TRUE(browser.documentSource().contains(QStringLiteral("您可以尝试以下操作:")));
    }
}

// A script's value, as Qt converts it; the script is run as written, quotes,
// backslashes, line breaks and all, and its last statement gives the value.
TEST_F(WebEngineBrowserTest, ScriptsGiveTheirValue)
{
    server.routes().Get("/page", [](const httplib::Request &, httplib::Response &r) {
        r.set_content(gbkPage(QStringLiteral("<INPUT id=pw value=secret>")), "text/html");
    });
    server.start();
    ASSERT_TRUE(loadAndWait(PageRequest::get(server.url(QStringLiteral("/page")))));

    const struct
    {
        QString script;
        QVariant value;
    } cases[] = {
        {QStringLiteral("1 + 2"), 3},
        {QStringLiteral("document.title"), QStringLiteral("测试")},
        {QStringLiteral("var twice = 21;\ntwice * 2 // the answer"), 42},
        {QStringLiteral("'a\\'b\"c\\\\' + '</script>\\n'"), QStringLiteral("a'b\"c\\</script>\n")},
        {QStringLiteral("document.getElementById('pw').value"), QStringLiteral("secret")},
        {QStringLiteral("[1, '二']"), QVariantList{1, QStringLiteral("二")}},
        {QStringLiteral("undefined"), QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        const ScriptResult result = browser.runScript(c.script);
        ASSERT_EQ(result.status, ScriptResult::Status::Done) << result.error.toStdString();
        if (c.value.typeId() == QMetaType::Int)
            EXPECT_EQ(result.value.toInt(), c.value.toInt());
        else
            EXPECT_EQ(result.value, c.value);
    }
}

// A script that throws fails with its message.
TEST_F(WebEngineBrowserTest, ScriptsThatThrowFailWithTheirMessage)
{
    const struct
    {
        QString script;
        QString message;
    } cases[] = {
        {QStringLiteral("throw new Error('找不到订单')"), QStringLiteral("找不到订单")},
        {QStringLiteral("throw '不行'"), QStringLiteral("不行")},
        {QStringLiteral("noSuchThing.value"), QStringLiteral("noSuchThing")},
        {QStringLiteral("1 +"), QStringLiteral("Unexpected end of input")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        const ScriptResult result = browser.runScript(c.script);
        EXPECT_EQ(result.status, ScriptResult::Status::Failed);
        EXPECT_TRUE(result.error.contains(c.message)) << result.error.toStdString();
    }
}

// A script without an answer in time times out; an answer that comes after
// the browser is gone is heard by nobody.
TEST_F(WebEngineBrowserTest, ScriptsWithoutAnswerTimeOutAndNeverAnswerAGoneBrowser)
{
    const QString busy =
        QStringLiteral("var started = Date.now(); while (Date.now() - started < 1500) {} 1");
    EXPECT_EQ(browser.runScript(busy, 100).status, ScriptResult::Status::TimedOut);

    // startScript itself, as a browser that goes away would be called.
    struct Probe : WebEngineBrowser
    {
        using WebEngineBrowser::startScript;
        using WebEngineBrowser::WebEngineBrowser;
    };
    auto probe = std::make_unique<Probe>(QStringLiteral("_WebBrowserSend"));
    bool answered = false;
    probe->startScript(busy, [&answered](const ScriptResult &) { answered = true; });
    probe.reset();
    EventWait::pause(2000);
    EXPECT_FALSE(answered);
}

// A load started while another is being fetched replaces it: only the newer
// completes, and the older answer, when it comes, changes nothing.
TEST_F(WebEngineBrowserTest, ANewerLoadWins)
{
    server.routes().Get("/older", [this](const httplib::Request &, httplib::Response &r) {
        server.holdUntilReleased();
        r.set_content(gbkPage(QStringLiteral("旧的")), "text/html");
    });
    server.routes().Get("/newer", [](const httplib::Request &, httplib::Response &r) {
        r.set_content(gbkPage(QStringLiteral("新的")), "text/html");
    });
    server.start();

    browser.navigate(server.url(QStringLiteral("/older")));
    ASSERT_TRUE(waitUntil([&] { return server.arrived("/older"); }));
    browser.navigate(server.url(QStringLiteral("/newer")));
    ASSERT_TRUE(waitForCompletions(1));
    server.release();
    settle();

    EXPECT_EQ(completed, QList<QUrl>{server.url(QStringLiteral("/newer"))});
    EXPECT_EQ(browser.address(), server.url(QStringLiteral("/newer")));
    EXPECT_TRUE(browser.documentSource().contains(QStringLiteral("新的")));
    EXPECT_FALSE(browser.isBusy());
}

// Busy from the start of a load, the program's or the engine's, until its
// documentComplete; no longer busy when that is emitted.
TEST_F(WebEngineBrowserTest, BusyUntilTheDocumentIsComplete)
{
    server.routes().Get("/held", [this](const httplib::Request &, httplib::Response &r) {
        server.holdUntilReleased();
        r.set_content(gbkPage(QStringLiteral("<A id=next href=/held-too>下一页</A>")), "text/html");
    });
    server.routes().Get("/held-too", [this](const httplib::Request &, httplib::Response &r) {
        server.holdUntilReleased();
        r.set_content(gbkPage(QStringLiteral("完")), "text/html");
    });
    server.start();
    EXPECT_FALSE(browser.isBusy());

    browser.navigate(server.url(QStringLiteral("/held")));
    EXPECT_TRUE(browser.isBusy());
    ASSERT_TRUE(waitUntil([&] { return server.arrived("/held"); }));
    EXPECT_TRUE(browser.isBusy());
    server.release();
    ASSERT_TRUE(waitForCompletions(1));
    EXPECT_FALSE(busyWhenComplete);
    EXPECT_FALSE(browser.isBusy());

    server.hold();
    browser.runScript(QStringLiteral("document.getElementById('next').click();"));
    ASSERT_TRUE(waitUntil([&] { return server.arrived("/held-too"); }));
    EXPECT_TRUE(browser.isBusy());
    busyWhenComplete = true;
    server.release();
    ASSERT_TRUE(waitForCompletions(2));
    EXPECT_EQ(completed.last(), server.url(QStringLiteral("/held-too")));
    EXPECT_FALSE(busyWhenComplete);
    EXPECT_FALSE(browser.isBusy());
}

// A page script runs in every document the browser completes, in sub-frames
// too, for loads of the program's and of the engine's.
TEST_F(WebEngineBrowserTest, PageScriptsRunInEveryFrame)
{
    server.routes().Get("/frames", [](const httplib::Request &, httplib::Response &r) {
        r.set_content(gbkPage(QStringLiteral("<IFRAME id=inner src=/inner></IFRAME>"
                                             "<A id=next href=/inner>下一页</A>")),
                      "text/html");
    });
    server.routes().Get("/inner", [](const httplib::Request &, httplib::Response &r) {
        r.set_content(gbkPage(QStringLiteral("里面")), "text/html");
    });
    server.start();
    browser.addPageScript(
        QStringLiteral("document.documentElement.setAttribute('data-seen', 'yes');"));

    ASSERT_TRUE(loadAndWait(PageRequest::get(server.url(QStringLiteral("/frames")))));
    EXPECT_EQ(
        valueOf(QStringLiteral("document.documentElement.getAttribute('data-seen') + ',' + "
                               "document.getElementById('inner').contentDocument.documentElement"
                               ".getAttribute('data-seen')")),
        QVariant(QStringLiteral("yes,yes")));
    ASSERT_TRUE(navigateByScript(QStringLiteral("document.getElementById('next').click();")));
    EXPECT_EQ(valueOf(QStringLiteral("document.documentElement.getAttribute('data-seen')")),
              QVariant(QStringLiteral("yes")));
}

// A page too big for the engine to be handed keeps its whole text; the view
// shows a notice instead.
TEST_F(WebEngineBrowserTest, APageTooBigToShowKeepsItsWholeText)
{
    QString rows;
    for (int i = 0; i < 40000; ++i)
        rows += QStringLiteral("<TR><TD class=row>订单 %1</TD></TR>\r\n").arg(i);
    const QString page = QStringLiteral("<HTML><BODY><TABLE>%1</TABLE></BODY></HTML>").arg(rows);
    const std::string bytes = gbk(page);
    ASSERT_GT(bytes.size(), 1024u * 1024u);
    server.routes().Get("/big", [&bytes](const httplib::Request &, httplib::Response &r) {
        r.set_content(bytes, "text/html; charset=GBK");
    });
    server.start();

    ASSERT_TRUE(loadAndWait(PageRequest::get(server.url(QStringLiteral("/big")))));
    settle();
    EXPECT_EQ(completed.size(), 1);
    EXPECT_EQ(browser.documentSource(), page);
    EXPECT_EQ(browser.address(), server.url(QStringLiteral("/big")));
    EXPECT_TRUE(valueOf(QStringLiteral("document.body.innerText"))
                    .toString()
                    .contains(QStringLiteral("太大")));
}

// about:blank is an empty page, not a fetch.
TEST_F(WebEngineBrowserTest, BlankPage)
{
    ASSERT_TRUE(loadAndWait(PageRequest::get(QUrl(QStringLiteral("about:blank")))));
    EXPECT_EQ(browser.address(), QUrl(QStringLiteral("about:blank")));
    EXPECT_TRUE(browser.documentSource().isEmpty());
}

// A workflow may look at the page from its documentComplete slot: a script
// run there gets its answer, after a load() and after the engine's own load.
TEST_F(WebEngineBrowserTest, ScriptsRunFromTheCompleteSignalAreAnswered)
{
    server.routes().Get("/first", [](const httplib::Request &, httplib::Response &r) {
        r.set_content(gbkPage(QStringLiteral("<A id=next href=/second>第二页</A>")), "text/html");
    });
    server.routes().Get("/second", [](const httplib::Request &, httplib::Response &r) {
        r.set_content(gbkPage(QStringLiteral("第三页")), "text/html");
    });
    server.start();
    QStringList texts;
    QObject::connect(&browser, &Browser::documentComplete, &browser, [&](const QUrl &) {
        const ScriptResult result = browser.runScript(QStringLiteral("document.body.innerText"));
        texts << (result.ok() ? result.value.toString() : result.error);
    });

    ASSERT_TRUE(loadAndWait(PageRequest::get(server.url(QStringLiteral("/first")))));
    ASSERT_TRUE(navigateByScript(QStringLiteral("document.getElementById('next').click();")));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("第二页"), QStringLiteral("第三页")}));
}

// The four browsers by name and role; a view shows a browser's page, and may
// outlive the browsers.
TEST(WebEngineBrowsersTest, ViewsShowTheBrowsersPages)
{
    auto browsers = std::make_unique<WebEngineBrowsers>();
    const BrowserSet set = browsers->set();
    const std::pair<Browser *, const char *> roles[] = {
        {set.login, "_WebBrowserLogin"},
        {set.source, "_WebBrowserSource"},
        {set.get, "_WebBrowserGet"},
        {set.send, "_WebBrowserSend"},
    };
    for (const auto &[browser, name] : roles) {
        SCOPED_TRACE(name);
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->name(), QString::fromLatin1(name));
        EXPECT_EQ(browsers->browser(QString::fromLatin1(name)), browser);
    }
    EXPECT_EQ(browsers->browser(QStringLiteral("_PanelWebBrowserGet")), nullptr);
    EXPECT_EQ(browsers->createView(QStringLiteral("_PanelWebBrowserGet"), nullptr), nullptr);

    std::unique_ptr<QWidget> view(browsers->createView(QStringLiteral("_WebBrowserGet"), nullptr));
    auto *webView = qobject_cast<QWebEngineView *>(view.get());
    ASSERT_NE(webView, nullptr);
    EXPECT_EQ(webView->page(), browsers->browser(QStringLiteral("_WebBrowserGet"))->page());
    view->resize(400, 300);
    view->show();

    int loaded = 0;
    QObject::connect(set.get, &Browser::documentComplete, set.get, [&loaded] { ++loaded; });
    set.get->navigate(QUrl(QStringLiteral("about:blank")));
    ASSERT_TRUE(waitUntil([&] { return loaded > 0; }));
    EXPECT_EQ(webView->url(), QUrl(QStringLiteral("about:blank")));

    // The window's views go after the browsers when the program ends.
    browsers.reset();
    EventWait::servePending();
    view.reset();
}

} // namespace
