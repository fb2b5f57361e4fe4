// The web login in Qt WebEngine (offscreen) against parcelon-sim's login
// pages: the automatic login on each side, a picture code finished in the
// page, an unreachable site, the too-old notice, a page without its fields, a
// wrong password submitted once, and "parcelon-cli web login".

#include "clirunner.h"
#include "crypto/passwordcipher.h"
#include "session/eventwait.h"
#include "simprocess.h"
#include "taobao/weblogin.h"
#include "testcontext.h"
#include "webenginebrowser.h"
#include "webenginebrowsers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// A password with every character that could break a script or a form.
const QString BuyerPassword = QStringLiteral("a'b\"c\\d 淘宝 密码");
const QString SellerPassword = QStringLiteral("shop-pass-1");
const QString Buyer = QStringLiteral("buyer1");
const QString Seller = QStringLiteral("店铺:客服");

// Each test starts the simulator with one buyer and one seller web account and points all three
// web hosts at its origin. It then builds a fresh WebLogin on the shared login browser and records
// its signals into loggedIn, panelInFront and outcome for the checks.
class WebLoginEndToEnd : public ::testing::Test, protected TestContext
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // simulator that did not start.
        ASSERT_TRUE(sim.start()) << sim.errorString().toStdString();
        ASSERT_TRUE(sim.addWebAccounts(
            QJsonArray{QJsonObject{{QStringLiteral("member"), Buyer},
                                   {QStringLiteral("password"), BuyerPassword}},
                       QJsonObject{{QStringLiteral("member"), Seller},
                                   {QStringLiteral("password"), SellerPassword}}}));
        // All three hosts get the same simulator origin, so every page of the login is served
        // locally.
        WebHosts &web = settings.web;
        for (QString *host : {&web.loginHost, &web.memberHost, &web.homeHost})
            *host = sim.webOrigin();
        // The WebLogin drives the login browser of the set; tests later script and read that same
        // page through browsers.set().login.
        login = std::make_unique<WebLogin>(operation(), *browsers.set().login);
        // Sides are appended in the order the logins succeed, so a buyer run followed by a seller
        // run gives {0, 1}.
        QObject::connect(login.get(), &WebLogin::loggedIn, [this](int side) { loggedIn << side; });
        QObject::connect(login.get(), &WebLogin::loginPanelToFront, [this] { ++panelInFront; });
        QObject::connect(login.get(), &WebLogin::finished,
                         [this](const OperationOutcome &end) { outcome = end; });
    }

    WebLogin::Account account(const QString &name, const QString &password)
    {
        // The password is enciphered with the settings' cipher and the member name, in the form
        // the account store keeps it.
        return {name, PasswordCipher(settings.cipher).encryptPassword(name, password), true};
    }

    // Starts a login and waits for its end.
    OperationOutcome run(int side, const QString &name, const QString &password)
    {
        // Cleared first, so a later check of progress.visible shows only what this run left.
        progress.visible = false;
        // start() only launches the login and reports Running; the real result comes later through
        // finished into outcome.
        const OperationOutcome started = login->start(side, account(name, password));
        EXPECT_EQ(started.status, OperationOutcome::Status::Running);
        // On a timeout, outcome keeps whatever an earlier finished signal left in it.
        EXPECT_TRUE(login->waitUntilFinished(60000)) << "the login did not end";
        return outcome;
    }

    int submits() { return int(sim.webLogins().size()); }

    SimProcess sim;
    WebEngineBrowsers browsers;
    std::unique_ptr<WebLogin> login;
    QList<int> loggedIn;
    int panelInFront = 0;
    OperationOutcome outcome;
};

TEST_F(WebLoginEndToEnd, AutomaticLoginOnEachSide)
{
    // The run's status comes from the finished signal that the fixture captured into outcome.
    EXPECT_EQ(run(0, Buyer, BuyerPassword).status, OperationOutcome::Status::Done);
    // The last caption names the member that logged in.
    EXPECT_EQ(progress.captions.constLast(), QStringLiteral("登录成功.(buyer1)"));
    EXPECT_EQ(run(1, Seller, SellerPassword).status, OperationOutcome::Status::Done);
    EXPECT_EQ(loggedIn, (QList<int>{0, 1}));
    // A login that succeeds on its own never brings the panel to the front.
    EXPECT_EQ(panelInFront, 0);

    const QJsonArray record = sim.webLogins();
    ASSERT_EQ(record.size(), 2);
    EXPECT_EQ(record.at(0)[QStringLiteral("member")].toString(), Buyer);
    EXPECT_EQ(record.at(1)[QStringLiteral("member")].toString(), Seller);
    for (const QJsonValue &entry : record)
        EXPECT_TRUE(entry[QStringLiteral("ok")].toBool());
    // The log must never contain the clear password, including its quote and backslash characters.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(BuyerPassword));
}

TEST_F(WebLoginEndToEnd, QuickLoginHomeCountsAsSuccess)
{
    // With quicklogin on, the simulator shows the home page directly, and WebLogin must accept
    // that page as success.
    ASSERT_TRUE(sim.webSwitch(QJsonObject{{QStringLiteral("quicklogin"), true}}));
    EXPECT_EQ(run(0, Buyer, BuyerPassword).status, OperationOutcome::Status::Done);
    EXPECT_EQ(loggedIn, QList<int>{0});
}

// The picture code: the panel comes to the front; the user (a script here)
// types the code and submits in the page, and the login is recognised.
TEST_F(WebLoginEndToEnd, PictureCodeFinishedInThePage)
{
    // With the captcha switch on, the automatic login stops before any submit and hands the panel
    // to the user. The outcome is therefore failed, with neededUser() true.
    ASSERT_TRUE(sim.webSwitch(QJsonObject{{QStringLiteral("captcha"), 1}}));
    const OperationOutcome end = run(0, Buyer, BuyerPassword);
    EXPECT_TRUE(end.failed());
    EXPECT_TRUE(login->neededUser());
    EXPECT_EQ(panelInFront, 1);
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(submits(), 0);

    Browser *page = browsers.set().login;
    // Both values are JavaScript string literals. The password literal escapes its quote and
    // backslash so that the page receives exactly BuyerPassword. The trailing 'ok' gives the
    // script a result value.
    const ScriptResult typed = page->runScript(
        QStringLiteral("document.getElementById('TPL_username').value = %1;"
                       "document.getElementById('TPL_password').value = %2;"
                       "document.getElementById('J_CheckCode').value = '8888';"
                       "document.getElementById('J_SubmitStatic').click(); 'ok'")
            .arg(QStringLiteral("'buyer1'"), QStringLiteral("'a\\'b\"c\\\\d 淘宝 密码'")));
    ASSERT_TRUE(typed.ok()) << typed.error.toStdString();
    // The login keeps watching the page after its failed outcome and reports a success that the
    // user finishes by hand.
    EventWait(60000).until([this] { return !loggedIn.isEmpty(); });
    EXPECT_EQ(loggedIn, QList<int>{0});
}

TEST_F(WebLoginEndToEnd, PagesThatStopTheLogin)
{
    // An empty message means no box is expected; instead the panel must come to the front exactly
    // once.
    const struct
    {
        const char *name;
        QJsonObject switches;
        QString message; // the box shown; empty: the panel is handed over
    } cases[] = {
        {"unreachable",
         {{QStringLiteral("unreachable"), true}},
         QStringLiteral("无法正常访问互联网,请检查网络是否正常.")},
        {"too old",
         {{QStringLiteral("ie6"), 1}},
         QStringLiteral("检测到本机环境浏览器为IE6,淘宝已不支持，请升级至IE8以上版本。")},
        {"no form", {{QStringLiteral("noform"), 1}}, QString()},
        {"slider", {{QStringLiteral("slider"), 1}}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sim.webSwitch(c.switches));
        // The fixture lives across all cases, so the prompt record and the panel count are reset
        // for each one.
        prompt.shown.clear();
        panelInFront = 0;
        const OperationOutcome end = run(0, Buyer, BuyerPassword);
        EXPECT_TRUE(end.failed());
        EXPECT_FALSE(progress.visible);
        EXPECT_TRUE(loggedIn.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_EQ(panelInFront, 1);
            EXPECT_TRUE(prompt.shown.isEmpty());
        } else {
            EXPECT_EQ(prompt.lastText(), c.message);
        }
        // The unreachable switch from the first case is turned off before the next case runs.
        ASSERT_TRUE(sim.webSwitch(QJsonObject{{QStringLiteral("unreachable"), false}}));
    }
}

// A wrong stored password is submitted once; Taobao's answer goes to the user.
TEST_F(WebLoginEndToEnd, AWrongPasswordIsSubmittedOnce)
{
    // The stored password differs from the simulator's, so the one submit is rejected.
    const OperationOutcome end = run(0, Buyer, QStringLiteral("wrong"));
    EXPECT_TRUE(end.failed());
    EXPECT_TRUE(login->neededUser());
    EXPECT_EQ(panelInFront, 1);
    EventWait::pause(1500); // time for a second submit, which must not come
    const QJsonArray record = sim.webLogins();
    ASSERT_EQ(record.size(), 1);
    EXPECT_FALSE(record.at(0)[QStringLiteral("ok")].toBool());
    // The page stays on the simulator's answer, whose J_Message element the user sees.
    EXPECT_TRUE(browsers.set().login->documentSource().contains(QStringLiteral("J_Message")));
}

// The exit status and both output streams of one in-process command-line run.
struct CliResult
{
    int status;
    QString out;
    QString err;
};

// "parcelon-cli web login" on a data folder pointed at the stand-in.
TEST_F(WebLoginEndToEnd, CommandLineLogin)
{
    // The command line reads its settings from the data folder rather than the fixture, so the
    // hosts must be written into parcelon.ini as well.
    folder.write(QStringLiteral("parcelon.ini"),
                 QStringLiteral("[web]\nlogin_host=%1\nmember_host=%1\nhome_host=%1\n")
                     .arg(sim.webOrigin())
                     .toUtf8());
    // The command runs in-process with both streams captured into strings. A null input passes
    // nullptr, meaning no standard input. The streams are flushed before their strings are copied
    // out.
    const auto cli = [this](const QStringList &arguments, const QString &input = QString()) {
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        CliRunner runner(outStream, errStream, QString());
        const int status =
            runner.run(QStringList{QStringLiteral("--data-dir"), folder.path()} + arguments,
                       input.isNull() ? nullptr : &input);
        outStream.flush();
        errStream.flush();
        return CliResult{status, out, err};
    };
    // account add reads the password from the given input line, so it is stored for the buyer
    // under the data folder.
    const CliResult added =
        cli({QStringLiteral("account"), QStringLiteral("add"), QStringLiteral("--type"),
             QStringLiteral("buyer"), QStringLiteral("--name"), Buyer},
            BuyerPassword + QLatin1Char('\n'));
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    const QStringList loginBought{QStringLiteral("web"), QStringLiteral("login"),
                                  QStringLiteral("bought"), QStringLiteral("--account"), Buyer};

    CliResult result = cli(loginBought);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("登录成功.(buyer1)\n"));

    ASSERT_TRUE(sim.webSwitch(QJsonObject{{QStringLiteral("captcha"), 1}}));
    // With a picture code the command line cannot finish the login: it exits with 1 and points the
    // user to the desktop program.
    result = cli(loginBought);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("桌面程序"))) << result.err.toStdString();

    // The sold side needs a seller account, and only a buyer was added, so the command is refused.
    result = cli({QStringLiteral("web"), QStringLiteral("login"), QStringLiteral("sold"),
                  QStringLiteral("--account"), Buyer});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("没有这个卖家账号")))
        << result.err.toStdString();
}

} // namespace
