/*
 * Builds and runs the main window. The bought side sits in a stack together with three browser
 * panels, with the sold side below it; the window also holds the login panel, the menu, a tray
 * icon and a debug log, all sharing one WindowContext made in buildCentralArea. Start-up runs in
 * stages. The constructor builds the widgets and restores the saved look. The first show sets
 * dates and options from stored parameters, prefetches the lists and starts a 500 ms TimerLogin,
 * whose handler asks for the interface, loads the accounts and refreshes both lists. Menu and tray
 * actions open dialogs or tools, most of them refusing while an operation runs, and closing the
 * window ends the program.
 */
#include "mainwindow.h"

#include "accountadminwindow.h"
#include "accounts/accountchoices.h"
#include "browserpanel.h"
#include "colorscheme.h"
#include "commandstate.h"
#include "config/windowstate.h"
#include "configdialog.h"
#include "interfacedialog.h"
#include "logincontroller.h"
#include "loginpanel.h"
#include "logistics/logisticsimport.h"
#include "logisticswindow.h"
#include "mainmenu.h"
#include "orderimages.h"
#include "orderlistcontroller.h"
#include "orderlistview.h"
#include "orders/listoperations.h"
#include "orders/listprefetch.h"
#include "orders/orderlistmodel.h"
#include "ordersidepanel.h"
#include "platform/appinfo.h"
#include "platform/clock.h"
#include "progresspanel.h"
#include "session/debuglog.h"
#include "session/interfacechoice.h"
#include "session/longoperation.h"
#include "session/prompt.h"
#include "session/shell.h"
#include "session/storestartup.h"
#include "session/workspace.h"
#include "shippingcontroller.h"
#include "store/parameters.h"
#include "store/storeerror.h"
#include "taobao/weblogin.h"
#include "top/networktoptransport.h"
#include "top/topclient.h"
#include "webdownloadcontroller.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A QToolBar shows its widgets through actions; hiding goes through them.
void setToolbarItemVisible(QWidget *item, bool visible)
{
    // A widget that isn't directly in a toolbar is shown or hidden on its own.
    auto *bar = qobject_cast<QToolBar *>(item->parentWidget());
    if (!bar) {
        item->setVisible(visible);
        return;
    }
    // Every action whose widget is the item is toggled; an item that no action holds stays
    // unchanged.
    for (QAction *action : bar->actions()) {
        if (bar->widgetForAction(action) == item)
            action->setVisible(visible);
    }
}

} // namespace

QString mainWindowCaption(const QString &appVersion)
{
    // Only the first three characters of the version are shown, so "2.31.0" gives " V2.3".
    return AppInfo::title() + QStringLiteral(" V") + appVersion.left(3);
}

// Without an injected clock the window uses the system clock; the store receives the same clock
// below.
MainWindow::MainWindow(Workspace &workspace, const WindowSeams &seams, QWidget *parent)
    : QMainWindow(parent), m_workspace(workspace), m_prompt(seams.prompt), m_shell(seams.shell),
      m_clipboard(seams.clipboard), m_clock(seams.clock ? *seams.clock : SystemClock::instance()),
      m_chooser(seams.interfaceChooser), m_log(new DebugLog(this))
{
    // Without an injected chooser the window owns a dialog chooser; m_chooser points to whichever
    // one is in use.
    if (!m_chooser) {
        m_ownChooser = std::make_unique<DialogInterfaceChooser>(this);
        m_chooser = m_ownChooser.get();
    }
    // The store's getdate() reads the same clock as the window.
    m_workspace.db().setClock(m_clock);
    setObjectName(QStringLiteral("TfrmMain"));
    // The embedded browsers run with every floating-point exception masked
    // and round-to-nearest; the mode the program had is put back on close.
    std::fegetenv(&m_savedFloatingPoint);
    std::feholdexcept(&m_savedFloatingPoint);
    std::fesetround(FE_TONEAREST);

    m_appVersion = GetFileVersionText();
    setWindowTitle(mainWindowCaption(m_appVersion));
    setWindowIcon(OrderImages::applicationIcon());
    m_versionStatus = new QLabel(QStringLiteral("版本:") + m_appVersion, this);
    m_versionStatus->setObjectName(QStringLiteral("_VersionStatus"));
    statusBar()->addPermanentWidget(m_versionStatus);

    // The build order matters: buildCentralArea creates m_context and the order controllers that
    // buildShipping and buildLogin take, and the shipping controller must exist before its send
    // browser is set.
    m_menu = new MainMenu(this);
    buildCentralArea();
    buildShipping(seams.topTransport);
    buildLogin(seams.browsers);
    m_shipping->setSendBrowser(seams.browsers.send);
    buildTray();
    connectMenu();
    SetColor(this);

    // Created once and reused by each openSettings.
    m_config = new ConfigDialog(m_workspace.db(), m_prompt, this);
    m_timerLogin = new QTimer(this);
    m_timerLogin->setObjectName(QStringLiteral("TimerLogin"));
    m_timerLogin->setInterval(500);
    // A single shot 500 ms after the first show runs TimerLoginTimer; the list prefetch reads in
    // the meantime.
    m_timerLogin->setSingleShot(true);
    connect(m_timerLogin, &QTimer::timeout, this, &MainWindow::TimerLoginTimer);

    auto *debugKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), this);
    debugKey->setContext(Qt::ApplicationShortcut);
    connect(debugKey, &QShortcut::activated, this, &MainWindow::toggleDebugMode);
    resize(1280, 860);
    // Runs once the panels and splitter exist; whether a geometry was restored later decides how
    // showAsLeft opens the window.
    restoreLook();
}

MainWindow::~MainWindow()
{
    // The look is saved on every destruction, including after a cancelled start-up.
    saveLook();
}

void MainWindow::restoreLook()
{
    const WindowStateFile look(m_workspace.folder().windowStateFile());
    m_sourcePanel->list()->applyViewState(look.list(OrderSide::Source));
    m_objectPanel->list()->applyViewState(look.list(OrderSide::Object));
    // An empty saved state keeps the splitter's default 2:3 stretch.
    if (!look.splitter().isEmpty())
        m_splitter->restoreState(look.splitter());
    // This is true only when a saved geometry exists and Qt accepts it.
    m_geometryRestored = !look.geometry().isEmpty() && restoreGeometry(look.geometry());
}

void MainWindow::saveLook()
{
    WindowStateFile look(m_workspace.folder().windowStateFile());
    look.setList(OrderSide::Source, m_sourcePanel->list()->viewState());
    look.setList(OrderSide::Object, m_objectPanel->list()->viewState());
    look.setSplitter(m_splitter->saveState());
    look.setGeometry(saveGeometry());
    // The look is a convenience: a folder that cannot be written keeps the
    // defaults for the next run and says so in the debug log.
    QString error;
    if (!look.save(&error))
        m_log->append(QStringLiteral("window state not saved: ") + error);
}

void MainWindow::showAsLeft()
{
    // A first run, or a geometry that couldn't be restored, opens the window maximised.
    if (m_geometryRestored)
        show();
    else
        showMaximized();
}

void MainWindow::buildCentralArea()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);

    // Created without a parent; the stacked widget and the splitter take ownership when the panels
    // are added.
    m_sourcePanel = new OrderSidePanel(OrderSide::Source);
    m_objectPanel = new OrderSidePanel(OrderSide::Object);

    m_browserSource = new BrowserPanel(QStringLiteral("_PanelWebBrowserSource"),
                                       QStringLiteral("_WebBrowserSource"),
                                       QStringLiteral("download"), QStringLiteral("RzLabel12"));
    m_browserGet = new BrowserPanel(QStringLiteral("_PanelWebBrowserGet"),
                                    QStringLiteral("_WebBrowserGet"), QString(), QString());
    m_browserSend =
        new BrowserPanel(QStringLiteral("_PanelWebBrowserSend"), QStringLiteral("_WebBrowserSend"),
                         QStringLiteral("SEND"), QStringLiteral("RzLabel11"));
    // The tag of each of these two browser panels raises the other one, so the user can flip
    // between them.
    connect(m_browserSend, &BrowserPanel::tagClicked, this,
            [this] { bringToFront(m_browserSource); });
    connect(m_browserSource, &BrowserPanel::tagClicked, this,
            [this] { bringToFront(m_browserSend); });

    // The bought area holds the bought side and, behind it, the browsers.
    m_sourceArea = new QStackedWidget;
    // m_panelOrder lists the stack's pages from back to front, and its last entry is the page
    // shown. The bought side is added last, so it starts in front.
    for (QWidget *panel :
         {static_cast<QWidget *>(m_browserSource), static_cast<QWidget *>(m_browserGet),
          static_cast<QWidget *>(m_browserSend), static_cast<QWidget *>(m_sourcePanel)}) {
        m_sourceArea->addWidget(panel);
        m_panelOrder.append(panel);
    }
    applyPanelOrder();

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setObjectName(QStringLiteral("_SideSplitter"));
    // No pane can be dragged to zero height.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_sourceArea);
    m_splitter->addWidget(m_objectPanel);
    // Extra height goes 2 parts to the bought area and 3 parts to the sold side.
    m_splitter->setStretchFactor(0, 2);
    m_splitter->setStretchFactor(1, 3);
    layout->addWidget(m_splitter, 1);

    m_debugPanel = new QWidget;
    m_debugPanel->setObjectName(QStringLiteral("_PanelDebug"));
    auto *debugLayout = new QVBoxLayout(m_debugPanel);
    debugLayout->setContentsMargins(0, 0, 0, 0);
    m_debug = new QPlainTextEdit;
    m_debug->setObjectName(QStringLiteral("_Debug"));
    m_debug->setReadOnly(true);
    // The log is capped at 5000 blocks, and the oldest lines drop out first.
    m_debug->setMaximumBlockCount(5000);
    m_debug->setPlainText(QStringLiteral("_Debug"));
    m_debug->setFixedHeight(160);
    // The box and its panel both start hidden; toggleDebugMode shows them together.
    m_debug->setVisible(false);
    debugLayout->addWidget(m_debug);
    m_debugPanel->setVisible(false);
    layout->addWidget(m_debugPanel);
    // Lines reach the box even while it is hidden, so opening debug mode shows what was logged
    // before.
    connect(m_log, &DebugLog::appended, m_debug, &QPlainTextEdit::appendPlainText);
    setCentralWidget(central);

    m_progress = new ProgressPanel(m_state, central);
    m_progress->setReferencePanels(m_sourceArea, m_objectPanel);

    // One context for the whole run, shared by every part of the window.
    m_context.reset(new WindowContext{
        {m_workspace.db(), m_workspace.settings(), m_state, m_prompt, *m_progress, *m_log, m_clock},
        m_shell,
        m_clipboard});
    // Both controllers hold the context by reference; the window keeps it alive for as long as
    // they exist.
    m_source = new OrderListController(m_sourcePanel, *m_context, this);
    m_object = new OrderListController(m_objectPanel, *m_context, this);
    // Importing bought orders reloads the sold list.
    connect(m_source, &OrderListController::boughtOrdersImported, m_object,
            &OrderListController::RefreshData);
    connect(m_sourcePanel->hidePanelButton(), &QToolButton::clicked, this,
            &MainWindow::toggleBoughtPanel);
    // The detail checkbox decides whether the log records its detail lines.
    connect(m_objectPanel->debugDetailBox(), &QCheckBox::toggled, m_log, &DebugLog::setShowsDetail);
}

void MainWindow::buildShipping(TopTransport *topTransport)
{
    // One client for the whole run: the sold-trades download and the API
    // batch sign and post through it.
    if (!topTransport) {
        // Without an injected transport the window owns a network one for the whole run.
        m_ownTopTransport = std::make_unique<NetworkTopTransport>();
        topTransport = m_ownTopTransport.get();
    }
    m_topClient =
        std::make_unique<TopClient>(*topTransport, *m_log, m_clock, m_workspace.settings().top.url);
    // The shipping controller works on the sold side's controller.
    m_shipping = new ShippingController(m_object, *m_context, *m_topClient, this);
}

void MainWindow::buildLogin(const BrowserSet &browsers)
{
    // The login panel lies over the window, behind its controls until the
    // user has to act in it.
    m_loginPanel =
        new LoginPanel(BrowserPanel::createView(QStringLiteral("_WebBrowserLogin"), nullptr), this);
    // Centred and lowered at once so the panel doesn't cover the controls; firstShow repeats this
    // at the shown size.
    m_loginPanel->centre();
    m_loginPanel->sendToBack();
    // Without a login browser both login buttons are disabled with the reason shown, and m_login
    // and m_downloads stay null; later code checks m_login before use.
    if (!browsers.login) {
        for (QToolButton *button : {m_sourcePanel->loginButton(), m_objectPanel->loginButton()})
            setCommandEnabled(button, false,
                              QStringLiteral("没有可用的内嵌浏览器，不能登录淘宝网页"));
        return;
    }
    m_login =
        new LoginController(m_source, m_object, m_loginPanel, *browsers.login, *m_context, this);
    // The progress panel that carries the success caption closes at once;
    // the status bar keeps it in view for a while.
    connect(m_login->login(), &WebLogin::loggedIn, this, [this] {
        // The caption stays in the status bar for 15 seconds.
        statusBar()->showMessage(WebLogin::successCaption(m_state.TLOGIN.LoginName), 15000);
    });
    // Web downloads need both the source and the get browser; without them no download controller
    // is made.
    if (browsers.source && browsers.get)
        m_downloads = new WebDownloadController(m_source, m_object, browsers, *m_login->login(),
                                                *m_context, this);
}

void MainWindow::buildTray()
{
    m_tray = new QSystemTrayIcon(OrderImages::applicationIcon(), this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    // Unlike the window caption, the tooltip shows the full version text.
    m_tray->setToolTip(AppInfo::title() + QStringLiteral(" V") + m_appVersion);
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("_PopupMenuTray"));
    QAction *show = m_trayMenu->addAction(QStringLiteral("显示主界面"));
    show->setObjectName(QStringLiteral("N87"));
    QAction *quit = m_trayMenu->addAction(QStringLiteral("退出软件       "));
    quit->setObjectName(QStringLiteral("N89"));
    connect(show, &QAction::triggered, this, &MainWindow::restoreFromTray);
    // Quitting from the tray closes the window, which closeEvent turns into the end of the
    // program.
    connect(quit, &QAction::triggered, this, &QWidget::close);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a double click restores the window; other activations do nothing here.
                if (reason == QSystemTrayIcon::DoubleClick)
                    restoreFromTray();
            });
    // Without a system tray the icon stays hidden, and changeEvent then never hides a minimised
    // window.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

void MainWindow::connectMenu()
{
    connect(m_menu->settingsAction(), &QAction::triggered, this, &MainWindow::openSettings);
    connect(m_menu->exitAction(), &QAction::triggered, this, &QWidget::close);
    connect(m_menu->toggleBoughtPanelAction(), &QAction::triggered, this,
            &MainWindow::toggleBoughtPanel);
    connect(m_menu->calculatorAction(), &QAction::triggered, this, &MainWindow::startCalculator);
    connect(m_menu->registerProviderAction(), &QAction::triggered, this,
            &MainWindow::registerProvider);
    connect(m_menu->removeMobilePrefixAction(), &QAction::triggered, this,
            &MainWindow::removeMobilePrefix);
    connect(m_menu->browserViewAction(), &QAction::triggered, this, &MainWindow::toggleBrowserView);
    // Each lambda captures a copy of the help settings, so the addresses are fixed when the menu
    // is connected.
    const HelpSettings &help = m_workspace.settings().help;
    connect(m_menu->helpAction(), &QAction::triggered, this,
            [this, help] { openHelpAddress(help.helpUrl, QStringLiteral("help_url")); });
    connect(m_menu->websiteAction(), &QAction::triggered, this,
            [this, help] { openHelpAddress(help.websiteUrl, QStringLiteral("website_url")); });
    connect(m_menu->feedbackAction(), &QAction::triggered, this,
            [this, help] { openHelpAddress(help.feedbackUrl, QStringLiteral("feedback_url")); });
    connect(m_menu->updateAction(), &QAction::triggered, this,
            [this, help] { openHelpAddress(help.updateUrl, QStringLiteral("update_url")); });
    connect(m_menu->aboutAction(), &QAction::triggered, this, &MainWindow::showAbout);
    connect(m_menu->accountsAction(), &QAction::triggered, this, &MainWindow::showAccounts);
    connect(m_menu->logisticsListAction(), &QAction::triggered, this, &MainWindow::showLogistics);
    connect(m_menu->importBaseDataAction(), &QAction::triggered, this,
            &MainWindow::importLogistics);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show runs firstShow; showing the window again from the tray skips it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        firstShow();
    }
}

void MainWindow::firstShow()
{
    // The browsers start behind the bought side.
    for (QWidget *panel :
         {static_cast<QWidget *>(m_browserSource), static_cast<QWidget *>(m_browserGet),
          static_cast<QWidget *>(m_browserSend)})
        sendToBack(panel);
    // Centred again now that the window has its shown size, since centre measures the parent.
    m_loginPanel->centre();
    m_loginPanel->sendToBack();

    Database &db = m_workspace.db();
    // If the store throws part-way, the values read before the error are kept and the rest keep
    // these defaults.
    int boughtDays = 7, soldDays = 7, mode = 0;
    bool ignoreErrors = true;
    try {
        // A missing or broken value falls back to the store's first values.
        boughtDays = GetIntParameter(db, ParameterKey::BoughtDaysBack, 7);
        soldDays = GetIntParameter(db, ParameterKey::SoldDaysBack, 7);
        mode = GetIntParameter(db, ParameterKey::AssociationMode, 0);
        // Only the stored text "0" turns the ignore-errors option off.
        ignoreErrors = GetParameter(db, ParameterKey::IgnoreShippingErrors) != QLatin1String("0");
    } catch (const StoreError &error) {
        m_prompt.message(error.message(), Prompt::Icon::Error, AppInfo::title());
    }
    const QDate today = m_clock.today();
    // Each range ends today; 7 days back, for example, covers 8 calendar days including today.
    m_sourcePanel->dateFrom()->setDate(today.addDays(-boughtDays));
    m_sourcePanel->dateTo()->setDate(today);
    m_objectPanel->dateFrom()->setDate(today.addDays(-soldDays));
    m_objectPanel->dateTo()->setDate(today);
    m_object->setAssociationMode(mode);
    m_shipping->setIgnoreErrors(ignoreErrors);
    // The timer's handler runs after this returns, so the window is painted before the interface
    // question appears.
    m_timerLogin->start();
    startListPrefetch();
}

void MainWindow::startListPrefetch()
{
    // The accounts GetUserList will pick, with the dates and options just
    // set: the lists the start-up will show, read while TimerLogin runs. A
    // store that cannot be read here is read (and its error shown) by the
    // start-up refresh itself.
    Database &db = m_workspace.db();
    // A read-only store skips the prefetch, and both sides are then refreshed with no rows read
    // ahead.
    if (db.isReadOnly())
        return;
    try {
        const AccountChoices choices = ::GetUserList(db);
        const QString password = m_workspace.storePassword();
        // The bought side is prefetched only while it is shown; a missing parameter defaults to 1,
        // which counts as shown.
        if (GetIntParameter(db, ParameterKey::BoughtSideShown, 1) != 0)
            m_sourcePrefetch = std::make_unique<ListPrefetch>(
                db, password, m_sourcePanel->filter(shopNameOf(choices.buyerName())));
        m_objectPrefetch = std::make_unique<ListPrefetch>(
            db, password, m_objectPanel->filter(shopNameOf(choices.sellerName())));
    } catch (const StoreError &) {
        m_sourcePrefetch.reset();
        m_objectPrefetch.reset();
    }
}

void MainWindow::TimerLoginTimer()
{
    m_timerLogin->stop();
    // The tray menu is withheld during start-up, so its entries can't cut in; it returns once
    // start-up finishes.
    m_tray->setContextMenu(nullptr);

    // Rows read ahead stand for the store only while nothing was written to
    // it; the choice below is the start-up's first write.
    for (std::unique_ptr<ListPrefetch> *prefetch : {&m_sourcePrefetch, &m_objectPrefetch}) {
        // A prefetch whose store has changed since it read is dropped, so that side gets null
        // below.
        if (*prefetch && !(*prefetch)->storeUnchanged())
            prefetch->reset();
    }
    InterfaceChoice choice(m_workspace.db(), m_prompt);
    InterfaceType chosen = InterfaceType::WebPages;
    // If the choice is declined, no prefetched rows are used, startupCancelled is emitted and the
    // window closes, which quits the program.
    if (!m_chooser->choose(choice, &chosen)) {
        m_sourcePrefetch.reset();
        m_objectPrefetch.reset();
        emit startupCancelled();
        close();
        return;
    }
    // The chosen interface goes into the shared state, the shipping controller and, when logins
    // are possible, the login controller.
    m_state.interfaceType = chosen;
    m_shipping->setInterface(chosen);
    if (m_login)
        m_login->setInterface(chosen);

    GetUserList();
    try {
        // A stored 0 hides the bought side together with its toolbar before the lists load.
        if (GetIntParameter(m_workspace.db(), ParameterKey::BoughtSideShown, 1) == 0) {
            m_boughtShown = false;
            m_sourcePanel->toolbar()->setVisible(false);
            applyPanelOrder();
        }
    } catch (const StoreError &error) {
        m_prompt.message(error.message(), Prompt::Icon::Error, AppInfo::title());
    }
    // API mode adjusts the sold side before its first refresh.
    if (m_state.interfaceType == InterfaceType::TopApi)
        adaptToApiMode();
    // Each shown side refreshes with its prefetch, or with null when none survived.
    if (m_boughtShown)
        m_source->refreshWith(m_sourcePrefetch.get());
    m_object->refreshWith(m_objectPrefetch.get());
    // Prefetches serve once; they are released as soon as they have been handed over.
    m_sourcePrefetch.reset();
    m_objectPrefetch.reset();
    m_tray->setContextMenu(m_trayMenu);
    emit startupFinished();
}

void MainWindow::adaptToApiMode()
{
    // In API mode the sold side gets no web login or web download buttons, keeps send enabled and
    // shows the trades download button.
    setToolbarItemVisible(m_objectPanel->loginButton(), false);
    setToolbarItemVisible(m_objectPanel->downloadButton(), false);
    m_objectPanel->setSendEnabled(true);
    m_objectPanel->tabs()->setTabText(0, QStringLiteral("淘宝API发货模式:已卖出的宝贝"));
    setToolbarItemVisible(m_objectPanel->downTradesButton(), true);
}

void MainWindow::GetUserList()
{
    try {
        const AccountChoices choices = ::GetUserList(m_workspace.db());
        // Each side receives its names, the index to select and the matching passwords.
        m_source->setAccounts(choices.buyerNames, choices.buyerIndex, choices.buyerPasswords);
        m_object->setAccounts(choices.sellerNames, choices.sellerIndex, choices.sellerPasswords);
    } catch (const StoreError &error) {
        m_prompt.message(error.message(), Prompt::Icon::Error, AppInfo::title());
    }
    // Runs even after a store error, so TLOGIN reflects whichever accounts the controllers now
    // hold.
    GetLoginUserID_M();
}

void MainWindow::GetLoginUserID_M()
{
    LoginState &login = m_state.TLOGIN;
    login.SourceName = m_source->chosenAccount();
    login.SourceShop = shopNameOf(login.SourceName);
    login.ObjectName = m_object->chosenAccount();
    login.ObjectShop = shopNameOf(login.ObjectName);
}

QWidget *MainWindow::frontBrowser() const
{
    // The last page in the order is the one in front. When that is the bought side the result is
    // null, since the bought side is no browser.
    QWidget *front = m_panelOrder.isEmpty() ? nullptr : m_panelOrder.constLast();
    return front == m_sourcePanel ? nullptr : front;
}

void MainWindow::bringToFront(QWidget *panel)
{
    // removeOne followed by append keeps each panel in the order exactly once. For example,
    // [Source, Get, Send, Bought] with bringToFront(Send) becomes [Source, Get, Bought, Send].
    m_panelOrder.removeOne(panel);
    m_panelOrder.append(panel);
    applyPanelOrder();
}

void MainWindow::sendToBack(QWidget *panel)
{
    m_panelOrder.removeOne(panel);
    // The same move, with the panel going to the back instead.
    m_panelOrder.prepend(panel);
    applyPanelOrder();
}

void MainWindow::applyPanelOrder()
{
    QWidget *front = m_panelOrder.constLast();
    m_sourceArea->setCurrentWidget(front);
    // The bought side may be hidden; then the area shows only browsers.
    m_sourcePanel->setVisible(m_boughtShown && front == m_sourcePanel);
    // When the bought side is hidden and in front, the whole area hides, and the splitter gives
    // its space to the sold side.
    m_sourceArea->setVisible(m_boughtShown || front != m_sourcePanel);
}

void MainWindow::showBrowsers()
{
    // Hides the toolbar and filter bar, then raises the source browser and then the send browser,
    // so the send browser ends up in front.
    m_sourcePanel->toolbar()->setVisible(false);
    m_sourcePanel->filterBar()->setVisible(false);
    bringToFront(m_browserSource);
    bringToFront(m_browserSend);
}

void MainWindow::hideBrowsers()
{
    // Lowering send first and source second puts the bought side back in front. For example, [Get,
    // Bought, Source, Send] becomes [Source, Send, Get, Bought].
    sendToBack(m_browserSend);
    sendToBack(m_browserSource);
    m_sourcePanel->filterBar()->setVisible(true);
    m_sourcePanel->toolbar()->setVisible(true);
}

void MainWindow::toggleBrowserView()
{
    // The action's check mark has already flipped.
    if (m_menu->browserViewAction()->isChecked())
        showBrowsers();
    else
        hideBrowsers();
}

void MainWindow::toggleDebugMode()
{
    // Whether the debug box is hidden decides the toggle, and every debug part follows it.
    const bool visible = m_debug->isHidden();
    m_debug->setVisible(visible);
    m_debugPanel->setVisible(visible);
    m_log->setVisible(visible);
    m_objectPanel->debugDetailBox()->setVisible(visible);
    m_menu->importBaseDataAction()->setVisible(visible);
    // Debug mode also brings the browsers forward, and leaving it sends them back.
    if (visible) {
        // The log filled while hidden; it opens on its newest line once it
        // is laid out at its shown size.
        QTimer::singleShot(0, m_debug, [debug = m_debug] {
            debug->verticalScrollBar()->setValue(debug->verticalScrollBar()->maximum());
        });
        showBrowsers();
    } else {
        hideBrowsers();
    }
}

void MainWindow::toggleBoughtPanel()
{
    // The panel is flipped and applied first, then stored as "1" or "0"; a store error leaves it
    // toggled but unsaved.
    m_boughtShown = !m_boughtShown;
    m_sourcePanel->toolbar()->setVisible(m_boughtShown);
    applyPanelOrder();
    try {
        SetParameter(m_workspace.db(), ParameterKey::BoughtSideShown,
                     m_boughtShown ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const StoreError &error) {
        m_prompt.message(error.message(), Prompt::Icon::Error, AppInfo::title());
    }
}

void MainWindow::openSettings()
{
    // The click is ignored while an operation runs.
    if (!isOperationRunning(*m_context))
        m_config->exec();
}

void MainWindow::showAccounts()
{
    if (isOperationRunning(*m_context))
        return;
    // Created on first use: its list and dialog depend on the interface the
    // user chose at start, which does not change during a run.
    if (!m_accounts)
        m_accounts =
            new AccountAdminWindow(m_workspace.db(), m_prompt, m_shell, m_workspace.settings(),
                                   int(m_state.interfaceType), this);
    // After the dialog closes, the accounts are reloaded and both lists refresh, whatever the user
    // did in it.
    m_accounts->exec();
    GetUserList();
    m_source->RefreshData();
    m_object->RefreshData();
}

void MainWindow::showLogistics()
{
    if (isOperationRunning(*m_context))
        return;
    // Created once and kept; the dialog reloads its table each time it is shown.
    if (!m_logistics)
        m_logistics = new LogisticsWindow(*m_context, this);
    m_logistics->exec();
}

void MainWindow::importLogistics()
{
    if (isOperationRunning(*m_context))
        return;
    // The import shows its own prompts; no list is refreshed here.
    LogisticsImport(*m_context).importBaseData();
}

void MainWindow::startCalculator()
{
    const QString command = m_workspace.settings().tools.calculator;
    // A start failure shows a warning naming the command.
    if (!m_shell.startProgram(command))
        m_prompt.message(QStringLiteral("无法启动计算器: %1").arg(command), Prompt::Icon::Warning);
}

void MainWindow::registerProvider()
{
    // The check reports its findings through the prompt.
    CheckStoreLibrary(m_prompt, Database::libraryCipherVersion());
}

void MainWindow::removeMobilePrefix()
{
    if (isOperationRunning(*m_context))
        return;
    if (!m_prompt.ask(QStringLiteral("是否去除所有手机号86-前缀?")))
        return;
    try {
        // On error the failing statement goes to the debug log, and the lists stay as they were.
        ListOperations::removeMobilePrefix86(m_workspace.db());
    } catch (const StoreError &error) {
        m_log->append(QStringLiteral("ERR:") + error.statement());
        m_prompt.message(error.message(), Prompt::Icon::Error, AppInfo::title());
        return;
    }
    m_prompt.message(QStringLiteral("完成去除，请确认"), Prompt::Icon::Information);
    m_source->RefreshData();
    m_object->RefreshData();
}

void MainWindow::openHelpAddress(const QString &address, const QString &key)
{
    // A blank or whitespace-only address opens nothing and names the ini key to fill in instead.
    if (address.trimmed().isEmpty()) {
        m_prompt.message(
            QStringLiteral("尚未设置此链接的地址，请在 parcelon.ini 的 [help] 中填写 %1.").arg(key),
            Prompt::Icon::Information);
        return;
    }
    // fromUserInput also accepts an address without a scheme.
    openAddress(m_shell, m_prompt, QUrl::fromUserInput(address));
}

void MainWindow::showAbout()
{
    m_prompt.message(
        AppInfo::title() + QStringLiteral(" V") + m_appVersion +
            QStringLiteral("\n\n淘宝代发货订单管理: 下载、关联、批量发货。\n数据文件夹: ") +
            QDir::toNativeSeparators(m_workspace.folder().path()),
        Prompt::Icon::Information, QStringLiteral("关于 ") + AppInfo::title());
}

void MainWindow::restoreFromTray()
{
    show();
    // Clears only the minimised flag, so a maximised window stays maximised, and marks the window
    // active.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimising hides the window to the tray only while the tray icon shows; the hide is deferred
    // until the state change has finished.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_tray->isVisible())
        QTimer::singleShot(0, this, &QWidget::hide);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Puts back the floating-point environment saved in the constructor.
    std::fesetenv(&m_savedFloatingPoint);
    // Hidden here so the icon doesn't outlive the window.
    m_tray->hide();
    event->accept();
    // Closing this window ends the program by every route. Qt ends the event
    // loop by itself only when a visible last window closes; a window hidden
    // in the tray would leave the program running without window or icon,
    // still holding the store.
    QCoreApplication::quit();
}
