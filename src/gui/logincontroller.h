#pragma once

#include "session/sessionstate.h"
#include "windowcontext.h"

#include <QObject>

class Browser;
class LoginPanel;
class OrderListController;
class OrderSidePanel;
class QToolButton;
class WebLogin;

// The login buttons of both order sides and the login panel: starts a login
// or offers to log a side out, applies the side switch after a login (one
// side logged in at a time: the browsers share one session), and passes the
// panel's two links to the login workflow.
class LoginController : public QObject
{
    Q_OBJECT
public:
    LoginController(OrderListController *source, OrderListController *object,
                    LoginPanel *loginPanel, Browser &loginBrowser, const WindowContext &context,
                    QObject *parent = nullptr);

    // The interface chosen at start: in API mode "开始批量发货" stays enabled.
    void setInterface(InterfaceType type) { m_interface = type; }

    WebLogin *login() const { return m_login; }

    void LoginSourceClick();
    void LoginObjectClick();
    void ReLogin_Source();
    void ReLogin_Object();

    // The state a login button keeps in its "Tag": 1 logged in, 0 logged out.
    static int tagOf(const QToolButton *button);

signals:
    // A login succeeded while the detail download waited for it.
    void resumeDetails();

private:
    void loginClick(int side);
    void applySideSwitch(int side);
    static void setLoggedIn(QToolButton *button, bool loggedIn);

    OrderListController *m_source;
    OrderListController *m_object;
    OrderSidePanel *m_sourcePanel;
    OrderSidePanel *m_objectPanel;
    LoginPanel *m_panel;
    WindowContext m_context;
    WebLogin *m_login;
    InterfaceType m_interface = InterfaceType::WebPages;
};
