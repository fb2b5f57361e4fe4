/*
 * Ties the login buttons of both order sides to the web login workflow and keeps each side's
 * controls in step with which side is logged in. A button keeps its logged-in state in a dynamic
 * "Tag" property (1 or 0), which also picks its caption. Clicking a logged-in button offers a
 * logout and resets that side; otherwise the click starts a WebLogin with the picker's text and
 * the stored password. When the workflow reports a login, applySideSwitch enables one side and
 * locks the other, while the workflow's panel signals centre, raise or lower the login panel.
 */
#include "logincontroller.h"

#include "loginpanel.h"
#include "orderlistcontroller.h"
#include "ordersidepanel.h"
#include "session/prompt.h"
#include "taobao/weblogin.h"

#include <QComboBox>
#include <QToolButton>
#include <QVariant>

namespace {

const char *const TagProperty = "Tag";

} // namespace

LoginController::LoginController(OrderListController *source, OrderListController *object,
                                 LoginPanel *loginPanel, Browser &loginBrowser,
                                 const WindowContext &context, QObject *parent)
    : QObject(parent), m_source(source), m_object(object), m_sourcePanel(source->panel()),
      m_objectPanel(object->panel()), m_panel(loginPanel), m_context(context),
      m_login(new WebLogin(m_context, loginBrowser, this))
{
    // Both buttons start logged out, so the first click on either one starts a login.
    for (QToolButton *button : {m_sourcePanel->loginButton(), m_objectPanel->loginButton()})
        setLoggedIn(button, false);
    connect(m_sourcePanel->loginButton(), &QToolButton::clicked, this,
            &LoginController::LoginSourceClick);
    connect(m_objectPanel->loginButton(), &QToolButton::clicked, this,
            &LoginController::LoginObjectClick);

    connect(m_login, &WebLogin::loginPanelCentred, m_panel, &LoginPanel::centre);
    connect(m_login, &WebLogin::loginPanelToFront, m_panel, &LoginPanel::bringToFront);
    connect(m_login, &WebLogin::loginPanelToBack, m_panel, &LoginPanel::sendToBack);
    connect(m_login, &WebLogin::loggedIn, this, &LoginController::applySideSwitch);
    connect(m_login, &WebLogin::resumeDetails, this, &LoginController::resumeDetails);
    connect(m_panel, &LoginPanel::closeClicked, m_login, &WebLogin::closePanel);
    connect(m_panel, &LoginPanel::confirmClicked, m_login, &WebLogin::confirmLoggedIn);
}

// A button whose property was never set reads as 0, that is, logged out.
int LoginController::tagOf(const QToolButton *button)
{
    return button->property(TagProperty).toInt();
}

void LoginController::setLoggedIn(QToolButton *button, bool loggedIn)
{
    button->setProperty(TagProperty, loggedIn ? 1 : 0);
    button->setText(loggedIn ? QStringLiteral("注销登录") : QStringLiteral("登录"));
}

void LoginController::LoginSourceClick()
{
    loginClick(0);
}

void LoginController::LoginObjectClick()
{
    loginClick(1);
}

void LoginController::loginClick(int side)
{
    // Side 0 is the bought (source) side and side 1 the sold (object) side; WebLogin receives the
    // same numbering and sends it back in loggedIn.
    OrderListController *list = side == 0 ? m_source : m_object;
    OrderSidePanel *panel = list->panel();
    QComboBox *picker = panel->accountPicker();
    // The bought side ignores the click while an operation runs (the login
    // workflow's own guard says the same for a new login).
    if (side == 0 && isOperationRunning(m_context))
        return;
    // A logged-in button offers a logout that names the picker's account; declining the question
    // changes nothing.
    if (tagOf(panel->loginButton()) == 1) {
        if (m_context.prompt.ask(QStringLiteral("是否要注销登录? (") + picker->currentText() +
                                 QStringLiteral(")"))) {
            if (side == 0)
                ReLogin_Source();
            else
                ReLogin_Object();
        }
        return;
    }
    WebLogin::Account account;
    account.pickerText = picker->currentText();
    account.storedPassword = list->chosenPassword();
    // A picker with no items, or with no current index, counts as no account chosen.
    account.selected = picker->count() > 0 && picker->currentIndex() >= 0;
    // A refused start puts the focus back on the picker so the user can pick an account.
    if (m_login->start(side, account).status == OperationOutcome::Status::Refused)
        picker->setFocus();
}

// Only one side is logged in at a time. For side 0, the bought side gets download and a locked
// picker, while the sold side is marked logged out with download off; side 1 is the mirror. Send
// on the sold side stays on in API mode even while the bought side is logged in.
void LoginController::applySideSwitch(int side)
{
    const bool bought = side == 0;
    m_sourcePanel->setDownloadEnabled(bought);
    m_sourcePanel->setAccountPickerEnabled(!bought);
    setLoggedIn(m_sourcePanel->loginButton(), bought);
    m_objectPanel->setDownloadEnabled(!bought);
    m_objectPanel->setSendEnabled(!bought || m_interface == InterfaceType::TopApi);
    m_objectPanel->setAccountPickerEnabled(bought);
    setLoggedIn(m_objectPanel->loginButton(), !bought);
}

// Puts the bought side back to logged out: the picker is editable again and download is off.
void LoginController::ReLogin_Source()
{
    m_sourcePanel->setAccountPickerEnabled(true);
    setLoggedIn(m_sourcePanel->loginButton(), false);
    m_sourcePanel->setDownloadEnabled(false);
}

// Does the same for the sold side; only its send button also depends on the interface.
void LoginController::ReLogin_Object()
{
    m_objectPanel->setAccountPickerEnabled(true);
    setLoggedIn(m_objectPanel->loginButton(), false);
    m_objectPanel->setDownloadEnabled(false);
    // In API mode the batch ships through the TOP API, not the web session.
    m_objectPanel->setSendEnabled(m_interface == InterfaceType::TopApi);
}
