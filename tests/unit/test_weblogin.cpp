// The web login on a fake browser: which branch each completed address and
// page takes, one automatic submit per login, the password kept out of
// addresses and the debug log, the hand-over to the user, cancel and the
// resumption of the detail download.

#include "crypto/passwordcipher.h"
#include "fakebrowser.h"
#include "taobao/weblogin.h"
#include "testcontext.h"

#include "coreapplicationsuite.h"

#include <gtest/gtest.h>

namespace {

// The only address start requests. Together with a case-changed variant carrying an extra query,
// it is the address that leads to filling the form.
const QString LoginPage = QStringLiteral("https://login.taobao.com/member/login.jhtml?style=mini");
// One of the two success addresses. A query added to it still counts, but the same path over https
// does not.
const QString MemberHome = QStringLiteral("http://member1.taobao.com/my_taobao.htm");
// The second success address is cut off inside a parameter, so "...oslanguage=zh-CN&redirect=1"
// still matches by prefix. An address without c_isScure takes no branch.
const QString QuickHome =
    QStringLiteral("http://i.taobao.com/?style=mini&c_isScure=true&quicklogin=true&oslanguage");
// The username, password and submit element ids. The stop-page tests append their marker text to
// this form.
const QString FormPage = QStringLiteral("<form><input id=TPL_username><input id=TPL_password>"
                                        "<button id=J_SubmitStatic></button></form>");

// One WebLogin on a FakeBrowser per test. Every signal is recorded in order into a plain list, so
// a test checks what was emitted by comparing lists.
class WebLoginTest : public ::testing::Test, protected TestContext
{
protected:
    // Started once before the first test of the suite and ended after the last one, not per test.
    static void SetUpTestSuite() { CoreApplicationSuite::start(); }
    static void TearDownTestSuite() { CoreApplicationSuite::end(); }

    WebLoginTest()
    {
        log.setVisible(true);
        // Panel moves are recorded as words in the order they happen. Tests check the last move,
        // or whether "front" happened at all.
        QObject::connect(&login, &WebLogin::loginPanelToFront,
                         [this] { panel << QStringLiteral("front"); });
        QObject::connect(&login, &WebLogin::loginPanelToBack,
                         [this] { panel << QStringLiteral("back"); });
        QObject::connect(&login, &WebLogin::loginPanelCentred,
                         [this] { panel << QStringLiteral("centre"); });
        QObject::connect(&login, &WebLogin::loggedIn, [this](int side) { loggedIn << side; });
        QObject::connect(&login, &WebLogin::resumeDetails, [this] { ++resumed; });
        QObject::connect(&login, &WebLogin::finished,
                         [this](const OperationOutcome &outcome) { outcomes << outcome; });
        // By default the fill script reports a submitted form, so a completed login page moves on
        // to the verifying step unless a test replaces this answer.
        browser.answerScript = [](const QString &) {
            return ScriptResult::done(QStringLiteral("submitted"));
        };
    }

    // The password is encrypted with the settings cipher for the trimmed name. The flag is set
    // true because the refusal test shows that an account with it false is refused.
    WebLogin::Account account(const QString &name, const QString &password = QStringLiteral("pw"))
    {
        return {name, PasswordCipher(settings.cipher).encryptPassword(name.trimmed(), password),
                true};
    }

    // Starts a login, on the bought side unless told otherwise, and keeps only the returned
    // status.
    OperationOutcome::Status startLogin(int side = 0,
                                        const QString &name = QStringLiteral("buyer1"))
    {
        return login.start(side, account(name)).status;
    }

    FakeBrowser browser;
    // Members are built in declaration order, so browser already exists when login takes it.
    WebLogin login{operation(), browser};
    QStringList panel;
    QList<int> loggedIn;
    QList<OperationOutcome> outcomes;
    int resumed = 0;
};

TEST_F(WebLoginTest, StartEndsTheSessionAndOpensTheMiniLoginPage)
{
    // The name is given with spaces around it. The state below holds it trimmed.
    ASSERT_EQ(startLogin(0, QStringLiteral(" buyer1 ")), OperationOutcome::Status::Running);
    // Any earlier browser session is ended first, then exactly one GET for the login page is sent.
    EXPECT_EQ(browser.sessionEnds, 1);
    ASSERT_EQ(browser.requests.size(), 1);
    EXPECT_EQ(browser.requests.at(0).url.toString(), LoginPage);
    EXPECT_FALSE(browser.requests.at(0).post);
    EXPECT_TRUE(progress.visible);
    EXPECT_EQ(progress.sides, QList<int>{0});
    EXPECT_EQ(progress.captions.constLast(),
              QStringLiteral("正在登录中,请稍等...(淘宝账号: buyer1 )"));
    const LoginState &tlogin = state.TLOGIN;
    EXPECT_EQ(tlogin.LoginName, QStringLiteral("buyer1"));
    EXPECT_EQ(tlogin.SourceName, QStringLiteral("buyer1"));
    EXPECT_EQ(tlogin.ActiveSide, 0);
    // Starting only centres the panel; it does not bring it to the front.
    EXPECT_EQ(panel, QStringList{QStringLiteral("centre")});
}

TEST_F(WebLoginTest, NoAccountChosenIsRefusedWithAWarning)
{
    // A blank name or a false flag is refused with the same prompt, whether or not a password is
    // present.
    for (const WebLogin::Account &none :
         {WebLogin::Account{QString(), QString(), false},
          WebLogin::Account{QStringLiteral("  "), QString(), true},
          WebLogin::Account{QStringLiteral("buyer1"), QString(), false}}) {
        EXPECT_EQ(login.start(1, none).status, OperationOutcome::Status::Refused);
        EXPECT_EQ(prompt.lastText(), QStringLiteral("请选择要登录的账号."));
    }
    EXPECT_TRUE(browser.requests.isEmpty());
    // The refusal happens before the operation is counted.
    EXPECT_EQ(state.runningOperations, 0);
}

// The bought side waits for any operation; the sold side only for
// operations other than a login.
TEST_F(WebLoginTest, BusyGuardOfEachSide)
{
    // A visible progress panel counts as a busy operation for the bought side.
    progress.visible = true;
    EXPECT_EQ(startLogin(0), OperationOutcome::Status::Busy);
    progress.visible = false;

    ASSERT_EQ(startLogin(0), OperationOutcome::Status::Running);
    EXPECT_EQ(startLogin(0), OperationOutcome::Status::Busy);
    // The sold side starts while the bought-side login runs and takes over ActiveSide. The count
    // stays at 1, so the login is counted once.
    EXPECT_EQ(startLogin(1, QStringLiteral("shop1")), OperationOutcome::Status::Running);
    EXPECT_EQ(state.TLOGIN.ActiveSide, 1);
    EXPECT_EQ(state.runningOperations, 1);

    // One operation beyond the login now makes the sold side busy too.
    ++state.runningOperations; // a batch, say
    EXPECT_EQ(startLogin(1, QStringLiteral("shop1")), OperationOutcome::Status::Busy);
    --state.runningOperations;
}

TEST_F(WebLoginTest, ResumeDetailsIsResetByTheBoughtSideOnly)
{
    state.TLOGIN.ResumeDetails = 1;
    startLogin(1, QStringLiteral("shop1"));
    EXPECT_EQ(state.TLOGIN.ResumeDetails, 1);
    // Clears the busy markers left by the first login. A second WebLogin is used because login is
    // still running.
    progress.visible = false;
    state.runningOperations = 0;
    WebLogin other(operation(), browser);
    other.start(0, account(QStringLiteral("buyer1")));
    EXPECT_EQ(state.TLOGIN.ResumeDetails, 0);
}

// Which branch each completed document takes. The success and login-page
// tests are prefix tests on origin and path, letters in any case.
TEST_F(WebLoginTest, EachAddressTakesItsBranch)
{
    // Fill runs the fill script once. Success emits loggedIn for side 0. TooOld shows the IE6
    // prompt and sends the panel back. Nothing does none of these and leaves progress shown.
    enum Branch { Fill, Success, TooOld, Nothing };
    const struct
    {
        QString address;
        Branch branch;
    } cases[] = {
        {LoginPage, Fill},
        {QStringLiteral("HTTPS://LOGIN.taobao.com/member/LOGIN.jhtml?style=mini&from=x"), Fill},
        {MemberHome, Success},
        {MemberHome + QStringLiteral("?spm=a1z02.1.0"), Success},
        {QStringLiteral("http://MEMBER1.TAOBAO.COM/MY_TAOBAO.HTM"), Success},
        {QuickHome, Success},
        {QuickHome + QStringLiteral("=zh-CN&redirect=1"), Success},
        {QStringLiteral("http://i.taobao.com/?style=mini&quicklogin=true"), Nothing},
        {QStringLiteral("http://i.taobao.com/"), Nothing},
        {QStringLiteral("http://member1.taobao.com/ie6.htm"), TooOld},
        {QStringLiteral("https://member1.taobao.com/my_taobao.htm"), Nothing}, // other scheme
        {QStringLiteral("http://elsewhere.example/my_taobao.htm"), Nothing},
        {QStringLiteral("https://login.taobao.com/member/frame_login_bar.htm"), Nothing},
        {QStringLiteral("about:blank"), Nothing},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // A fresh browser and WebLogin for each case, so script counts, signals and the one-submit
        // rule do not carry over. The answer is copied so Fill cases report a submit.
        FakeBrowser fresh;
        fresh.answerScript = browser.answerScript;
        WebLogin run(operation(), fresh);
        QList<int> sides;
        QStringList front;
        QObject::connect(&run, &WebLogin::loggedIn, [&sides](int side) { sides << side; });
        QObject::connect(&run, &WebLogin::loginPanelToBack,
                         [&front] { front << QStringLiteral("back"); });
        progress.visible = false;
        state.runningOperations = 0;
        prompt.shown.clear();
        ASSERT_EQ(run.start(0, account(QStringLiteral("buyer1"))).status,
                  OperationOutcome::Status::Running);
        // Every case gets the form markup, so only the address decides the branch.
        fresh.complete(QUrl(c.address), FormPage);

        EXPECT_EQ(fresh.scripts.size(), c.branch == Fill ? 1 : 0);
        EXPECT_EQ(sides, c.branch == Success ? QList<int>{0} : QList<int>{});
        // Progress stays up while verifying after a fill, and when nothing happens. Success and
        // TooOld hide it.
        EXPECT_EQ(progress.visible, c.branch == Fill || c.branch == Nothing);
        if (c.branch == Success) {
            EXPECT_EQ(progress.captions.constLast(), QStringLiteral("登录成功.(buyer1)"));
        }
        if (c.branch == TooOld) {
            EXPECT_EQ(
                prompt.lastText(),
                QStringLiteral("检测到本机环境浏览器为IE6,淘宝已不支持，请升级至IE8以上版本。"));
            EXPECT_EQ(front, QStringList{QStringLiteral("back")});
        } else {
            EXPECT_TRUE(prompt.shown.isEmpty());
        }
        // Every completed address is logged with the "*URL:" prefix, whichever branch it takes.
        EXPECT_EQ(log.lines().constLast(), QStringLiteral("*URL:") + QUrl(c.address).toString());
    }
}

// Pages that stop the automatic login, wherever they come from.
TEST_F(WebLoginTest, PagesThatStopTheAutomaticLogin)
{
    // The error page ends the run with a network prompt and leaves the panel where it is. The
    // captcha and slider pages give no prompt and bring the panel to the front for the user.
    const struct
    {
        QString page;
        bool errorBox;
    } cases[] = {
        {QStringLiteral("<h1>此程序无法显示网页</h1>您可以尝试以下操作:"), true},
        {FormPage + QStringLiteral("请输入验证码<input id=J_CheckCode>"), false},
        {FormPage + QStringLiteral("请按住滑块，拖动到最右边"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        FakeBrowser fresh;
        WebLogin run(operation(), fresh);
        QStringList seen;
        QObject::connect(&run, &WebLogin::loginPanelToFront,
                         [&seen] { seen << QStringLiteral("front"); });
        progress.visible = false;
        prompt.shown.clear();
        run.start(0, account(QStringLiteral("buyer1")));
        // Each page arrives at the login page address, which would otherwise lead to a fill.
        fresh.complete(QUrl(LoginPage), c.page);

        EXPECT_TRUE(fresh.scripts.isEmpty()) << "the form is not filled";
        EXPECT_FALSE(progress.visible);
        EXPECT_FALSE(run.isRunning());
        if (c.errorBox) {
            EXPECT_EQ(prompt.lastText(), QStringLiteral("无法正常访问互联网,请检查网络是否正常."));
            EXPECT_TRUE(seen.isEmpty());
        } else {
            EXPECT_TRUE(prompt.shown.isEmpty());
            EXPECT_EQ(seen, QStringList{QStringLiteral("front")});
        }
    }
}

TEST_F(WebLoginTest, TheFormIsSubmittedOnceThenHandedToTheUser)
{
    startLogin();
    // The first login page is filled and submitted, and the caption changes to verifying.
    browser.complete(QUrl(LoginPage), FormPage);
    ASSERT_EQ(browser.scripts.size(), 1);
    EXPECT_EQ(progress.captions.constLast(), QStringLiteral("正在验证中...(buyer1)"));
    EXPECT_TRUE(login.isRunning());

    // Taobao shows the login page again, with its error line.
    browser.complete(QUrl(LoginPage), FormPage + QStringLiteral("密码和账户名不匹配"));
    // Within one login only the first page is submitted automatically. The next one is handed to
    // the user: panel to the front, progress hidden, and a failed outcome emitted once.
    EXPECT_EQ(browser.scripts.size(), 1) << "no second automatic submit";
    EXPECT_TRUE(panel.contains(QStringLiteral("front")));
    EXPECT_FALSE(progress.visible);
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_TRUE(outcomes.at(0).failed());

    // The user corrects it in the panel; the success is still recognised.
    browser.complete(QUrl(MemberHome), QString());
    EXPECT_EQ(loggedIn, QList<int>{0});
    EXPECT_EQ(panel.constLast(), QStringLiteral("back"));

    // A new login may submit automatically again.
    startLogin();
    browser.complete(QUrl(LoginPage), FormPage);
    EXPECT_EQ(browser.scripts.size(), 2);
}

// The password travels as a JSON text inside the script, so every character
// arrives; it is never in an address nor in the debug log, even when a page
// echoes it.
TEST_F(WebLoginTest, ThePasswordStaysOutOfAddressesAndTheLog)
{
    // The password mixes quotes, a backslash, CJK text and a closing script tag.
    const QString password = QStringLiteral("a'b\"c\\d 淘宝</script>");
    log.setShowsDetail(true);
    login.start(0, account(QStringLiteral("buyer1"), password));
    browser.complete(QUrl(LoginPage), FormPage);
    // With detail logging on, page text is logged (see the frame test). The echoed password
    // therefore checks that it is kept out of the log.
    browser.complete(QUrl(MemberHome), QStringLiteral("welcome ") + password);

    ASSERT_EQ(browser.scripts.size(), 1);
    // A JSON array of name and password. Only the double quote and the backslash are escaped;
    // everything else is kept literally.
    EXPECT_TRUE(
        browser.scripts.at(0).contains(QStringLiteral(R"(["buyer1","a'b\"c\\d 淘宝</script>"])")));
    for (const PageRequest &request : browser.requests)
        EXPECT_FALSE(request.url.toString().contains(QStringLiteral("淘宝")));
    for (const QString &line : log.lines()) {
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
        // Script text would contain "TPL_password'", so its absence shows that no script line was
        // logged.
        EXPECT_FALSE(line.contains(QStringLiteral("TPL_password'"))) << "no script in the log";
    }
    EXPECT_EQ(loggedIn, QList<int>{0});
}

// How the fill script's answers are handled.
TEST_F(WebLoginTest, FillScriptAnswers)
{
    const struct
    {
        ScriptResult answer;
        QString debugLine; // empty: none expected
        bool panelInFront;
        bool progressShown;
        bool errorBox;
    } cases[] = {
        {ScriptResult::done(QStringLiteral("submitted")), {}, false, true, false},
        {ScriptResult::done(QStringLiteral("no-username")), {}, true, false, false},
        {ScriptResult::done(QStringLiteral("no-password")), {}, true, false, false},
        {ScriptResult::done(QStringLiteral("no-submit")), {}, true, true, false},
        {ScriptResult::done(QStringLiteral("error:document.all is undefined")),
         QStringLiteral("*ERR自动登录:document.all is undefined"), true, false, false},
        {ScriptResult::failed(QStringLiteral("no page")), QStringLiteral("*ERR自动登录:no page"),
         true, false, false},
        {ScriptResult::done(QStringLiteral("late-error:value is read-only")),
         {},
         false,
         true,
         true},
    };
    for (const auto &c : cases) {
        // Both parts are joined, since either one may be empty.
        SCOPED_TRACE(c.answer.value.toString().toStdString() + c.answer.error.toStdString());
        FakeBrowser fresh;
        // Captures the case by reference, which holds because the browser lives only within this
        // iteration.
        fresh.answerScript = [&c](const QString &) { return c.answer; };
        WebLogin run(operation(), fresh);
        bool front = false;
        QObject::connect(&run, &WebLogin::loginPanelToFront, [&front] { front = true; });
        progress.visible = false;
        state.runningOperations = 0;
        prompt.shown.clear();
        run.start(0, account(QStringLiteral("buyer1")));
        fresh.complete(QUrl(LoginPage), FormPage);

        EXPECT_EQ(front, c.panelInFront);
        EXPECT_EQ(progress.visible, c.progressShown);
        EXPECT_EQ(!prompt.shown.isEmpty(), c.errorBox);
        if (!c.debugLine.isEmpty()) {
            EXPECT_TRUE(log.lines().contains(c.debugLine));
        }
    }
}

TEST_F(WebLoginTest, ResumptionOfTheDetailDownload)
{
    // A successful login goes on with the detail download that lost its session.
    startLogin(1, QStringLiteral("shop1"));
    // Set after the sold-side start, which leaves the flag as it is. The success then resumes
    // exactly once.
    state.TLOGIN.ResumeDetails = 1;
    browser.complete(QUrl(MemberHome), QString());
    EXPECT_EQ(resumed, 1);

    // "确认已登录，我强制关闭此页" does not resume.
    startLogin(1, QStringLiteral("shop1"));
    // Confirming by hand emits loggedIn for the side but neither resumes nor clears the flag. It
    // hides progress.
    login.confirmLoggedIn();
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(loggedIn, (QList<int>{1, 1}));
    EXPECT_EQ(state.TLOGIN.ResumeDetails, 1);
    EXPECT_FALSE(progress.visible);

    // "关闭" cancels the resumption and leaves the progress panel alone.
    progress.visible = true;
    login.closePanel();
    EXPECT_EQ(state.TLOGIN.ResumeDetails, 0);
    EXPECT_EQ(panel.constLast(), QStringLiteral("back"));
    EXPECT_TRUE(progress.visible);
}

TEST_F(WebLoginTest, CancelEndsTheLoginAndNothingIsFilledAfterwards)
{
    startLogin();
    progress.visible = false;
    // Cancel is requested through the shared state. The wait allows up to 5000 ms for the
    // cancelled outcome.
    ++state.cancelClicks;
    state.CancelRequested = true;
    ASSERT_TRUE(login.waitUntilFinished(5000));
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes.at(0).status, OperationOutcome::Status::Cancelled);
    EXPECT_EQ(state.runningOperations, 0);

    // A page completing after the cancel no longer leads to a fill.
    browser.complete(QUrl(LoginPage), FormPage);
    EXPECT_TRUE(browser.scripts.isEmpty());
}

TEST_F(WebLoginTest, AFrameReportsItsOwnAddressAndTheTopDocumentIsRead)
{
    log.setShowsDetail(true);
    startLogin();
    // The top document completes at an address that takes no branch. The success is found from the
    // frame's own address, while the logged text is the top document's.
    browser.complete(QUrl(QStringLiteral("http://i.taobao.com/")), QStringLiteral("<p>top</p>"));
    browser.completeFrame(QUrl(MemberHome));
    EXPECT_EQ(loggedIn, QList<int>{0});
    EXPECT_TRUE(log.lines().contains(QStringLiteral("_WebBrowserLogin:<p>top</p>")));
}

} // namespace
