/*
 * Drives a login in the login browser: start records the account in the shared TLOGIN state and
 * opens the login page, and each completed page then passes through documentComplete and handle.
 * handle tells an error page, a check for the user, the login page, the too-old page or a success
 * page apart by the page's source and address. The login page is filled by script once per
 * opening; a second arrival hands the panel to the user. end does nothing once the operation is no
 * longer running, so pages that complete after a login has ended finish nothing twice.
 */
#include "weblogin.h"

#include "crypto/des.h"
#include "crypto/passwordcipher.h"
#include "platform/appinfo.h"
#include "session/browser.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "session/sessionstate.h"

#include <QTimer>

namespace {

// How long the form-filling script may take before the login is handed to
// the user.
constexpr int FillScriptTimeoutMs = 15000;

// Fills and submits the login form. The member name and the password arrive
// as a JSON array, so quotes, backslashes and any other character reach the
// fields exactly as stored. The answer says how far it got: "no-username",
// "no-password", "error:" + message (while looking the fields up),
// "late-error:" + message (after the password field was found),
// "no-submit" or "submitted".
QString fillScript(const QString &member, const QString &password)
{
    // first() keeps the element itself when it has a tagName, else the first entry of the list
    // that document.all or getElementsByName gave. The two try blocks split the answer: a failure
    // before the password field was found is "error:", one after it is "late-error:".
    return QStringLiteral(R"JS((function (member, password) {
  function first(name) {
    var found = document.all ? document.all.item(name) : document.getElementsByName(name);
    if (found && !found.tagName && found.length !== undefined) found = found[0];
    return found || null;
  }
  var pass;
  try {
    var user = first('TPL_username');
    if (!user) return 'no-username';
    user.value = member;
    var safe = document.getElementById('J_SafeLoginCheck');
    if (safe) { safe.setAttribute('checked', true); safe.click(); }
    pass = first('TPL_password');
    if (!pass) return 'no-password';
  } catch (e) {
    return 'error:' + String(e && e.message || e);
  }
  try {
    pass.value = password;
    var submit = document.getElementById('J_SubmitStatic');
    if (!submit) return 'no-submit';
    submit.click();
    return 'submitted';
  } catch (e) {
    return 'late-error:' + String(e && e.message || e);
  }
}).apply(null, %1))JS")
        .arg(Browser::scriptArguments({member, password}));
}

} // namespace

// documentComplete is connected for the object's whole life, so pages the user opens in the panel
// also reach handle; the cancel watch is only created here and is started by start.
WebLogin::WebLogin(const OperationContext &context, Browser &loginBrowser, QObject *parent)
    : LongOperation(context, CancelRule::ClearAtStart, parent), m_browser(loginBrowser),
      m_addresses(context.settings.web)
{
    m_cancelWatch =
        createTickTimer(QStringLiteral("_LoginCancelWatch"), 100, [this] { watchCancel(); });
    connect(&m_browser, &Browser::documentComplete, this, &WebLogin::documentComplete);
}

QString WebLogin::successCaption(const QString &loginName)
{
    return QStringLiteral("登录成功.(") + loginName.trimmed() + QStringLiteral(")");
}

OperationOutcome WebLogin::start(int side, const Account &account)
{
    SessionState &state = context().state;
    // Side 0 refuses on any busy state. Side 1 counts only other operations: while this login
    // itself runs it counts as one, so a running count of 1 is allowed, 2 is not.
    if (side == 0 ? isBusy() : state.runningOperations > (isRunning() ? 1 : 0))
        return OperationOutcome::of(OperationOutcome::Status::Busy);

    // The account goes into TLOGIN before the selection check, so even a refused start leaves the
    // name, password and side recorded. Side 0 clears ResumeDetails, so its success never resumes
    // a detail download.
    LoginState &login = state.TLOGIN;
    if (side == 0)
        login.ResumeDetails = 0;
    login.LoginName = account.pickerText.trimmed();
    login.LoginPassword = account.storedPassword;
    (side == 0 ? login.SourceName : login.ObjectName) = login.LoginName;
    login.ActiveSide = side;
    if (!account.selected || login.LoginName.isEmpty()) {
        context().prompt.message(QStringLiteral("请选择要登录的账号."), Prompt::Icon::Warning);
        return OperationOutcome::of(OperationOutcome::Status::Refused);
    }

    // The caption shows the picker text untrimmed, while TLOGIN keeps the trimmed name.
    begin(side, QStringLiteral("正在登录中,请稍等...(淘宝账号:") + account.pickerText +
                    QStringLiteral(")"));
    // Reset before the page opens, so that a cancel of the previous login does not stop this one
    // from filling the form.
    m_cancelled = false;
    m_neededUser = false;
    m_cancelWatch->start();
    openLoginPage();
    return OperationOutcome::of(OperationOutcome::Status::Running);
}

// Clearing m_filledOnce allows one automatic submit again; the session is ended before the login
// page is requested.
void WebLogin::openLoginPage()
{
    m_filledOnce = false;
    m_cancelled = false;
    m_browser.endSession();
    emit loginPanelCentred();
    m_browser.navigate(m_addresses.loginPage());
}

void WebLogin::documentComplete(const QUrl &address)
{
    // Filling the form waits for a script; a page that completes meanwhile
    // is handled after the one in hand, in the order they came.
    m_pending.append(address);
    // A nested call only queues its address and returns; the outer call's loop takes it up, so
    // handle never runs twice at once.
    if (m_handling)
        return;
    m_handling = true;
    while (!m_pending.isEmpty())
        handle(m_pending.takeFirst());
    m_handling = false;
}

void WebLogin::handle(const QUrl &address)
{
    // The source checks come first: a network error page or a picture-code or slider check is
    // recognised whatever its address, before the login-page test.
    const QString source = m_browser.documentSource();
    DebugLog &log = context().log;
    if (log.isVisible()) {
        log.append(QStringLiteral("*URL:") + address.toString());
        if (log.showsDetail())
            log.append(QStringLiteral("_WebBrowserLogin:") + source);
    }

    if (source.contains(QStringLiteral("您可以尝试以下操作:"))) {
        const QString message = QStringLiteral("无法正常访问互联网,请检查网络是否正常.");
        context().prompt.message(message, Prompt::Icon::Error);
        context().progress.hide();
        end(OperationOutcome::of(OperationOutcome::Status::Failed, 0, message));
        return;
    }
    if (source.contains(QStringLiteral("请输入验证码")) ||
        source.contains(QStringLiteral("滑块"))) {
        emit loginPanelCentred();
        handOver(QStringLiteral("淘宝要求输入验证码或拖动滑块，请在登录窗口中完成验证"), true);
        return;
    }
    if (m_addresses.isLoginPage(address)) {
        // A cancelled login also hands over here rather than filling the form.
        if (m_filledOnce || m_cancelled) {
            // The form went once and Taobao showed the login page again (a
            // wrong password, a changed form): submitting it again would
            // repeat the same mistake and may get the account locked.
            emit loginPanelCentred();
            handOver(
                QStringLiteral("淘宝没有接受自动登录(账号或密码是否正确?)，请在登录窗口中检查"),
                true);
            return;
        }
        // Set before filling, so the login page that comes back after the submit finds it set.
        m_filledOnce = true;
        fillLoginForm();
        return;
    }
    if (m_addresses.isBrowserTooOld(address)) {
        emit loginPanelToBack();
        const QString message =
            QStringLiteral("检测到本机环境浏览器为IE6,淘宝已不支持，请升级至IE8以上版本。");
        context().prompt.message(message, Prompt::Icon::Warning);
        // The login cannot go on: the panel is not left shown over a login
        // that has ended.
        context().progress.hide();
        end(OperationOutcome::of(OperationOutcome::Status::Failed, 0, message));
        return;
    }
    // Any other address is ignored and the login waits for the next page.
    if (m_addresses.isLoginDone(address))
        succeed();
}

void WebLogin::fillLoginForm()
{
    const LoginState &login = context().state.TLOGIN;
    context().progress.setCaption(QStringLiteral("正在验证中...(") + login.LoginName +
                                  QStringLiteral(")"));
    // A password that cannot be deciphered hands over before any script runs. A deciphered one is
    // registered with the log as a secret first; the late-error text is passed through masked
    // before it is shown.
    QString password;
    try {
        password = PasswordCipher(context().settings.cipher)
                       .decryptPassword(login.LoginName, login.LoginPassword);
    } catch (const CipherError &error) {
        context().log.append(QStringLiteral("*ERR自动登录:") + QString::fromUtf8(error.what()));
        handOver(QStringLiteral("无法解出保存的密码，请在登录窗口中输入"), true);
        return;
    }
    context().log.addSecret(password, DebugLog::SecretShown::Nothing);

    const ScriptResult result =
        m_browser.runScript(fillScript(login.LoginName, password), FillScriptTimeoutMs);
    // A failed script run gives an empty answer, and its error text takes the message's place.
    // mid(6) drops the 6 characters of "error:", mid(11) the 11 of "late-error:".
    const QString answer = result.ok() ? result.value.toString() : QString();
    if (!result.ok() || answer.startsWith(QLatin1String("error:"))) {
        const QString why = result.ok() ? answer.mid(6) : result.error;
        context().log.append(QStringLiteral("*ERR自动登录:") + why);
        handOver(QStringLiteral("自动登录出错: ") + why, true);
    } else if (answer == QLatin1String("no-username") || answer == QLatin1String("no-password")) {
        emit loginPanelCentred();
        handOver(QStringLiteral("登录页面上没有找到账号或密码输入框，请在登录窗口中登录"), true);
    } else if (answer.startsWith(QLatin1String("late-error:"))) {
        const QString why = context().log.masked(answer.mid(11));
        context().prompt.message(why, Prompt::Icon::Error, AppInfo::title());
        // No handOver here: the panel is not brought to front, m_neededUser stays unset, and the
        // progress panel stays shown.
        end(OperationOutcome::of(OperationOutcome::Status::Failed, 0, why), Panel::KeepShown);
    } else if (answer == QLatin1String("no-submit")) {
        // The user submits by hand; the login goes on.
        handOver(QStringLiteral("登录页面上没有找到登录按钮，请在登录窗口中提交"), false);
    }
    // "submitted": the next page tells how it went.
}

// m_neededUser is set only while a login runs, so a handover on a page the user opened in the
// panel does not mark it. With hideProgress false the progress panel stays shown.
void WebLogin::handOver(const QString &why, bool hideProgress)
{
    emit loginPanelToFront();
    if (isRunning())
        m_neededUser = true;
    if (hideProgress)
        context().progress.hide();
    end(OperationOutcome::of(OperationOutcome::Status::Failed, 0, why),
        hideProgress ? Panel::Hide : Panel::KeepShown);
}

// Reached also with no login running (the user logging in within the panel): the signals still go
// out and only end does nothing. resumeDetails follows end only when ResumeDetails is 1.
void WebLogin::succeed()
{
    LoginState &login = context().state.TLOGIN;
    emit loginPanelToBack();
    context().progress.setCaption(successCaption(login.LoginName));
    context().progress.hide();
    emit loggedIn(login.ActiveSide);
    end(OperationOutcome::of(OperationOutcome::Status::Done));
    if (login.ResumeDetails == 1)
        emit resumeDetails();
}

// Unlike succeed, this never emits resumeDetails, and it hides the progress after loggedIn.
void WebLogin::confirmLoggedIn()
{
    const LoginState &login = context().state.TLOGIN;
    emit loginPanelToBack();
    context().progress.setCaption(successCaption(login.LoginName));
    emit loggedIn(login.ActiveSide);
    context().progress.hide();
    end(OperationOutcome::of(OperationOutcome::Status::Done));
}

// Clearing ResumeDetails keeps a later success from resuming the waiting detail download; no
// running operation is ended here.
void WebLogin::closePanel()
{
    context().state.TLOGIN.ResumeDetails = 0;
    emit loginPanelToBack();
}

void WebLogin::end(const OperationOutcome &outcome, Panel panel)
{
    // This check makes every ending after the first a no-op, for instance a handover on a page
    // that completes after a cancel.
    if (!isRunning())
        return;
    m_cancelWatch->stop();
    finish(outcome, panel);
}

void WebLogin::watchCancel()
{
    if (!isRunning())
        return;
    // A cancel finishes through finish, not end, and sets m_cancelled so login pages that still
    // complete are handed over rather than filled.
    if (cancelRequested()) {
        m_cancelled = true;
        finish(OperationOutcome::of(OperationOutcome::Status::Cancelled));
        return;
    }
    m_cancelWatch->start();
}
