#pragma once

#include "session/browser.h"
#include "session/sessionstate.h"

#include <QMainWindow>

#include <cfenv>
#include <memory>

class AccountAdminWindow;
class BrowserPanel;
class Clipboard;
class Clock;
class InterfaceChooser;
class ListPrefetch;
class LoginController;
class LoginPanel;
class ConfigDialog;
class DebugLog;
class LogisticsWindow;
class MainMenu;
class OrderListController;
class OrderSidePanel;
class ProgressPanel;
class Prompt;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class Shell;
class ShippingController;
class TopClient;
class TopTransport;
class WebDownloadController;
class Workspace;
struct WindowContext;

// The seams the main window is given. Without a clock it takes the system's,
// without a chooser it asks with the interface dialog, without a transport it
// posts TOP requests over the network; tests give their own. Without a login
// browser the web login stays unavailable.
struct WindowSeams
{
    Prompt &prompt;
    Shell &shell;
    Clipboard &clipboard;
    const Clock *clock = nullptr;
    InterfaceChooser *interfaceChooser = nullptr;
    TopTransport *topTransport = nullptr;
    BrowserSet browsers = {};
};

// The main window TfrmMain: the switchboard between the two order sides, the
// menus, the tray icon, the debug log and the start-up choice of interface.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(Workspace &workspace, const WindowSeams &seams, QWidget *parent = nullptr);
    ~MainWindow() override;

    // TimerLogin's tick: the start-up choice of interface, then the window is
    // adapted to it and both lists are loaded. Runs once, half a second
    // after the first show; tests run it at once.
    void TimerLoginTimer();

    QString appVersion() const { return m_appVersion; }
    SessionState &state() { return m_state; }
    DebugLog &debugLog() { return *m_log; }
    ProgressPanel *progressPanel() const { return m_progress; }
    OrderListController *source() const { return m_source; }
    OrderListController *object() const { return m_object; }
    ShippingController *shipping() const { return m_shipping; }
    // The web login; nullptr without browsers.
    LoginController *loginController() const { return m_login; }
    LoginPanel *loginPanel() const { return m_loginPanel; }
    // The page downloads; nullptr without the list and detail browsers.
    WebDownloadController *downloads() const { return m_downloads; }
    MainMenu *mainMenu() const { return m_menu; }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *trayMenu() const { return m_trayMenu; }
    // The panel of the embedded browsers shown in front in the bought area,
    // or nullptr while the bought list is in front.
    QWidget *frontBrowser() const;
    // The splitter between the bought area and the sold side.
    QSplitter *sideSplitter() const { return m_splitter; }

    // Shows the window with the place and size it had at the last close;
    // maximized when nothing is remembered.
    void showAsLeft();

signals:
    // The user ended the program at the interface choice.
    void startupCancelled();
    // The interface was chosen and the lists were read: the window is ready
    // for work.
    void startupFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildCentralArea();
    void buildShipping(TopTransport *topTransport);
    void buildLogin(const BrowserSet &browsers);
    void buildTray();
    void connectMenu();
    void firstShow();
    void startListPrefetch();
    // The look the user left: window geometry, splitter, each list's
    // columns and sort, kept in the data folder between runs.
    void restoreLook();
    void saveLook();
    void GetUserList();
    void GetLoginUserID_M();
    void adaptToApiMode();

    void toggleDebugMode();
    void toggleBrowserView();
    void showBrowsers();
    void hideBrowsers();
    void toggleBoughtPanel();
    void bringToFront(QWidget *panel);
    void sendToBack(QWidget *panel);
    void applyPanelOrder();

    void openSettings();
    void showAccounts();
    void showLogistics();
    void importLogistics();
    void startCalculator();
    void registerProvider();
    void removeMobilePrefix();
    // `key` names the address's setting in [help], for the message when it is empty.
    void openHelpAddress(const QString &address, const QString &key);
    void showAbout();
    void restoreFromTray();

    Workspace &m_workspace;
    Prompt &m_prompt;
    Shell &m_shell;
    Clipboard &m_clipboard;
    const Clock &m_clock;
    std::unique_ptr<InterfaceChooser> m_ownChooser;
    // Both lists read ahead while the window waits for the start-up choice;
    // gone once the start-up refreshes took them.
    std::unique_ptr<ListPrefetch> m_sourcePrefetch;
    std::unique_ptr<ListPrefetch> m_objectPrefetch;
    InterfaceChooser *m_chooser;
    std::unique_ptr<WindowContext> m_context;
    AccountAdminWindow *m_accounts = nullptr;
    LogisticsWindow *m_logistics = nullptr;
    SessionState m_state;
    DebugLog *m_log = nullptr;
    QString m_appVersion;
    std::fenv_t m_savedFloatingPoint{};

    MainMenu *m_menu = nullptr;
    ProgressPanel *m_progress = nullptr;
    OrderSidePanel *m_sourcePanel = nullptr;
    OrderSidePanel *m_objectPanel = nullptr;
    OrderListController *m_source = nullptr;
    OrderListController *m_object = nullptr;
    std::unique_ptr<TopTransport> m_ownTopTransport;
    std::unique_ptr<TopClient> m_topClient;
    ShippingController *m_shipping = nullptr;
    QStackedWidget *m_sourceArea = nullptr;
    QSplitter *m_splitter = nullptr;
    bool m_geometryRestored = false;
    BrowserPanel *m_browserSource = nullptr;
    LoginPanel *m_loginPanel = nullptr;
    LoginController *m_login = nullptr;
    WebDownloadController *m_downloads = nullptr;
    BrowserPanel *m_browserGet = nullptr;
    BrowserPanel *m_browserSend = nullptr;
    QList<QWidget *> m_panelOrder; // back to front
    bool m_boughtShown = true;
    QWidget *m_debugPanel = nullptr;
    QPlainTextEdit *m_debug = nullptr;
    QLabel *m_versionStatus = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    QTimer *m_timerLogin = nullptr;
    ConfigDialog *m_config = nullptr;
    bool m_shownOnce = false;
};

// The window caption: the title, " V" and the first three characters of the
// version (Parcelon V4.2).
QString mainWindowCaption(const QString &appVersion);
