#pragma once

#include "session/longoperation.h"
#include "taobaoaddresses.h"

#include <QList>
#include <QUrl>

class Browser;
class QTimer;

// Logging an account in to Taobao in the login browser: opens the mini login
// page, fills the member name and the deciphered password in by script,
// submits once, and tells success from the address Taobao shows next. Where
// Taobao asks for a picture code or a slider check, or the page is not as
// expected, the login panel comes to the front and the user finishes the
// login by hand; the same handler then recognises the success.
//
// Every page the login browser completes goes through documentComplete(),
// also when no login was started here (the user working in the panel, the
// detail download sending the browser to the login page after a lost
// session).
class WebLogin : public LongOperation
{
    Q_OBJECT
public:
    // A side's account as its picker offers it: the picker's text and the
    // stored (enciphered) password at the same index of its companion list.
    struct Account
    {
        QString pickerText;
        QString storedPassword;
        bool selected = false;
    };

    WebLogin(const OperationContext &context, Browser &loginBrowser, QObject *parent = nullptr);

    // Starts a login of `side` (0 bought, 1 sold); the log-out question of a
    // logged-in side is the caller's. Busy: the bought side refuses while
    // the progress panel is shown; the sold side refuses while an operation
    // other than a login runs (ending the browser session would pull it from
    // under a batch or a download). Refused: no account chosen ("请选择要登录的
    // 账号."). Else Running, and `finished` follows.
    OperationOutcome start(int side, const Account &account);

    // Ends the browser session and opens the login page for the account in
    // TLOGIN, with one automatic submit allowed again.
    void openLoginPage();

    // The login browser's document is complete; `address` is the address of
    // the document (or frame) that completed.
    void documentComplete(const QUrl &address);

    // "确认已登录，我强制关闭此页": the user says the login is done.
    void confirmLoggedIn();
    // "关闭": the panel goes back; a detail download waiting for the login
    // does not go on.
    void closePanel();

    // The caption of a finished login.
    static QString successCaption(const QString &loginName);
    // The last login ended with the panel handed to the user: only someone at
    // the desktop program can finish it.
    bool neededUser() const { return m_neededUser; }

signals:
    void loginPanelCentred();
    void loginPanelToFront();
    void loginPanelToBack();
    // The login of `side` succeeded: that side is logged in, the other out.
    void loggedIn(int side);
    // The detail download that lost its session goes on.
    void resumeDetails();

private:
    void handle(const QUrl &address);
    void fillLoginForm();
    // The login panel in front for the user; the operation ends with `why`.
    void handOver(const QString &why, bool hideProgress);
    void succeed();
    void end(const OperationOutcome &outcome, Panel panel = Panel::Hide);
    void watchCancel();

    Browser &m_browser;
    TaobaoAddresses m_addresses;
    QTimer *m_cancelWatch = nullptr;
    // The form has been filled (and submitted) once for this login; a login
    // page that comes back afterwards is the user's to deal with.
    bool m_filledOnce = false;
    // The user cancelled: the pages that still complete are not filled in.
    bool m_cancelled = false;
    bool m_neededUser = false;
    // Pages that completed while an earlier one was being handled.
    bool m_handling = false;
    QList<QUrl> m_pending;
};
