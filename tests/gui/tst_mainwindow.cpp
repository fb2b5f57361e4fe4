// Drives the main window through its real controls: the start-up choice,
// the two lists with their filters and association, the list commands and
// the view toggles. Message boxes are answered through the prompt seam.

#include "applicationsetup.h"
#include "browserpanel.h"
#include "crypto/passwordcipher.h"
#include "fakebrowser.h"
#include "faketoptransport.h"
#include "fixedclock.h"
#include "interfacedialog.h"
#include "logincontroller.h"
#include "loginpanel.h"
#include "logistics/defaultcompanies.h"
#include "mainmenu.h"
#include "mainwindow.h"
#include "messageboxprompt.h"
#include "ordercelldelegate.h"
#include "orderlistcontroller.h"
#include "orders/orderlistmodel.h"
#include "orders/rowrules.h"
#include "progresspanel.h"
#include "recordingprompt.h"
#include "recordingshell.h"
#include "session/debuglog.h"
#include "session/interfacechoice.h"
#include "session/workspace.h"
#include "shipping/batchshipping.h"
#include "shippingcontroller.h"
#include "store/parameters.h"
#include "taobao/weblogin.h"
#include "testfolder.h"
#include "text/csvfile.h"
#include "top/tradesdownload.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// The day the window's clock stands on.
const QDate Today(2024, 5, 20);

// Formats the fixed clock's date moved back by `daysBack` days as yyyy-MM-dd, the form the seeded
// dealtime strings use. For example, today(1) is the day before Today and today(7) is a week
// before it. The argument is negated, so a positive count goes into the past.
QString today(int daysBack = 0)
{
    return Today.addDays(-daysBack).toString(QStringLiteral("yyyy-MM-dd"));
}

// Answers the start-up choice of interface as the test says: the index of
// the chosen item, or the exit button when it is negative.
class ScriptedChooser : public InterfaceChooser
{
public:
    // Returns false without writing `*chosen` when `choice` is negative; the window takes that as
    // the exit button and emits startupCancelled. Otherwise the index is cast to InterfaceType and
    // `confirm` decides the result. The tests expect index 1 to leave nType 1 in _users and index
    // 0 to load the web-page layout.
    bool choose(InterfaceChoice &interfaceChoice, InterfaceType *chosen) override
    {
        if (choice < 0)
            return false;
        *chosen = InterfaceType(choice);
        return interfaceChoice.confirm(*chosen);
    }

    // Read by choose() when the window's start-up timer slot runs; Harness::start sets it just
    // before calling that slot. The tests use 0 for web pages, 1 for the TOP API and -1 for exit.
    int choice = 0;
};

// One window on a store of its own, with recorders for the desktop.
struct Harness
{
    // Each harness gets a folder of its own, so the settings file and the store are not shared
    // between test functions.
    TestFolder folder;
    // Opened in the constructor. The tests read and seed its database directly, bypassing the
    // window, to set up rows or check what a command stored.
    Workspace workspace;
    // Handed to the window through WindowSeams. It records every message, dialog title and
    // proposed file name, and returns the answers and file names queued with setNextAnswer and
    // setNextFileName.
    RecordingPrompt prompt;
    // Records each URL the window asks to open. With opensUrls false it reports failure, which
    // makes the window show the address instead.
    RecordingShell shell;
    RecordingClipboard clipboard;
    // Fixed at 08:07:09 on Today, so the window's date pickers and date-based queries are computed
    // from the same day the seeded rows use.
    FixedClock clock{QDateTime(Today, QTime(8, 7, 9))};
    ScriptedChooser chooser;
    // Stays null unless openApiWindow assigns it before open(). create() passes it to the window
    // as it is, so it must be set before the window is built.
    TopTransport *transport = nullptr;
    FakeBrowser loginBrowser;
    // Answers the order-list pages in webDownloadFillsTheBoughtList through servePage. The login
    // browser, by contrast, is driven with complete().
    FakeBrowser listBrowser{QStringLiteral("_WebBrowserSource")};
    // Answers the order detail pages that the list pages link to.
    FakeBrowser detailBrowser{QStringLiteral("_WebBrowserGet")};
    // Declared last, so by the language's reverse destruction order the window is destroyed before
    // the recorders, browsers, chooser and workspace it holds references to.
    std::unique_ptr<MainWindow> window;

    // `moreSettings`: further sections of parcelon.ini.
    explicit Harness(const QByteArray &moreSettings = QByteArray())
    {
        // The TOP requests are signed with an application secret of its own.
        folder.write(QStringLiteral("parcelon.ini"),
                     "[top]\nsecret_a=0123456789abcdef0123456789abcdef\npage_interval_ms=0\n"
                     "[web]\ndetail_pause_ms=0\ndetail_interval_ms=0\n" +
                         moreSettings);
        // Opening the store gets a prompt of its own, so nothing it shows lands in `prompt`;
        // several tests require `prompt.shown` to be empty or count its entries from zero.
        RecordingPrompt startPrompt;
        // A store that fails to open aborts the whole test run through qFatal, not just one test
        // function.
        if (!workspace.start(folder.path(), QString(), startPrompt))
            qFatal("store did not open");
        // One buyer (ntype 0), one seller sub-account (ntype 1) and an account of ntype 5. The
        // tests expect the buyer picker to show the name trimmed and to hold one entry, so the
        // ntype 5 row is not offered. The shop part before the colon of "shop:seller" becomes the
        // sold side's shop.
        Database &db = workspace.db();
        db.exec(QStringLiteral("insert into _Account(ntype, UserName, Password) values"
                               "(0, ' buyer1 ', 'x'), (1, 'shop:seller', 'y'), (5, 'other', 'z')"));
        // Bought orders of buyer1, two of them serving sold orders.
        const QString bought = QStringLiteral(
            "insert into TB_Order_Source(doctype, nick, trade_status, bizOrderId, bizOrderId_fk,"
            " dealtime, real_price, post_fee, logistics_type, logistics_company, logistics_id,"
            " addr, receiver_name, receiver_mobile, receiver_phone) values");
        // B1 and B2 are dated yesterday and point at S1 and S2 through bizOrderId_fk. B1 carries a
        // courier company and the waybill ZT001. B2 is virtual goods with no waybill. These are
        // the two cases an association makes ready to ship.
        db.exec(
            bought +
            QStringLiteral("(2,'buyer1',1,'B1','S1','%1 10:00:00',20.5,5,'快递','中通快递','ZT001',"
                           "'杭州市文三路1号','张三','13800000001',''),"
                           "(2,'buyer1',1,'B2','S2','%1 11:00:00',9.6,0,'虚拟物品','','',"
                           "'杭州市文三路2号','李四','13800000002','')")
                .arg(today(1)));
        // Three sold orders of the shop, dated today at 09:00, 08:00 and 07:00, so a list sorted
        // by time shows S1, S2, S3. S1 carries a tag colour and memo; S2's colour is a single
        // space; S3 has no bought order. The amounts 30, 10.4 and 12 are what the sort tests
        // compare.
        const QString sold = QStringLiteral(
            "insert into TB_Order_Object(doctype, seller_nick, trade_status, bizOrderId,"
            " bizOrderId_fk, dealtime, real_price, post_fee, addr, receiver_name, receiver_mobile,"
            " receiver_phone, tag_color, tag_memo) values");
        db.exec(sold + QStringLiteral(
                           "(2,'shop',2,'S1','','%1 09:00:00',30,5,'杭州市文三路1号','张三',"
                           "'13800000001','','红色','先发'),"
                           "(2,'shop',2,'S2','','%1 08:00:00',10.4,0,'杭州市文三路2号','李四',"
                           "'13800000002','',' ',''),"
                           "(2,'shop',2,'S3','','%1 07:00:00',12,0,'上海市','王五','13900000003',"
                           "'','','')")
                           .arg(today(0)));
    }

    // Builds the window without showing it.
    void create()
    {
        // Builds the window on the harness's seams without showing it; the fourth browser slot is
        // left null. Replacing `window` destroys the previous window first, which
        // lookSurvivesARestart relies on after reset().
        window = std::make_unique<MainWindow>(
            workspace,
            WindowSeams{prompt, shell, clipboard, &clock, &chooser, transport,
                        BrowserSet{&loginBrowser, &listBrowser, &detailBrowser, nullptr}});
    }

    // Creates and shows the window. The interface choice has not run yet, so only the state that
    // exists before start() can be checked at this point.
    void open()
    {
        create();
        window->show();
    }

    // Runs the start-up choice at once, answered with `choice` (the exit
    // button when choice < 0).
    void start(int choice)
    {
        // Calls the start-up timer's slot directly instead of waiting for the timer. The chooser
        // answer must be set first, because the slot asks the chooser right away.
        chooser.choice = choice;
        window->TimerLoginTimer();
        // The toolbars lay out what the choice showed and hid.
        QCoreApplication::processEvents();
    }

    // Searches all descendants by object name and returns the first match. A missing name aborts
    // the run through qFatal, so a renamed control shows up at once instead of as a null
    // dereference.
    template <typename T> T *find(const char *name) const
    {
        T *child = window->findChild<T *>(QString::fromLatin1(name));
        if (!child)
            qFatal("no child named %s", name);
        return child;
    }

    // The window's object() side is the sold list and its source() side is the bought list.
    OrderListModel *sold() const { return window->object()->model(); }
    OrderListModel *bought() const { return window->source()->model(); }
    // The tests use this model's column numbers: 1 is status, 5 is amount, 8 is shipping method,
    // 10 is waybill and 13 is mobile.
    QString soldCell(int row, int column) const { return sold()->row(row).cellText(column); }
    // Matches the caption exactly, including mnemonics and trailing padding. The same command can
    // carry different padding in different menus, as deleteSelectedAndAll shows.
    QAction *action(const char *menu, const QString &caption) const
    {
        for (QAction *a : find<QMenu>(menu)->actions()) {
            if (a->text() == caption)
                return a;
        }
        qFatal("no menu item %s", qPrintable(caption));
        return nullptr;
    }
    // Clears the old selection, then selects whole rows through each row's column-0 index. An
    // empty list leaves nothing selected, which is how markVirtualGoodsFromBothMenus tests the
    // command with no selection.
    void selectRows(const char *list, const QList<int> &rows) const
    {
        auto *view = find<QTreeView>(list);
        view->clearSelection();
        for (int r : rows)
            view->selectionModel()->select(view->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

// QTest runs the private slots in declaration order, each on a fresh Harness. Every slot ending in
// _data supplies the rows for the slot of the same name without it.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void creationSetsCaptionVersionAndDates();
    void cancellingTheInterfaceEndsWithoutLoading();
    void webModeLoadsBothLists();
    void apiModeAdaptsTheSoldSide();
    void hiddenBoughtPanelIsNotLoaded();
    void associationModes_data();
    void associationModes();
    void deleteSelectedAndAll();
    void copyAndOpenOrderPage();
    void helpEntries_data();
    void helpEntries();
    void sortDirectionAlternatesAcrossLists();
    void debugModeToggles();
    void boughtPanelToggleIsRemembered();
    void mobilePrefixTool();
    void importExportMenuItems_data();
    void importExportMenuItems();
    void boughtImportRefreshesBothLists();
    void soldImportFailureKeepsEarlierRowsOnlyWhenAppending();
    void exportsAndTemplates();
    void accountWindowReloadsPickersAndLists();
    void logisticsWindowAndBaseDataImport();
    void titleBarsReadAsWritten_data();
    void titleBarsReadAsWritten();
    void exitEndsTheProgram_data();
    void exitEndsTheProgram();
    void apiBatchThroughTheSendButton();
    void sortDuringARequestMarksTheShippedOrder();
    void apiBatchSkipsRowsOfUnknownCompanies();
    void cancelledBatchStaysCancelledWhileItsRequestIsInFlight();
    void ignoreErrorCaptionAndStoredValue();
    void markVirtualGoodsFromBothMenus();
    void tradesDownloadRefreshesTheSoldList();
    void webLoginSwitchesSides_data();
    void webLoginSwitchesSides();
    void greyedCommandsSayWhy_data();
    void greyedCommandsSayWhy();
    void webLoginLogOutQuestion();
    void webLoginHandsThePanelToTheUser();
    void webLoginWithoutAnAccount();
    void webDownloadFillsTheBoughtList();
    void lookSurvivesARestart();
    void tickedRowsAreCounted();
    void longNumbersFitTheirColumns();
    void browserViewsExistBeforeTheFirstShow();
    void selectedRowsStayReadable_data();
    void selectedRowsStayReadable();
};

// The bought range goes back the stored 3 days. The sold range gets a value that is not a number,
// so it falls back to 7. The stored "0" leaves the ignore-errors box unticked. _Join stays hidden
// because the association mode is still 0.
void TestMainWindow::creationSetsCaptionVersionAndDates()
{
    Harness h;
    SetParameter(h.workspace.db(), ParameterKey::BoughtDaysBack, QStringLiteral("3"));
    SetParameter(h.workspace.db(), ParameterKey::SoldDaysBack, QStringLiteral("abc"));
    SetParameter(h.workspace.db(), ParameterKey::IgnoreShippingErrors, QStringLiteral("0"));
    h.open();
    QCOMPARE(h.window->windowTitle(), QStringLiteral("Parcelon V4.2"));
    QCOMPARE(h.find<QLabel>("_VersionStatus")->text(), QStringLiteral("版本:4.2.1.1"));
    QCOMPARE(h.window->trayIcon()->toolTip(), QStringLiteral("Parcelon V4.2.1.1"));
    QCOMPARE(h.find<QDateEdit>("_dealtime_s")->date(), Today.addDays(-3));
    QCOMPARE(h.find<QDateEdit>("_dealtime_e")->date(), Today);
    // A parameter that is not a number falls back to seven days.
    QCOMPARE(h.find<QDateEdit>("_obj_dealtime_s")->date(), Today.addDays(-7));
    QVERIFY(!h.find<QCheckBox>("_IgnoreError")->isChecked());
    QVERIFY(h.find<QCheckBox>("_Join")->isHidden());
    // The tray menu is attached only after the interface choice.
    QVERIFY(!h.window->trayIcon()->contextMenu());
    h.start(0);
    QCOMPARE(h.window->trayIcon()->contextMenu(), h.window->trayMenu());
}

// The exit answer must end start-up before any list is filled and before the interface type is
// stored, so _users keeps nType 0.
void TestMainWindow::cancellingTheInterfaceEndsWithoutLoading()
{
    Harness h;
    h.open();
    QSignalSpy cancelled(h.window.get(), &MainWindow::startupCancelled);
    h.start(-1);
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(!h.window->isVisible());
    QCOMPARE(h.bought()->rowCount(), 0);
    QCOMPARE(h.sold()->rowCount(), 0);
    QCOMPARE(h.workspace.db().scalar(QStringLiteral("select nType from _users")).toInt(), 0);
}

// The seller picker shows the whole sub-account name, while the shop used for queries is the part
// before the colon. The Send button stays disabled in web mode until a seller logs in. Picture 41
// is the one the model gives S1, the row with a tag colour.
void TestMainWindow::webModeLoadsBothLists()
{
    Harness h;
    h.open();
    h.start(0);
    QCOMPARE(h.find<QComboBox>("_Users_SRC")->currentText(), QStringLiteral("buyer1"));
    QCOMPARE(h.find<QComboBox>("_Users_OBJ")->currentText(), QStringLiteral("shop:seller"));
    QCOMPARE(h.find<QComboBox>("_Users_SRC")->count(), 1);
    QCOMPARE(h.window->state().TLOGIN.ObjectShop, QStringLiteral("shop"));
    QCOMPARE(h.bought()->rowCount(), 2);
    QCOMPARE(h.sold()->rowCount(), 3);
    QCOMPARE(h.find<QLabel>("_PanelObject_Total")->text(),
             QStringLiteral("当前显示: 共 3 项  已勾选 0 项"));
    QVERIFY(!h.find<QToolButton>("_Send")->isEnabled());
    QVERIFY(h.find<QToolButton>("_downtrades")->isHidden());
    // The first sold row carries the red flag picture and is not ready
    // without an association.
    QCOMPARE(h.sold()->row(0).imageIndex, 41);
    QCOMPARE(h.sold()->GetItemCount(), 0);
}

// In API mode the sold side loses its web login and page download, Send is enabled at once, and
// the trades download button appears. The tab caption changes, and the choice is stored as nType
// 1.
void TestMainWindow::apiModeAdaptsTheSoldSide()
{
    Harness h;
    h.open();
    h.start(1);
    QVERIFY(h.find<QToolButton>("_LoginObject")->isHidden());
    QVERIFY(h.find<QToolButton>("_GetOrders_Object")->isHidden());
    QVERIFY(h.find<QToolButton>("_Send")->isEnabled());
    QVERIFY(!h.find<QToolButton>("_downtrades")->isHidden());
    auto *tabs = h.find<QWidget>("_PanelObject")->findChild<QTabWidget *>();
    QCOMPARE(tabs->tabText(0), QStringLiteral("淘宝API发货模式:已卖出的宝贝"));
    QCOMPARE(h.workspace.db().scalar(QStringLiteral("select nType from _users")).toInt(), 1);
}

// A stored "0" hides the bought panel and its toolbar and skips loading that list, while the sold
// list still loads its three rows.
void TestMainWindow::hiddenBoughtPanelIsNotLoaded()
{
    Harness h;
    SetParameter(h.workspace.db(), ParameterKey::BoughtSideShown, QStringLiteral("0"));
    h.open();
    h.start(0);
    QVERIFY(h.find<QWidget>("_PanelSource")->isHidden());
    QVERIFY(h.find<QWidget>("_SourceToolbar")->isHidden());
    QCOMPARE(h.bought()->rowCount(), 0);
    QCOMPARE(h.sold()->rowCount(), 3);
}

// mode is the _Uniqid index, joinOnly ticks _Join, rows is the sold row count, checked is the
// number of ready rows, and firstWaybill is column 10 of row 0. With "joined only", S3 has no
// bought order and drops out, leaving 2 rows. Mode 0 associates nothing, so nothing is ready.
void TestMainWindow::associationModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("joinOnly");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("checked");
    QTest::addColumn<QString>("firstWaybill");
    QTest::newRow("none") << 0 << false << 3 << 0 << QString();
    QTest::newRow("address") << 1 << false << 3 << 2 << QStringLiteral("ZT001");
    QTest::newRow("order numbers, joined only") << 2 << true << 2 << 2 << QStringLiteral("ZT001");
    QTest::newRow("receiver and mobile, joined only")
        << 3 << true << 2 << 2 << QStringLiteral("ZT001");
    QTest::newRow("with phone") << 4 << false << 3 << 2 << QStringLiteral("ZT001");
}

// The expected values depend on which bought orders each mode matches to S1 and S2. In every mode
// except 0 both of them become ready, through a waybill and through virtual goods.
void TestMainWindow::associationModes()
{
    QFETCH(int, mode);
    QFETCH(bool, joinOnly);
    QFETCH(int, rows);
    QFETCH(int, checked);
    QFETCH(QString, firstWaybill);
    Harness h;
    h.open();
    h.start(0);
    if (joinOnly)
        h.find<QCheckBox>("_Join")->setChecked(true);
    auto *picker = h.find<QComboBox>("_Uniqid");
    picker->setCurrentIndex(mode);
    // setCurrentIndex does not emit QComboBox::activated, which Qt emits only for a user's choice,
    // so the signal is emitted by hand to run the window's handler.
    emit picker->activated(mode);
    // _Join is shown for every mode except 0, and the chosen index is stored as its decimal
    // string.
    QCOMPARE(h.find<QCheckBox>("_Join")->isHidden(), mode == 0);
    QCOMPARE(GetParameter(h.workspace.db(), ParameterKey::AssociationMode), QString::number(mode));
    QCOMPARE(h.sold()->rowCount(), rows);
    QCOMPARE(h.sold()->GetItemCount(), checked);
    QCOMPARE(h.soldCell(0, 10), firstWaybill);
    if (mode != 0) {
        // The virtual goods supplier row makes S2 ready as well.
        QCOMPARE(h.soldCell(1, 8), QStringLiteral("虚拟物品"));
        QCOMPARE(h.sold()->GetItemIndex(), 0);
    }
}

// The first delete runs with nothing selected: the window warns and keeps all three rows. The same
// command is then reached through the context menu, whose caption carries no padding.
void TestMainWindow::deleteSelectedAndAll()
{
    Harness h;
    h.open();
    h.start(0);
    // Nothing selected: a warning, nothing deleted.
    h.action("_obj_PopupMenuDelete", QStringLiteral("删除选中项(&D)           "))->trigger();
    QCOMPARE(h.prompt.lastText(), QStringLiteral("请选择要删除的项"));
    QCOMPARE(h.sold()->rowCount(), 3);

    h.selectRows("_RzListViewObject", {1});
    h.prompt.setNextAnswer(true);
    h.action("_PopupMenuObject", QStringLiteral("删除选中项(&D)"))->trigger();
    // The confirmation names the selected order. Answering yes removes S2 from both the list and
    // the table.
    QCOMPARE(h.prompt.shown.last().text, QStringLiteral("是否要删除 订单号: S2"));
    QCOMPARE(h.sold()->rowCount(), 2);
    QCOMPARE(
        h.workspace.db().scalar(QStringLiteral("select count(*) from TB_Order_Object")).toInt(), 2);

    // Delete all of the sub-account "shop:seller" removes the rows its list
    // shows, those of the shop; another shop's row stays.
    h.workspace.db().exec(QStringLiteral(
        "insert into TB_Order_Object(seller_nick, bizOrderId) values ('shop2', 'X')"));
    h.prompt.setNextAnswer(true);
    h.action("_obj_PopupMenuDelete", QStringLiteral("删除所有"))->trigger();
    QCOMPARE(h.prompt.lastText(), QStringLiteral("完成删除所有项,请确认."));
    QCOMPARE(h.sold()->rowCount(), 0);
    QCOMPARE(h.find<QLabel>("_PanelObject_Total")->text(),
             QStringLiteral("当前显示: 共 0 项  已勾选 0 项"));
    QCOMPARE(h.workspace.db()
                 .scalar(QStringLiteral("select group_concat(bizOrderId) from TB_Order_Object"))
                 .toString(),
             QStringLiteral("X"));

    // The bought side's delete-all empties TB_Order_Source, which here holds only buyer1's rows.
    h.prompt.setNextAnswer(true);
    h.action("_PopupMenuDelete", QStringLiteral("删除所有"))->trigger();
    QCOMPARE(
        h.workspace.db().scalar(QStringLiteral("select count(*) from TB_Order_Source")).toInt(), 0);
}

// Rows 0 and 2 are S1 and S3. Copy joins the chosen column of the selected rows with CRLF in list
// order.
void TestMainWindow::copyAndOpenOrderPage()
{
    Harness h;
    h.open();
    h.start(0);
    h.selectRows("_RzListViewObject", {0, 2});
    QMenu *copy = h.find<QMenu>("_CopyMenuObject");
    for (QAction *a : copy->actions()) {
        if (a->text() == QStringLiteral("复制 订单号(卖)"))
            a->trigger();
    }
    QCOMPARE(h.clipboard.text, QStringLiteral("S1\r\nS3"));
    // Two rows are selected but only one address opens, the one for S1.
    h.action("_PopupMenuObject", QStringLiteral("打开所选项网页地址-订单号(&T)"))->trigger();
    QCOMPARE(h.shell.urls.size(), 1);
    QCOMPARE(
        h.shell.urls.first().toString(),
        QStringLiteral("http://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=S1"));
    // The bought-order column is empty without an association: nothing opens.
    h.action("_PopupMenuObject", QStringLiteral("打开所选项网页地址-订单号[买](&R)"))->trigger();
    QCOMPARE(h.shell.urls.size(), 1);
    QVERIFY(h.prompt.shown.isEmpty());

    // Without a web browser the user gets the address to copy.
    h.shell.opensUrls = false;
    h.action("_PopupMenuObject", QStringLiteral("打开所选项网页地址-订单号(&T)"))->trigger();
    QCOMPARE(h.prompt.shown.size(), 1);
    QCOMPARE(h.prompt.lastText(), QStringLiteral("无法打开网页地址, 请复制以下地址到浏览器中打开:\n"
                                                 "http://trade.taobao.com/trade/detail/"
                                                 "trade_item_detail.htm?bizOrderId=S1"));
}

// settings are appended to parcelon.ini. openedUrl is what the shell should have recorded, and
// message is the last text shown, where empty means none. The unset message names the missing
// [help] key through %1.
void TestMainWindow::helpEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("browserOpens");
    QTest::addColumn<QString>("openedUrl"); // empty: nothing is opened
    QTest::addColumn<QString>("message");   // empty: no message

    const QString unset =
        QStringLiteral("尚未设置此链接的地址，请在 parcelon.ini 的 [help] 中填写 %1.");
    QTest::newRow("help without address")
        << "N_Help" << QByteArray() << true << QString() << unset.arg(QStringLiteral("help_url"));
    // A value of a single space counts as unset, so the message appears and nothing opens.
    QTest::newRow("website without address")
        << "N_Website" << QByteArray("[help]\nwebsite_url= \n") << true << QString()
        << unset.arg(QStringLiteral("website_url"));
    QTest::newRow("feedback without address") << "N_Feedback" << QByteArray() << true << QString()
                                              << unset.arg(QStringLiteral("feedback_url"));
    QTest::newRow("update without address") << "N_Update" << QByteArray() << true << QString()
                                            << unset.arg(QStringLiteral("update_url"));
    QTest::newRow("website opens")
        << "N_Website" << QByteArray("[help]\nwebsite_url=example.com/parcelon\n") << true
        << QStringLiteral("http://example.com/parcelon") << QString();
    // The shell still records the address when it fails to open it, so openedUrl is filled, and
    // the message repeats that address for copying.
    QTest::newRow("feedback without a browser")
        << "N_Feedback" << QByteArray("[help]\nfeedback_url=http://127.0.0.1:8/feedback?a=1\n")
        << false << QStringLiteral("http://127.0.0.1:8/feedback?a=1")
        << QStringLiteral("无法打开网页地址, 请复制以下地址到浏览器中打开:\n"
                          "http://127.0.0.1:8/feedback?a=1");
}

// Each help entry opens its address, or says why nothing opened.
void TestMainWindow::helpEntries()
{
    // Each row looks up its action by object name after start-up. The URL list must be either
    // empty or exactly the one expected address.
    QFETCH(QString, entry);
    QFETCH(QByteArray, settings);
    QFETCH(bool, browserOpens);
    QFETCH(QString, openedUrl);
    QFETCH(QString, message);
    Harness h(settings);
    h.shell.opensUrls = browserOpens;
    h.open();
    h.start(0);
    auto *action = h.window->findChild<QAction *>(entry);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(h.shell.urls, openedUrl.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(openedUrl)});
    // Comparing with an empty message in the rows that open an address checks that no message was
    // shown.
    QCOMPARE(h.prompt.lastText(), message);
}

// Sort direction is one sequence shared by both lists: clicks alternate descending and ascending,
// whichever header was clicked. The click point, 5 pixels into a section at y 5, lands inside that
// section.
void TestMainWindow::sortDirectionAlternatesAcrossLists()
{
    Harness h;
    h.open();
    h.start(0);
    auto *soldHeader = h.find<QTreeView>("_RzListViewObject")->header();
    auto *boughtHeader = h.find<QTreeView>("_RzListViewSource")->header();
    // First sort after start: descending by amount (30, 12, 10.40).
    QTest::mouseClick(soldHeader->viewport(), Qt::LeftButton, {},
                      QPoint(soldHeader->sectionViewportPosition(5) + 5, 5));
    // Descending by amount gives 30.00, then 12.00, then 10.40. The amounts are formatted with two
    // decimals.
    QCOMPARE(h.soldCell(0, 5), QStringLiteral("30.00"));
    QCOMPARE(h.soldCell(2, 5), QStringLiteral("10.40"));
    // The header shows the sort as it was done, not as its own click flipped it.
    QCOMPARE(soldHeader->sortIndicatorSection(), 5);
    QCOMPARE(soldHeader->sortIndicatorOrder(), Qt::DescendingOrder);
    // The bought header has not been sorted yet, so it shows no indicator (-1).
    QCOMPARE(boughtHeader->sortIndicatorSection(), -1);
    // The next click, on the other list, sorts ascending.
    QTest::mouseClick(boughtHeader->viewport(), Qt::LeftButton, {},
                      QPoint(boughtHeader->sectionViewportPosition(3) + 5, 5));
    // Ascending on column 3 (order numbers) puts B1 first.
    QCOMPARE(h.bought()->row(0).cellText(3), QStringLiteral("B1"));
    QCOMPARE(boughtHeader->sortIndicatorSection(), 3);
    QCOMPARE(boughtHeader->sortIndicatorOrder(), Qt::AscendingOrder);
    // A refresh keeps the list in the order its header shows.
    QTest::mouseClick(h.find<QToolButton>("_RefeshObject"), Qt::LeftButton);
    QCOMPARE(h.soldCell(0, 5), QStringLiteral("30.00"));
    QCOMPARE(h.soldCell(2, 5), QStringLiteral("10.40"));
    // The third sort is descending again, the fourth ascending.
    QTest::mouseClick(soldHeader->viewport(), Qt::LeftButton, {},
                      QPoint(soldHeader->sectionViewportPosition(5) + 5, 5));
    QCOMPARE(h.soldCell(0, 5), QStringLiteral("30.00"));
    QTest::mouseClick(soldHeader->viewport(), Qt::LeftButton, {},
                      QPoint(soldHeader->sectionViewportPosition(5) + 5, 5));
    QCOMPARE(h.soldCell(0, 5), QStringLiteral("10.40"));
}

void TestMainWindow::debugModeToggles()
{
    Harness h;
    h.open();
    h.start(0);
    auto *memo = h.find<QPlainTextEdit>("_Debug");
    // The 300 lines are logged while the memo is hidden. When it opens, it must already be
    // scrolled to the bottom, with the scroll bar's value equal to its maximum.
    QVERIFY(memo->isHidden());
    // Lines logged while the memo is hidden: it opens on the newest.
    for (int i = 0; i < 300; ++i)
        h.window->debugLog().append(QStringLiteral("line %1").arg(i));
    // Key clicks reach the window's shortcuts only while it is the active window, so the test
    // waits for activation first.
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    QTest::keyClick(h.window.get(), Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(h.window.get(), Qt::Key_I, Qt::AltModifier);
    QVERIFY(!h.window->debugLog().isVisible());
    QTest::keyClick(h.window.get(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(!h.find<QWidget>("_PanelDebug")->isHidden());
    QVERIFY(!h.find<QCheckBox>("_DebugDetail")->isHidden());
    QVERIFY(h.window->mainMenu()->importBaseDataAction()->isVisible());
    QCOMPARE(h.window->frontBrowser(), h.find<QWidget>("_PanelWebBrowserSend"));
    QCoreApplication::processEvents();
    QVERIFY(memo->verticalScrollBar()->maximum() > 0);
    QCOMPARE(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
    // The memo's first line is expected to be "_Debug".
    QCOMPARE(memo->toPlainText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("_Debug"));
    // In debug mode the refresh statement goes to the log.
    QTest::mouseClick(h.find<QToolButton>("_RefeshObject"), Qt::LeftButton);
    QVERIFY(memo->toPlainText().contains(QStringLiteral("from TB_Order_Object a")));
    // Leaving debug mode hides the panel and the import item again and takes the browser out of
    // front. The bought toolbar is still shown, since the bought side was never hidden.
    QTest::keyClick(h.window.get(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(h.find<QWidget>("_PanelDebug")->isHidden());
    QVERIFY(!h.window->mainMenu()->importBaseDataAction()->isVisible());
    QCOMPARE(h.window->frontBrowser(), nullptr);
    QVERIFY(!h.find<QWidget>("_SourceToolbar")->isHidden());
}

// The toolbar button and the menu action toggle the same panel. Each toggle stores "0" or "1",
// which the next start reads, as hiddenBoughtPanelIsNotLoaded shows.
void TestMainWindow::boughtPanelToggleIsRemembered()
{
    Harness h;
    h.open();
    h.start(0);
    QTest::mouseClick(h.find<QToolButton>("RzToolButton6"), Qt::LeftButton);
    QVERIFY(h.find<QWidget>("_PanelSource")->isHidden());
    QCOMPARE(GetParameter(h.workspace.db(), ParameterKey::BoughtSideShown), QStringLiteral("0"));
    h.window->mainMenu()->toggleBoughtPanelAction()->trigger();
    QVERIFY(!h.find<QWidget>("_PanelSource")->isHidden());
    QCOMPARE(GetParameter(h.workspace.db(), ParameterKey::BoughtSideShown), QStringLiteral("1"));
}

// S3, shown in row 2, gets a mobile number with an "86-" prefix. Answering no leaves it as it is.
// Answering yes strips the prefix, so "86-13900000003" becomes "13900000003" and a confirmation is
// shown.
void TestMainWindow::mobilePrefixTool()
{
    Harness h;
    h.workspace.db().exec(QStringLiteral(
        "update TB_Order_Object set receiver_mobile='86-13900000003' where bizOrderId='S3'"));
    h.open();
    h.start(0);
    h.prompt.setNextAnswer(false);
    h.window->mainMenu()->removeMobilePrefixAction()->trigger();
    QCOMPARE(h.soldCell(2, 13), QStringLiteral("86-13900000003"));
    h.prompt.setNextAnswer(true);
    h.window->mainMenu()->removeMobilePrefixAction()->trigger();
    QCOMPARE(h.prompt.lastText(), QStringLiteral("完成去除，请确认"));
    QCOMPARE(h.soldCell(2, 13), QStringLiteral("13900000003"));
}

// One row per import or export action: its object name, the menu that must contain it, its caption
// and its data tag (-1 skips the tag check). The toolbar drop-downs carry the import caption
// padded with 11 spaces; the other menus carry it plain.
void TestMainWindow::importExportMenuItems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("tag");
    const QString import = QStringLiteral("导入(&I)...");
    const QString importPadded = import + QString(11, QLatin1Char(' '));
    const QString append = QStringLiteral("导入(追加)...");
    const QString templ = QStringLiteral("下载导入文件样式模版...");
    const QString exportItem = QStringLiteral("导出(&O)...");
    const struct
    {
        const char *name;
        const char *menu;
        QString caption;
        int tag; // -1: no tag
    } items[] = {
        {"N33", "_PopupMenuImport", importPadded, 0},
        {"N34", "_PopupMenuImport", append, 1},
        {"N43", "_PopupMenuImport", templ, -1},
        {"N3", "_ImportExportMenuSource", import, 0},
        {"N44", "_ImportExportMenuSource", append, 1},
        {"N45", "_ImportExportMenuSource", templ, -1},
        {"O1", "_ImportExportMenuSource", exportItem, -1},
        {"MenuItem6", "_Obj_PopupMenuImport", importPadded, 0},
        {"MenuItem9", "_Obj_PopupMenuImport", append, 1},
        {"MenuItem11", "_Obj_PopupMenuImport", templ, -1},
        {"MenuItem53", "_ImportExportMenuObject", import, 0},
        {"MenuItem54", "_ImportExportMenuObject", append, 1},
        {"MenuItem55", "_ImportExportMenuObject", templ, -1},
        {"MenuItem57", "_ImportExportMenuObject", exportItem, -1},
    };
    // Each row is named after the action's object name, so a failure names the action.
    for (const auto &item : items)
        QTest::newRow(item.name) << QString::fromLatin1(item.name) << QString::fromLatin1(item.menu)
                                 << item.caption << item.tag;
}

// Every item sits in its menu with its caption and, for the imports, its tag
// (0 replace, 1 append); the toolbar's drop-downs and the context menus'
// submenu "导入/导出" are the ones the user reaches.
void TestMainWindow::importExportMenuItems()
{
    // This runs before the interface choice: the items and their menus already exist then, and the
    // four import and export toolbar buttons are already enabled.
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(int, tag);
    Harness h;
    h.open();
    auto *item = h.window->findChild<QAction *>(name);
    QVERIFY(item);
    QCOMPARE(item->text(), caption);
    if (tag >= 0)
        QCOMPARE(item->data().toInt(), tag);
    auto *owner = h.window->findChild<QMenu *>(menu);
    QVERIFY(owner);
    QVERIFY(owner->actions().contains(item));
    // The bought and sold import buttons open the two padded drop-down menus.
    QCOMPARE(h.find<QToolButton>("_Import")->menu(), h.find<QMenu>("_PopupMenuImport"));
    QCOMPARE(h.find<QToolButton>("_ObjImport")->menu(), h.find<QMenu>("_Obj_PopupMenuImport"));
    // Each context menu must hold a submenu with the import/export caption. Any action that has a
    // menu and that caption passes.
    for (const char *context : {"_PopupMenuSource", "_PopupMenuObject"}) {
        bool found = false;
        for (QAction *a : h.find<QMenu>(context)->actions())
            found = found || (a->menu() && a->text() == QStringLiteral("导入/导出"));
        QVERIFY(found);
    }
    for (const char *button : {"_Import", "_export", "_ObjImport", "RzToolButton5"})
        QVERIFY(h.find<QToolButton>(button)->isEnabled());
}

// A bought import replaces buyer1's rows, shows its count and refreshes the
// sold list too, which sees the sold row added behind its back.
void TestMainWindow::boughtImportRefreshesBothLists()
{
    // S4 is written straight into the table after the sold list has loaded. It appears only if the
    // bought import also reloads the sold list, which makes the sold count go from 3 to 4.
    Harness h;
    h.open();
    h.start(0);
    h.folder.write(QStringLiteral("bought.csv"),
                   CsvFile::encodeLines({QStringLiteral("订单号(买),订单号(卖),发货方式,物流公司,"
                                                        "运单号码,收货地址,收货人,手机,电话"),
                                         QStringLiteral("B9,S3,快递,顺丰,SF9,上海市,王五,"
                                                        "13900000003,")}));
    h.workspace.db().exec(
        QStringLiteral(
            "insert into TB_Order_Object(seller_nick, trade_status, bizOrderId, dealtime)"
            " values ('shop', 2, 'S4', '%1 12:00:00')")
            .arg(today(0)));
    // N33 replaces buyer1's rows, so B1 and B2 give way to the single imported B9, and the total
    // label follows. N44 then appends the same line, giving 2 rows.
    h.prompt.setNextFileName(h.folder.file(QStringLiteral("bought.csv")));
    h.find<QAction>("N33")->trigger();
    QCOMPARE(h.prompt.lastText(), QStringLiteral("完成导入数据,请确认. 共 1 项,请确认"));
    QVERIFY(!h.window->progressPanel()->isVisible());
    QCOMPARE(h.bought()->rowCount(), 1);
    QCOMPARE(h.bought()->row(0).cellText(3), QStringLiteral("B9"));
    QCOMPARE(h.find<QLabel>("_PanelSource_Total")->text(),
             QStringLiteral("当前显示: 共 1 项  已勾选 0 项"));
    QCOMPARE(h.sold()->rowCount(), 4);

    // The same file appended through the context menu adds to buyer1's rows.
    h.prompt.setNextFileName(h.folder.file(QStringLiteral("bought.csv")));
    h.find<QAction>("N44")->trigger();
    QCOMPARE(h.bought()->rowCount(), 2);
}

// A sold import that stops at a wrong line: replacing changes nothing and
// says 0 were imported; appending keeps the rows before it and says how
// many. Both log the statement and refresh the sold list (which sees the row
// added behind its back).
void TestMainWindow::soldImportFailureKeepsEarlierRowsOnlyWhenAppending()
{
    // The file has a header, one valid line (S8) and a line with three fields. S4 is again
    // inserted behind the list's back, so each refresh shows it.
    Harness h;
    h.open();
    h.start(0);
    h.folder.write(QStringLiteral("sold.csv"),
                   CsvFile::encodeLines({QStringLiteral("header"),
                                         QStringLiteral("S8,,,,,杭州,赵六,137,,ID8,红色,备注"),
                                         QStringLiteral("S9,too,few")}));
    h.workspace.db().exec(
        QStringLiteral(
            "insert into TB_Order_Object(seller_nick, trade_status, bizOrderId, dealtime)"
            " values ('shop', 2, 'S4', '%1 12:00:00')")
            .arg(today(0)));
    // Each step gives the action, the count the failure message must report and the sold rows
    // afterwards. Replacing runs first and keeps S1 to S4 (4 rows); appending then keeps S8,
    // giving 5.
    const std::tuple<const char *, int, int> steps[] = {
        {"MenuItem53", 0, 4}, // replace: the shop keeps S1 to S4
        {"MenuItem54", 1, 5}, // append: S8 joins them
    };
    // The message must start with the failure text and the imported count; the error detail after
    // "ERROR:" is not compared. The log's last line must be the failed insert statement.
    for (const auto &[item, imported, rows] : steps) {
        h.prompt.setNextFileName(h.folder.file(QStringLiteral("sold.csv")));
        h.find<QAction>(item)->trigger();
        QVERIFY2(
            h.prompt.lastText().startsWith(
                QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 %1 项已被导入.ERROR:")
                    .arg(imported)),
            qPrintable(h.prompt.lastText()));
        QCOMPARE(h.prompt.shown.last().icon, Prompt::Icon::Warning);
        QVERIFY(h.window->debugLog().lines().last().startsWith(
            QStringLiteral("ERR:Insert Into TB_Order_Object(")));
        QCOMPARE(h.sold()->rowCount(), rows);
        QVERIFY(!h.window->progressPanel()->isVisible());
    }
    // The imported row belongs to the shop of the account "shop:seller",
    // whose rows the list shows.
    QCOMPARE(h.workspace.db()
                 .scalar(QStringLiteral("select seller_nick from TB_Order_Object"
                                        " where bizOrderId='S8'"))
                 .toString(),
             QStringLiteral("shop"));
}

// Every save dialog's proposed name ends with Today formatted as yyyyMMdd. proposedNames grows by
// one for each dialog opened.
void TestMainWindow::exportsAndTemplates()
{
    Harness h;
    h.open();
    h.start(0);
    const QString date = Today.toString(QStringLiteral("yyyyMMdd"));
    const QString file = h.folder.file(QStringLiteral("out.csv"));
    QStringList lines;
    QString error;

    // The bought export writes a header and the two bought rows, 3 lines in all.
    h.prompt.setNextFileName(file);
    QTest::mouseClick(h.find<QToolButton>("_export"), Qt::LeftButton);
    QCOMPARE(h.prompt.proposedNames.last(), QStringLiteral("已买_csv") + date);
    QVERIFY(CsvFile::readLines(file, &lines, &error));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(h.prompt.lastText(), QStringLiteral("完成数据导出,请确认."));

    // While an operation runs the bought list is not exported.
    h.window->progressPanel()->show();
    h.find<QAction>("O1")->trigger();
    h.window->progressPanel()->hide();
    QCOMPARE(h.prompt.proposedNames.size(), 1);

    // The sold export writes a header and the three sold rows, and the header has 20 fields.
    h.prompt.setNextFileName(file);
    QTest::mouseClick(h.find<QToolButton>("RzToolButton5"), Qt::LeftButton);
    QCOMPARE(h.prompt.proposedNames.last(), QStringLiteral("已卖_csv") + date);
    QVERIFY(CsvFile::readLines(file, &lines, &error));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.first().split(QLatin1Char(',')).size(), 20);

    // An empty file name cancels the dialog. The proposed name still shows that this menu item
    // proposes the bare "csv" prefix.
    h.prompt.setNextFileName(QString()); // cancelled
    h.find<QAction>("MenuItem57")->trigger();
    QCOMPARE(h.prompt.proposedNames.last(), QStringLiteral("csv") + date);

    // Both templates are written to the same file, so the final read sees only the sold template,
    // whose header has 12 fields.
    const std::pair<const char *, const char *> templates[] = {
        {"N43", "已买到宝贝_导入模版.csv"}, {"MenuItem55", "已卖出宝贝_导入模版.csv"}};
    for (const auto &[item, name] : templates) {
        h.prompt.setNextFileName(file);
        h.find<QAction>(item)->trigger();
        QCOMPARE(h.prompt.proposedNames.last(), QString::fromUtf8(name));
        QCOMPARE(h.prompt.dialogTitles.last(), QStringLiteral("下载导入模版"));
        QCOMPARE(h.prompt.lastText(), QStringLiteral("完成下载导入模版，请确认."));
    }
    QVERIFY(CsvFile::readLines(file, &lines, &error));
    QCOMPARE(lines,
             QStringList{QStringLiteral("订单号(卖),订单号(买),发货方式,物流公司,运单号码,"
                                        "收货地址,收货人,手机,电话,识别码,交易备注旗帜,交易备注")});
}

// Runs `whileOpen` once the modal window named `name` is up, then closes it.
static void whenModalOpens(QObject *context, const QString &name,
                           const std::function<void(QWidget *)> &whileOpen)
{
    // A modal window's exec() blocks the call that opened it, so a timer polling every 20 ms runs
    // inside the modal's own event loop. The timer is parented to `context`, so it is destroyed
    // with it if no match comes. An empty `name` matches a modal with no object name, such as a
    // message box.
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, name, whileOpen] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name)
            return;
        // The timer is stopped and scheduled for deletion before `whileOpen` runs, so a later tick
        // cannot run the callback twice. Closing the modal ends its loop and returns control to
        // the caller that opened it.
        poll->stop();
        poll->deleteLater();
        whileOpen(modal);
        modal->close();
    });
    poll->start(20);
}

// The account window opens from its menu; when it closes the pickers and
// both lists are read again, so an account added meanwhile can be chosen.
void TestMainWindow::accountWindowReloadsPickersAndLists()
{
    // The account row is added while the modal is open. After it closes, buyer2 must be in the
    // buyer picker, and the bought list is read again and still has its 2 rows.
    Harness h;
    h.open();
    h.start(0);
    bool opened = false;
    whenModalOpens(h.window.get(), QStringLiteral("TfrmAccountAdmin"), [&h, &opened](QWidget *) {
        opened = true;
        h.workspace.db().exec(QStringLiteral(
            "insert into _Account(ntype, UserName, Password) values (0, 'buyer2', 'x')"));
    });
    h.find<QAction>("A1")->trigger();
    QVERIFY(opened);
    auto *buyers = h.find<QComboBox>("_Users_SRC");
    QVERIFY(buyers->findText(QStringLiteral("buyer2")) >= 0);
    QCOMPARE(h.bought()->rowCount(), 2);

    // While a long operation runs the command does nothing.
    h.window->progressPanel()->show();
    opened = false;
    h.find<QAction>("A1")->trigger();
    QVERIFY(!opened);
    h.window->progressPanel()->hide();
}

void TestMainWindow::logisticsWindowAndBaseDataImport()
{
    Harness h;
    h.open();
    h.start(0);
    // ems.csv lists two carriers and one.csv lists one, both with the Company_ID, Company_Name and
    // ButtonID header.
    h.folder.write(QStringLiteral("ems.csv"),
                   CsvFile::encodeLines({QStringLiteral("Company_ID,Company_Name,ButtonID"),
                                         QStringLiteral("505,顺丰速运,SF"),
                                         QStringLiteral("500,中通快递,ZTO")}));
    h.folder.write(QStringLiteral("one.csv"),
                   CsvFile::encodeLines({QStringLiteral("Company_ID,Company_Name,ButtonID"),
                                         QStringLiteral("102,韵达快递,YUNDA")}));
    // Counts the rows of the list named RzListView in the logistics window.
    const auto rowsOf = [](QWidget *window) {
        return window->findChild<QAbstractItemView *>(QStringLiteral("RzListView"))
            ->model()
            ->rowCount();
    };

    // A new store lists the common carriers; the window's own button imports
    // base data, without the debug view, and the list shows the result.
    int before = -1;
    int after = -1;
    h.prompt.setNextFileName(h.folder.file(QStringLiteral("one.csv")));
    whenModalOpens(h.window.get(), QStringLiteral("TfrmLogistics"),
                   [&before, &after, rowsOf](QWidget *window) {
                       before = rowsOf(window);
                       QTest::mouseClick(
                           window->findChild<QToolButton *>(QStringLiteral("_ImportBaseData")),
                           Qt::LeftButton);
                       after = rowsOf(window);
                   });
    // The base-data item is hidden outside debug mode, but triggering it still runs the import.
    QVERIFY(!h.find<QAction>("NImportEMS")->isVisible());
    h.find<QAction>("N50")->trigger();
    QCOMPARE(before, int(DefaultCompanies::companies().size()));
    QCOMPARE(after, 1);
    QCOMPARE(h.prompt.lastText(), QStringLiteral("导入数据,请确认. 共 1 项"));

    // The hidden menu entry runs the same import.
    h.prompt.setNextFileName(h.folder.file(QStringLiteral("ems.csv")));
    h.find<QAction>("NImportEMS")->trigger();
    QCOMPARE(h.prompt.lastText(), QStringLiteral("导入数据,请确认. 共 2 项"));
    QVERIFY(!h.window->progressPanel()->isVisible());

    // Reopening the window shows the 2 companies of the last import.
    int rows = -1;
    whenModalOpens(h.window.get(), QStringLiteral("TfrmLogistics"),
                   [&rows, rowsOf](QWidget *window) { rows = rowsOf(window); });
    h.find<QAction>("N50")->trigger();
    QCOMPARE(rows, 2);
}

// The title bar text the window system shows for `window`: the title Qt
// hands it, followed, as Qt's platform windows write it, by " — " and the
// application display name when the program set one.
static QString shownTitle(QWidget *window)
{
    // A widget without a native window gets a marker string, so the comparison fails with a
    // readable value.
    if (!window->windowHandle())
        return QStringLiteral("(no window)");
    const QString title = window->windowHandle()->title();
    // A display name that was never set follows the application name.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name + QStringLiteral("-probe"));
    const bool displayNameSet =
        QGuiApplication::applicationDisplayName() != QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name);
    const QString displayName = QGuiApplication::applicationDisplayName();
    // A title that already ends with the display name is not given it a second time.
    if (!displayNameSet || title.endsWith(displayName))
        return title;
    return title + QStringLiteral(" \u2014 ") + displayName;
}

void TestMainWindow::titleBarsReadAsWritten_data()
{
    // window selects what to open ("main", "prompt" for a message box, or a dialog's object name)
    // and title is the exact text expected in its title bar.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");

    QTest::newRow("main window") << QStringLiteral("main") << QStringLiteral("Parcelon V4.2");
    QTest::newRow("message box") << QStringLiteral("prompt") << QStringLiteral("提示");
    QTest::newRow("interface chooser")
        << QStringLiteral("TfrmInterface") << QStringLiteral("选择发货接口");
    QTest::newRow("settings") << QStringLiteral("TfrmConfig") << QStringLiteral("配置");
}

// Every title bar reads exactly the window's own title, with the program set
// up as it starts.
void TestMainWindow::titleBarsReadAsWritten()
{
    // ApplicationSetup is built before the harness and lives through the whole test, so every
    // window is made with the program's start-up settings.
    QFETCH(QString, window);
    QFETCH(QString, title);
    const ApplicationSetup setup;
    Harness h;
    h.open();
    QString shown = QStringLiteral("(not shown)");
    if (window == QLatin1String("main")) {
        // Waits until the main window is exposed, so it has a native window whose title can be
        // read.
        QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
        shown = shownTitle(h.window.get());
    } else {
        // A message box has no name of its own.
        const QString modalName = window == QLatin1String("prompt") ? QString() : window;
        // The poller must be registered before the modal opens, because each of the calls below
        // blocks until the modal is closed.
        whenModalOpens(h.window.get(), modalName,
                       [&shown](QWidget *modal) { shown = shownTitle(modal); });
        if (window == QLatin1String("prompt")) {
            MessageBoxPrompt(h.window.get())
                .message(QStringLiteral("完成去除，请确认"), Prompt::Icon::Information,
                         Prompt::defaultCaption());
        } else if (window == QLatin1String("TfrmInterface")) {
            InterfaceChoice choice(h.workspace.db(), h.prompt);
            InterfaceType chosen = InterfaceType::WebPages;
            DialogInterfaceChooser(h.window.get()).choose(choice, &chosen);
        } else {
            h.find<QAction>("C1")->trigger();
        }
    }
    // If no modal with the expected name appeared, `shown` keeps its marker and the comparison
    // fails.
    QCOMPARE(shown, title);
}

void TestMainWindow::exitEndsTheProgram_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("hiddenInTray");

    // The tray command is tried with the window hidden in the tray and with it shown; the file
    // menu command is tried with the window shown.
    QTest::newRow("tray menu, window hidden in the tray") << QStringLiteral("N89") << true;
    QTest::newRow("tray menu, window shown") << QStringLiteral("N89") << false;
    QTest::newRow("file menu") << QStringLiteral("D2") << false;
}

// "退出软件" and "退出(&X)" end the event loop, also while the window is
// hidden in the tray; the program then closes the store on its way out.
void TestMainWindow::exitEndsTheProgram()
{
    QFETCH(QString, command);
    QFETCH(bool, hiddenInTray);
    Harness h;
    h.open();
    h.start(0);
    if (hiddenInTray)
        h.window->hide();
    // The command is queued so that it runs inside exec() below. exec() returns 0 when the loop
    // ends through the command, and the watchdog ends it with 1 after 10 seconds.
    QTimer::singleShot(0, h.find<QAction>(qPrintable(command)), &QAction::trigger);
    // A watchdog ends the loop when the command failed to, so that the
    // failure shows instead of a test that never returns.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, &watchdog, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
    // On the way out the window and the tray icon must both be hidden.
    QVERIFY(!h.window->isVisible());
    QVERIFY(!h.window->trayIcon()->isVisible());
}

// The main window on the harness's store, its TOP requests answered by
// `transport`; the seller account is authorized and bought orders serve S1
// (a waybill) and S2 (virtual goods) through the order numbers.
static void openApiWindow(Harness &h, FakeTopTransport &transport)
{
    // Gives the seller account a session, refresh token and app key, and lists one company whose
    // name matches B1's company so its ButtonID can be sent. Association mode 2 (order numbers)
    // makes S1 and S2 ready. The transport is set before open(), since create() reads it.
    Database &db = h.workspace.db();
    db.exec(QStringLiteral("update _Account set session='6102sessionkey', refresh_token='r',"
                           " appkey='59463185' where ntype=1"));
    db.exec(QStringLiteral("insert into TB_Logistics(Company_ID, company_name, ButtonID)"
                           " values ('500', '中通快递', 'ZTO')"));
    SetParameter(db, ParameterKey::AssociationMode, QStringLiteral("2"));
    h.transport = &transport;
    h.open();
    h.start(1);
}

void TestMainWindow::apiBatchThroughTheSendButton()
{
    // duringPost runs while each post is in flight, with the post's index. Here it records the
    // progress caption at that moment.
    FakeTopTransport transport;
    Harness h;
    openApiWindow(h, transport);
    QCOMPARE(h.sold()->GetItemCount(), 2);
    QStringList captions;
    transport.duringPost = [&h, &captions](int) {
        captions.append(h.window->progressPanel()->caption());
    };
    bool finished = false;
    // `finished` is set by the batch's own signal. QTRY_VERIFY_WITH_TIMEOUT processes events for
    // up to 10 seconds while waiting for it.
    QObject::connect(h.window->shipping()->batch(), &BatchShipping::finished, h.window.get(),
                     [&finished] { finished = true; });

    QTest::mouseClick(h.find<QToolButton>("_Send"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);

    // The first question counts the 2 ready orders. S1's tag colour and memo make its memo post
    // (index 0) come before its offline shipment (1). S2, virtual goods, ships through the dummy
    // method (2).
    QCOMPARE(h.prompt.shown.at(0).text, QStringLiteral("是否开始执行批量发货?  (订单数:2)"));
    // S1 has the colour 红色 and the memo 先发: its memo goes first.
    QCOMPARE(transport.methods(), (QStringList{QStringLiteral("taobao.trade.memo.add"),
                                               QStringLiteral("taobao.logistics.offline.send"),
                                               QStringLiteral("taobao.logistics.dummy.send")}));
    // The tag colour is sent as flag "1". The memo parameter stays unescaped, while the form body
    // carries its percent-encoded UTF-8.
    QCOMPARE(transport.params(0).value(QStringLiteral("flag")), QStringLiteral("1"));
    // The memo goes out as it is; only the form carries it escaped.
    QCOMPARE(transport.params(0).value(QStringLiteral("memo")), QStringLiteral("先发"));
    QVERIFY(transport.posts.at(0).body.contains("memo=%E5%85%88%E5%8F%91"));
    // The offline shipment carries B1's waybill and the ButtonID of the listed company.
    QCOMPARE(transport.params(1).value(QStringLiteral("out_sid")), QStringLiteral("ZT001"));
    QCOMPARE(transport.params(1).value(QStringLiteral("company_code")), QStringLiteral("ZTO"));
    QCOMPARE(transport.params(2).value(QStringLiteral("tid")), QStringLiteral("S2"));
    // Captions count the orders already shipped. During posts 0 and 1 the caption reads 0/2 for
    // S1, with its company and waybill; during post 2 it reads 1/2 for S2.
    QCOMPARE(
        captions.at(0),
        QStringLiteral("正在发货中...0/2 (订单号:S1)\r\n快递，物流公司:中通快递，运单号：ZT001"));
    QVERIFY(captions.at(2).startsWith(QStringLiteral("正在发货中...1/2 (订单号:S2)")));

    QCOMPARE(h.prompt.lastText(), QStringLiteral("完成批量发货，请确认."));
    QVERIFY(!h.window->progressPanel()->isVisible());
    // After the batch no row is ready, both shipped rows show the shipped status text, and both
    // are stored with trade_status 1.
    QCOMPARE(h.sold()->GetItemCount(), 0);
    QCOMPARE(h.soldCell(0, 1), QStringLiteral("卖家已发货"));
    QCOMPARE(h.soldCell(1, 1), QStringLiteral("卖家已发货"));
    QCOMPARE(
        h.workspace.db()
            .scalar(QStringLiteral("select count(*) from TB_Order_Object where trade_status=1"))
            .toInt(),
        2);
}

// The row of the sold list that holds `order` now.
static int soldRowOf(Harness &h, const QString &order)
{
    // Finds a row by its own order number, because sorting can move rows. Returns -1 when the
    // order is not listed.
    for (int r = 0; r < h.sold()->rowCount(); ++r) {
        if (h.sold()->row(r).subItem(SubItem::OwnOrder) == order)
            return r;
    }
    return -1;
}

// A row whose logistics company is not listed is named before the batch and
// skipped; the rest ship, the end message counts the rows, and the skipped
// row says why in its tooltip and is no longer drawn in the ready-to-ship red.
void TestMainWindow::apiBatchSkipsRowsOfUnknownCompanies()
{
    FakeTopTransport transport;
    Harness h;
    // B1's company is renamed to one missing from TB_Logistics, so S1 cannot be shipped offline.
    h.workspace.db().exec(QStringLiteral(
        "update TB_Order_Source set logistics_company='无名快递' where bizOrderId='B1'"));
    openApiWindow(h, transport);
    QCOMPARE(h.sold()->GetItemCount(), 2);
    bool finished = false;
    QObject::connect(h.window->shipping()->batch(), &BatchShipping::finished, h.window.get(),
                     [&finished] { finished = true; });

    QTest::mouseClick(h.find<QToolButton>("_Send"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);

    // The first question lists each unknown company with its order and asks whether to skip them.
    // The second question counts the 1 remaining order. Only S2's dummy send is posted; S1's memo
    // is not sent either.
    QCOMPARE(h.prompt.shown.at(0).text,
             QStringLiteral("物流公司不在快递公司列表中:\r\n无名快递 (订单号: S1)\r\n\r\n"
                            "是否跳过这些订单，继续发货其余的订单?"));
    QCOMPARE(h.prompt.shown.at(1).text, QStringLiteral("是否开始执行批量发货?  (订单数:1)"));
    QCOMPARE(transport.methods(), QStringList{QStringLiteral("taobao.logistics.dummy.send")});
    QCOMPARE(h.prompt.lastText(),
             QStringLiteral("完成批量发货，请确认.\r\n已发货 1 项，跳过 1 项，此前已发货 0 项"));

    // The skipped S1 is unticked, keeps the paid status, and carries the reason as the tooltip of
    // every column. Its tone, mapped through OrderCellDelegate, is neither the ready red nor the
    // plain black.
    auto *view = h.find<QTreeView>("_RzListViewObject");
    const int s1 = soldRowOf(h, QStringLiteral("S1"));
    QVERIFY(!h.sold()->isChecked(s1));
    QCOMPARE(h.soldCell(s1, 1), QStringLiteral("买家已付款"));
    const QString reason = QStringLiteral("物流公司不在快递公司列表中: 无名快递");
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        const QModelIndex cell = view->model()->index(s1, column);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), reason);
        QVERIFY(qobject_cast<OrderCellDelegate *>(view->itemDelegateForIndex(cell)));
        const QColor colour =
            OrderCellDelegate::toneColour(cell.data(OrderListModel::ToneRole).toInt());
        QVERIFY(colour != QColor(Qt::red));
        QVERIFY(colour != QColor(Qt::black));
    }
    // The skip is logged with a "SYS:" prefix followed by the same reason.
    QVERIFY(h.window->debugLog().lines().contains(QStringLiteral("SYS:跳过订单 S1: ") + reason));
}

// A click on a column header while Taobao has not yet answered: the order
// that was shipped is the one marked shipped, wherever the sort moved it.
void TestMainWindow::sortDuringARequestMarksTheShippedOrder()
{
    FakeTopTransport transport;
    Harness h;
    openApiWindow(h, transport);
    bool finished = false;
    QObject::connect(h.window->shipping()->batch(), &BatchShipping::finished, h.window.get(),
                     [&finished] { finished = true; });
    // Only S1 is to ship: its memo is post 0, its shipment post 1.
    h.sold()->setChecked(soldRowOf(h, QStringLiteral("S2")), false);
    auto *header = h.find<QTreeView>("_RzListViewObject")->header();
    transport.duringPost = [&h, header](int index) {
        if (index != 1)
            return;
        // Order numbers descending: S1 moves from the top to the bottom.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(3) + 5, 5));
    };
    QTest::mouseClick(h.find<QToolButton>("_Send"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);

    // The shipment went out for S1, and after the descending sort S1 sits in row 2. The shipped
    // status lands on S1 there, not on S3, which moved to the row S1 left; only S1 is stored as
    // shipped.
    QCOMPARE(transport.params(1).value(QStringLiteral("tid")), QStringLiteral("S1"));
    QCOMPARE(soldRowOf(h, QStringLiteral("S1")), 2);
    QCOMPARE(h.soldCell(soldRowOf(h, QStringLiteral("S1")), 1), QStringLiteral("卖家已发货"));
    QCOMPARE(h.soldCell(soldRowOf(h, QStringLiteral("S3")), 1), QStringLiteral("买家已付款"));
    QCOMPARE(h.workspace.db()
                 .scalar(QStringLiteral("select bizOrderId from TB_Order_Object where"
                                        " trade_status=1"))
                 .toString(),
             QStringLiteral("S1"));
}

// "取消", then "刷新", while Taobao has not yet answered: the refresh is refused
// until the batch has really finished, and the batch stays cancelled, so the
// rows after it are not shipped.
void TestMainWindow::cancelledBatchStaysCancelledWhileItsRequestIsInFlight()
{
    FakeTopTransport transport;
    Harness h;
    openApiWindow(h, transport);
    QCOMPARE(h.sold()->GetItemCount(), 2);
    bool finished = false;
    QObject::connect(h.window->shipping()->batch(), &BatchShipping::finished, h.window.get(),
                     [&finished] { finished = true; });
    // Cancel and refresh are both clicked while S1's shipment (post 1) is in flight.
    transport.duringPost = [&h](int index) {
        if (index != 1)
            return;
        QTest::mouseClick(h.find<QPushButton>("_Cancel"), Qt::LeftButton);
        QTest::mouseClick(h.find<QToolButton>("_RefeshObject"), Qt::LeftButton);
    };
    QTest::mouseClick(h.find<QToolButton>("_Send"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);

    // S1's memo and shipment went out; S2 did not.
    QCOMPARE(transport.posts.size(), 2);
    QCOMPARE(h.soldCell(soldRowOf(h, QStringLiteral("S1")), 1), QStringLiteral("卖家已发货"));
    QVERIFY(h.sold()->isChecked(soldRowOf(h, QStringLiteral("S2"))));
    QVERIFY(!h.window->progressPanel()->isVisible());
}

void TestMainWindow::ignoreErrorCaptionAndStoredValue()
{
    // No start() before the checks: the box already reflects the stored setting, ticked and red
    // when no value was stored.
    Harness h;
    h.open();
    auto *box = h.find<QCheckBox>("_IgnoreError");
    // Checked at start (the stored value is "1"), and red.
    QVERIFY(box->isChecked());
    QCOMPARE(box->palette().color(QPalette::WindowText), QColor(Qt::red));
    // x 6 at half height hits the box's indicator. Each click flips the box; the text colour (red
    // when ticked, black when not) and the stored "1" or "0" follow.
    for (const bool checked : {false, true}) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QCOMPARE(box->isChecked(), checked);
        QCOMPARE(box->palette().color(QPalette::WindowText),
                 checked ? QColor(Qt::red) : QColor(Qt::black));
        QCOMPARE(GetParameter(h.workspace.db(), ParameterKey::IgnoreShippingErrors),
                 checked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The start-up choice is run to finish the window's start.
    h.start(0);
}

void TestMainWindow::markVirtualGoodsFromBothMenus()
{
    Harness h;
    h.open();
    h.start(0);
    // N53 sits in the sold context menu and W1 in the select menu, and both are visible in web
    // mode.
    auto *n53 = h.find<QAction>("N53");
    auto *w1 = h.find<QAction>("W1");
    QVERIFY(n53->isVisible());
    QVERIFY(w1->isVisible());
    QVERIFY(h.find<QMenu>("_PopupMenuObject")->actions().contains(n53));
    QVERIFY(h.find<QMenu>("_Obj_PopupMenuSelect")->actions().contains(w1));
    // S1, S2, S3 (newest first), all paid and without a waybill.
    QCOMPARE(h.sold()->GetItemCount(), 0);

    // With nothing selected W1 changes nothing: S3 (row 2) keeps an empty shipping method and
    // nothing is ready.
    h.selectRows("_RzListViewObject", {});
    w1->trigger();
    QCOMPARE(h.soldCell(2, 8), QString());
    QCOMPARE(h.sold()->GetItemCount(), 0);

    // Marking S3 sets its shipping method to virtual goods and ticks it as ready; no other row is
    // ticked.
    h.selectRows("_RzListViewObject", {2});
    n53->trigger();
    QCOMPARE(h.soldCell(2, 8), QStringLiteral("虚拟物品"));
    QVERIFY(h.sold()->isChecked(2));
    QVERIFY(!h.sold()->isChecked(0));
    // S2 (row 1) is given the shipped status in the model only. Marking it still sets the method
    // but does not tick it.
    h.sold()->setSubItem(1, SubItem::Status, QStringLiteral("卖家已发货"));
    h.selectRows("_RzListViewObject", {1});
    w1->trigger();
    QCOMPARE(h.soldCell(1, 8), QStringLiteral("虚拟物品"));
    QVERIFY(!h.sold()->isChecked(1));
}

void TestMainWindow::tradesDownloadRefreshesTheSoldList()
{
    FakeTopTransport transport;
    // Two trades of the shop waiting to be sent, created today (T1) and yesterday (T2). The
    // transport returns this response with a total of 2.
    const QString trade = QStringLiteral(
        "<trade><tid>%1</tid><status>WAIT_SELLER_SEND_GOODS</status><created>%2 10:00:00</created>"
        "<receiver_name>赵六</receiver_name><seller_nick>shop</seller_nick></trade>");
    transport.answer(QStringLiteral("<trades_sold_get_response><total_results>2</total_results>"
                                    "<trades>%1%2</trades></trades_sold_get_response>")
                         .arg(trade.arg(QStringLiteral("T1"), today(0)),
                              trade.arg(QStringLiteral("T2"), today(1))));
    Harness h;
    openApiWindow(h, transport);
    QCOMPARE(h.sold()->rowCount(), 3);
    bool finished = false;
    QObject::connect(h.window->shipping()->tradesDownload(), &TradesDownload::finished,
                     h.window.get(), [&finished] { finished = true; });

    QTest::mouseClick(h.find<QToolButton>("_downtrades"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
    // The confirmation names the seller account. The request's start_created is 7 days back at
    // midnight, the range the sold side uses when none is stored.
    QVERIFY(h.prompt.shown.at(0).text.startsWith(
        QStringLiteral("是否要下载买家已付款订单?   (淘宝账号:shop:seller)")));
    QCOMPARE(transport.params(0).value(QStringLiteral("start_created")),
             today(7) + QStringLiteral(" 00:00:00"));
    QCOMPARE(h.prompt.lastText(), QStringLiteral("完成下载,请确认."));
    // The shop's stored orders (S1 to S3) are replaced by the two downloaded.
    QCOMPARE(h.sold()->rowCount(), 2);
    QCOMPARE(h.find<QLabel>("_PanelObject_Total")->text(),
             QStringLiteral("当前显示: 共 2 项  已勾选 0 项"));
}

namespace {

// The login browser's first request must be for this page. Completing it with LoginForm, whose
// username and password inputs are present, leads the window to run its fill-in script.
const QUrl LoginPage(QStringLiteral("https://login.taobao.com/member/login.jhtml?style=mini"));
// Completing a load of this page is taken as a successful login.
const QUrl MemberHome(QStringLiteral("http://member1.taobao.com/my_taobao.htm"));
const QString LoginForm = QStringLiteral("<input id=TPL_username><input id=TPL_password>");

// The accounts' stored passwords, enciphered as the account window stores them.
void storePasswords(Harness &h)
{
    // The passwords are enciphered with the workspace's cipher, using each account's name, as the
    // account window stores them. Every script the login browser runs then reports success.
    const PasswordCipher cipher(h.workspace.settings().cipher);
    Database &db = h.workspace.db();
    db.exec(QStringLiteral("update _Account set Password = '%1' where ntype = 0")
                .arg(cipher.encryptPassword(QStringLiteral("buyer1"), QStringLiteral("pw-buyer"))));
    db.exec(QStringLiteral("update _Account set Password = '%1' where ntype = 1")
                .arg(cipher.encryptPassword(QStringLiteral("shop:seller"),
                                            QStringLiteral("pw-seller"))));
    h.loginBrowser.answerScript = [](const QString &) {
        return ScriptResult::done(QStringLiteral("submitted"));
    };
}

// Clicks a side's login button and lets Taobao answer with the login page and
// then the member home.
void logIn(Harness &h, const char *button)
{
    // Clicks the side's login button, then answers the login page with the form and the member
    // home after it.
    QTest::mouseClick(h.find<QToolButton>(button), Qt::LeftButton);
    h.loginBrowser.complete(LoginPage, LoginForm);
    h.loginBrowser.complete(MemberHome, QString());
}

bool loggedIn(Harness &h, const char *button)
{
    // A tag of 1 means logged in. The caption must agree with the tag, or the run aborts naming
    // the button.
    auto *login = h.find<QToolButton>(button);
    const int tag = LoginController::tagOf(login);
    if ((tag == 1) != (login->text() == QStringLiteral("注销登录")))
        qFatal("the caption of %s does not follow its tag", button);
    return tag == 1;
}

} // namespace

void TestMainWindow::webLoginSwitchesSides_data()
{
    QTest::addColumn<int>("choice");
    QTest::newRow("web pages") << 0;
    QTest::newRow("TOP API") << 1;
}

// One side logged in at a time: the browsers share one session.
void TestMainWindow::webLoginSwitchesSides()
{
    // Only one side can be logged in at a time. In API mode Send is enabled without any login, and
    // the sold side has no web login.
    QFETCH(int, choice);
    Harness h;
    storePasswords(h);
    h.open();
    h.start(choice);
    const bool api = choice == 1;
    QVERIFY(!loggedIn(h, "_LoginSource"));
    QVERIFY(!h.find<QToolButton>("_GetOrders_Source")->isEnabled());
    QCOMPARE(h.find<QToolButton>("_Send")->isEnabled(), api);

    // The click loads the login page once and shows the progress panel with a caption naming the
    // account.
    QTest::mouseClick(h.find<QToolButton>("_LoginSource"), Qt::LeftButton);
    QCOMPARE(h.loginBrowser.requests.size(), 1);
    QCOMPARE(h.loginBrowser.requests.at(0).url, LoginPage);
    QVERIFY(h.window->progressPanel()->isVisible());
    QCOMPARE(h.find<QLabel>("_lblCaption")->text(),
             QStringLiteral("正在登录中,请稍等...(淘宝账号:buyer1)"));
    h.loginBrowser.complete(LoginPage, LoginForm);
    // The fill-in script must carry the stored password, deciphered and in double quotes.
    QVERIFY(h.loginBrowser.scripts.at(0).contains(QStringLiteral("\"pw-buyer\"")));
    h.loginBrowser.complete(MemberHome, QString());

    // Success hides the progress panel, shows the success text in the caption and the status bar,
    // enables the download and locks this side's picker, and keeps the login panel out of front.
    QVERIFY(!h.window->progressPanel()->isVisible());
    QCOMPARE(h.find<QLabel>("_lblCaption")->text(), QStringLiteral("登录成功.(buyer1)"));
    QCOMPARE(h.window->statusBar()->currentMessage(), QStringLiteral("登录成功.(buyer1)"));
    QVERIFY(loggedIn(h, "_LoginSource"));
    QVERIFY(h.find<QToolButton>("_GetOrders_Source")->isEnabled());
    QVERIFY(!h.find<QComboBox>("_Users_SRC")->isEnabled());
    QVERIFY(h.find<QComboBox>("_Users_OBJ")->isEnabled());
    QCOMPARE(h.find<QToolButton>("_Send")->isEnabled(), api);
    QVERIFY(!h.window->loginPanel()->isInFront());

    if (api)
        return; // the sold side has no web login in API mode
    // Logging in the seller logs the buyer out: the buyer's download is disabled and its picker
    // unlocked, while the seller's download and Send are enabled.
    logIn(h, "_LoginObject");
    QVERIFY(h.loginBrowser.scripts.at(1).contains(QStringLiteral("\"pw-seller\"")));
    QVERIFY(!loggedIn(h, "_LoginSource"));
    QVERIFY(!h.find<QToolButton>("_GetOrders_Source")->isEnabled());
    QVERIFY(h.find<QComboBox>("_Users_SRC")->isEnabled());
    QVERIFY(loggedIn(h, "_LoginObject"));
    QVERIFY(h.find<QToolButton>("_GetOrders_Object")->isEnabled());
    QVERIFY(h.find<QToolButton>("_Send")->isEnabled());
    QVERIFY(!h.find<QComboBox>("_Users_OBJ")->isEnabled());

    // Logging the buyer in again logs the seller out and disables Send.
    logIn(h, "_LoginSource");
    QVERIFY(loggedIn(h, "_LoginSource"));
    QVERIFY(!loggedIn(h, "_LoginObject"));
    QVERIFY(!h.find<QToolButton>("_Send")->isEnabled());
}

void TestMainWindow::greyedCommandsSayWhy_data()
{
    const QString buyerFirst =
        QStringLiteral("请先登录买家账号，再下载订单 (同一时间只能登录一边)");
    const QString sellerFirst =
        QStringLiteral("请先登录卖家账号，再下载订单 (同一时间只能登录一边)");
    const QString sendAfterLogin = QStringLiteral("请先登录卖家账号，再批量发货");
    const QString accountLocked = QStringLiteral("此账号已登录，注销登录后才能更换账号");
    const QString none;

    // Each expected tooltip belongs to the control at the same position in `commands`. Logging out
    // answers the logout question with yes.
    QTest::addColumn<int>("choice");
    // The login buttons clicked in order; "-" before a name logs that side out.
    QTest::addColumn<QStringList>("steps");
    // The tooltips of both downloads, the batch and both account pickers;
    // empty where the control is enabled.
    QTest::addColumn<QStringList>("toolTips");
    QTest::newRow("web, nobody logged in")
        << 0 << QStringList() << QStringList{buyerFirst, sellerFirst, sendAfterLogin, none, none};
    QTest::newRow("web, buyer logged in")
        << 0 << QStringList{QStringLiteral("_LoginSource")}
        << QStringList{none, sellerFirst, sendAfterLogin, accountLocked, none};
    QTest::newRow("web, seller after buyer")
        << 0 << QStringList{QStringLiteral("_LoginSource"), QStringLiteral("_LoginObject")}
        << QStringList{buyerFirst, none, none, none, accountLocked};
    // After the seller logs in and out again, every control is back to the state with nobody
    // logged in.
    QTest::newRow("web, seller logged out")
        << 0 << QStringList{QStringLiteral("_LoginObject"), QStringLiteral("-_LoginObject")}
        << QStringList{buyerFirst, sellerFirst, sendAfterLogin, none, none};
    QTest::newRow("TOP API, nobody logged in")
        << 1 << QStringList() << QStringList{buyerFirst, sellerFirst, none, none, none};
}

// A greyed download, batch or account picker says in its tooltip why, and
// loses that tooltip when it is enabled again.
void TestMainWindow::greyedCommandsSayWhy()
{
    QFETCH(int, choice);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, toolTips);
    const char *const commands[] = {"_GetOrders_Source", "_GetOrders_Object", "_Send", "_Users_SRC",
                                    "_Users_OBJ"};
    Harness h;
    storePasswords(h);
    h.open();
    h.start(choice);
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1Char('-'))) {
            h.prompt.setNextAnswer(true);
            QTest::mouseClick(h.find<QToolButton>(qPrintable(step.mid(1))), Qt::LeftButton);
        } else {
            logIn(h, qPrintable(step));
        }
    }
    // A control counts as enabled exactly when its expected tooltip is empty.
    for (int i = 0; i < toolTips.size(); ++i) {
        auto *control = h.find<QWidget>(commands[i]);
        QCOMPARE(control->toolTip(), toolTips.at(i));
        QCOMPARE(control->isEnabled(), toolTips.at(i).isEmpty());
    }
}

void TestMainWindow::webLoginLogOutQuestion()
{
    Harness h;
    storePasswords(h);
    h.open();
    h.start(0);
    logIn(h, "_LoginObject");
    const int loads = h.loginBrowser.requests.size();

    // Clicking a logged-in button asks first. No keeps the login; yes logs out, disables the
    // download and Send, and unlocks the picker.
    h.prompt.setNextAnswer(false);
    QTest::mouseClick(h.find<QToolButton>("_LoginObject"), Qt::LeftButton);
    QCOMPARE(h.prompt.lastText(), QStringLiteral("是否要注销登录? (shop:seller)"));
    QVERIFY(loggedIn(h, "_LoginObject"));

    h.prompt.setNextAnswer(true);
    QTest::mouseClick(h.find<QToolButton>("_LoginObject"), Qt::LeftButton);
    QVERIFY(!loggedIn(h, "_LoginObject"));
    QVERIFY(!h.find<QToolButton>("_GetOrders_Object")->isEnabled());
    QVERIFY(!h.find<QToolButton>("_Send")->isEnabled());
    QVERIFY(h.find<QComboBox>("_Users_OBJ")->isEnabled());
    // Logging out sends nothing to Taobao.
    QCOMPARE(h.loginBrowser.requests.size(), loads);
}

// A picture code: the panel comes to the front; the user's "确认已登录" logs
// the side in, "关闭" only sends the panel back.
void TestMainWindow::webLoginHandsThePanelToTheUser()
{
    // The login panel has a fixed 447 by 349 size. When it comes to the front it is centred by
    // qRound(width / 2.0 - 447 / 2.0); an 800-pixel-wide window gives 176.5, rounded to 177.
    Harness h;
    storePasswords(h);
    h.open();
    h.start(0);
    LoginPanel *panel = h.window->loginPanel();
    QCOMPARE(panel->size(), QSize(447, 349));
    QTest::mouseClick(h.find<QToolButton>("_LoginSource"), Qt::LeftButton);
    // A login page asking for a picture code brings the panel to the front, hides the progress
    // panel and runs no fill-in script.
    h.loginBrowser.complete(LoginPage, LoginForm + QStringLiteral("请输入验证码"));
    QVERIFY(panel->isInFront());
    QVERIFY(!h.window->progressPanel()->isVisible());
    QCOMPARE(panel->pos(), QPoint(qRound(h.window->width() / 2.0 - 447 / 2.0),
                                  qRound(h.window->height() / 2.0 - 349 / 2.0)));
    QVERIFY(h.loginBrowser.scripts.isEmpty());

    // The first link only sends the panel back and leaves the side logged out.
    emit h.find<QLabel>("RzURLLabel1")->linkActivated(QStringLiteral("#"));
    QVERIFY(!panel->isInFront());
    QVERIFY(!loggedIn(h, "_LoginSource"));

    QTest::mouseClick(h.find<QToolButton>("_LoginSource"), Qt::LeftButton);
    // On the second attempt the second link confirms the login and shows the success caption.
    h.loginBrowser.complete(LoginPage, LoginForm + QStringLiteral("滑块"));
    QVERIFY(panel->isInFront());
    emit h.find<QLabel>("RzURLLabel2")->linkActivated(QStringLiteral("#"));
    QVERIFY(!panel->isInFront());
    QVERIFY(loggedIn(h, "_LoginSource"));
    QCOMPARE(h.find<QLabel>("_lblCaption")->text(), QStringLiteral("登录成功.(buyer1)"));
}

void TestMainWindow::webLoginWithoutAnAccount()
{
    Harness h;
    // With no accounts stored, the login asks the user to pick one, loads nothing and leaves the
    // progress panel hidden.
    h.workspace.db().exec(QStringLiteral("delete from _Account"));
    h.open();
    h.start(0);
    QTest::mouseClick(h.find<QToolButton>("_LoginSource"), Qt::LeftButton);
    QCOMPARE(h.prompt.lastText(), QStringLiteral("请选择要登录的账号."));
    QVERIFY(h.loginBrowser.requests.isEmpty());
    QVERIFY(!h.window->progressPanel()->isVisible());
}

// "下载订单(买)" after the login: the list pages, the detail pages, and the
// bought list (and the sold list's association) refreshed.
void TestMainWindow::webDownloadFillsTheBoughtList()
{
    Harness h;
    storePasswords(h);
    h.open();
    h.start(0);
    QVERIFY(!h.find<QToolButton>("_GetOrders_Source")->isEnabled());
    logIn(h, "_LoginSource");
    const QString detail =
        QStringLiteral("http://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=");
    // One list page linking B9's detail page, with a grey right paging arrow. The test expects a
    // single list request.
    h.listBrowser.servePage = [&](const PageRequest &) {
        return QStringLiteral("<a href=\"%1B9\">卖家已发货</a>"
                              "<a class=\"paging-arrow paging-arrow-right-grey\"></a>")
            .arg(detail);
    };
    // The detail page gives the buyer's nick, the shipped state, the address line, order number
    // B9, a pay time yesterday and the amount paid.
    h.detailBrowser.servePage = [&](const PageRequest &) {
        return QStringLiteral(
                   "<a class=\"user-nick\" href=\"#\">buyer1</a>"
                   "<li class=\" current \"><span class=\"state\">卖家已发货</span></li>"
                   "<div class=\"tabs-panels\"><dt>收货地址:</dt><dd>张三，13800000001，，"
                   "杭州市文三路1号，310000</dd><div "
                   "class=\"misc-info\"><dt>订单编号:</dt><dd>B9</dd>"
                   "<dt>付款时间:</dt><dd>%1 09:30:00</dd></div><!-- end order-info -->"
                   "<tbody class=\"order\"><br>实付款:<strong>20.50</strong></tbody>")
            .arg(today(1));
    };
    // The download asks for confirmation naming the buyer account. The test then waits up to 10
    // seconds for the completion message.
    QTest::mouseClick(h.find<QToolButton>("_GetOrders_Source"), Qt::LeftButton);
    QVERIFY(h.prompt.shown.at(h.prompt.shown.size() - 1)
                .text.startsWith(QStringLiteral("是否要下载订单?   (淘宝账号:buyer1)")));
    QTRY_COMPARE_WITH_TIMEOUT(h.prompt.lastText(), QStringLiteral("下载完成，请确认."), 10000);
    QCOMPARE(h.listBrowser.requests.size(), 1);
    // B1 and B2 of the range were replaced by B9.
    QCOMPARE(h.bought()->rowCount(), 1);
    QCOMPARE(h.bought()->row(0).cellText(3), QStringLiteral("B9"));
    QVERIFY(!h.window->progressPanel()->isVisible());
}

void TestMainWindow::lookSurvivesARestart()
{
    Harness h;
    h.open();
    h.start(0);
    // Within the offscreen screen (800 x 600), which a restored geometry is
    // kept inside.
    h.window->setGeometry(20, 30, 760, 540);
    auto *splitter = h.window->sideSplitter();
    splitter->setSizes({120, 260});
    QCoreApplication::processEvents();
    // The toolbars keep the window at least as wide as they are.
    const QSize size = h.window->size();
    QCOMPARE(size.height(), 540);
    const QList<int> splitSizes = splitter->sizes();
    auto *sold = h.find<QTreeView>("_RzListViewObject");
    auto *bought = h.find<QTreeView>("_RzListViewSource");
    sold->setColumnWidth(3, 211);
    bought->setColumnWidth(11, 333);
    auto *soldHeader = sold->header();
    // Sorts the sold list descending by amount before the window is destroyed. reset() destroys
    // it, and the second window reads what the first one left in the store.
    QTest::mouseClick(soldHeader->viewport(), Qt::LeftButton, {},
                      QPoint(soldHeader->sectionViewportPosition(5) + 5, 5));
    QCOMPARE(h.soldCell(0, 5), QStringLiteral("30.00"));
    h.window.reset();

    h.open();
    h.start(0);
    QCoreApplication::processEvents();
    sold = h.find<QTreeView>("_RzListViewObject");
    bought = h.find<QTreeView>("_RzListViewSource");
    // The size, the splitter sizes and both widened columns come back. Column 1 keeps its default
    // of 90, and columns 7 and 17 stay hidden.
    QCOMPARE(h.window->size(), size);
    QCOMPARE(h.window->sideSplitter()->sizes(), splitSizes);
    QCOMPARE(sold->columnWidth(3), 211);
    QCOMPARE(bought->columnWidth(11), 333);
    // Untouched columns keep their defaults; hidden ones stay hidden.
    QCOMPARE(sold->columnWidth(1), 90);
    QVERIFY(sold->isColumnHidden(7));
    QVERIFY(sold->isColumnHidden(17));
    // Each side keeps its own sort: the sold list loads sorted high to low.
    QCOMPARE(sold->header()->sortIndicatorSection(), 5);
    QCOMPARE(sold->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(bought->header()->sortIndicatorSection(), -1);
    QCOMPARE(h.soldCell(0, 5), QStringLiteral("30.00"));
    QCOMPARE(h.soldCell(2, 5), QStringLiteral("10.40"));
}

void TestMainWindow::tickedRowsAreCounted()
{
    Harness h;
    h.open();
    h.start(0);
    auto *total = h.find<QLabel>("_PanelObject_Total");
    QCOMPARE(total->text(), QStringLiteral("当前显示: 共 3 项  已勾选 0 项"));
    QCOMPARE(h.find<QLabel>("_PanelSource_Total")->text(),
             QStringLiteral("当前显示: 共 2 项  已勾选 0 项"));
    // A tick in the list itself.
    h.sold()->setData(h.sold()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    QCOMPARE(total->text(), QStringLiteral("当前显示: 共 3 项  已勾选 1 项"));
    // The select menu's commands.
    h.action("_Obj_PopupMenuSelect", QStringLiteral("勾选所有(&Q)"))->trigger();
    QCOMPARE(total->text(), QStringLiteral("当前显示: 共 3 项  已勾选 3 项"));
    h.selectRows("_RzListViewObject", {0, 2});
    h.action("_Obj_PopupMenuSelect", QStringLiteral("选中取消勾选"))->trigger();
    QCOMPARE(total->text(), QStringLiteral("当前显示: 共 3 项  已勾选 1 项"));
    // A refresh ticks the rows anew: with the address association the two
    // sold orders whose supplier shipped or sent virtual goods are ready.
    h.find<QComboBox>("_Uniqid")->setCurrentIndex(1);
    QTest::mouseClick(h.find<QToolButton>("_RefeshObject"), Qt::LeftButton);
    QCOMPARE(total->text(), QStringLiteral("当前显示: 共 3 项  已勾选 2 项"));
    h.action("_Obj_PopupMenuSelect", QStringLiteral("取消勾选所有"))->trigger();
    QCOMPARE(total->text(), QStringLiteral("当前显示: 共 3 项  已勾选 0 项"));
}

void TestMainWindow::longNumbersFitTheirColumns()
{
    Harness h;
    // Order numbers run to 19 digits, waybills to 18 and more.
    const QString number = QStringLiteral("4016953489123456789");
    h.workspace.db().exec(
        QStringLiteral("update TB_Order_Source set bizOrderId='%1', bizOrderId_fk='%1',"
                       " logistics_id='%1'")
            .arg(number));
    h.workspace.db().exec(
        QStringLiteral("update TB_Order_Object set bizOrderId='%1', bizOrderId_fk='%1',"
                       " logistics_id='%1'")
            .arg(number));
    h.open();
    h.start(0);
    for (const char *name : {"_RzListViewSource", "_RzListViewObject"}) {
        // The widest cell as the view measures it (public in the base class).
        const auto *tree = h.find<QTreeView>(name);
        const QAbstractItemView *view = tree;
        // The model columns 4, 5 and 11 are shifted down by one to the view's column, since the
        // caption sits in column 0. Each column's width must be at least the width its widest cell
        // asks for.
        for (int column : {4, 5, 11}) { // order numbers and waybill, caption in column 0
            const int c = column - 1;
            QVERIFY2(view->sizeHintForColumn(c) <= tree->columnWidth(c),
                     qPrintable(QStringLiteral("%1 column %2 needs %3, has %4")
                                    .arg(QLatin1String(name))
                                    .arg(c)
                                    .arg(view->sizeHintForColumn(c))
                                    .arg(tree->columnWidth(c))));
        }
    }
}

void TestMainWindow::browserViewsExistBeforeTheFirstShow()
{
    // A stand-in for the web views; the real ones draw through textures.
    BrowserPanel::setViewFactory([](const QString &browserName, QWidget *parent) {
        auto *view = new QWidget(parent);
        view->setObjectName(browserName);
        return view;
    });
    Harness h;
    h.create();
    BrowserPanel::setViewFactory({});
    // The window was built but never shown, so it has no native window yet, yet each browser panel
    // already has its view.
    QVERIFY(!h.window->testAttribute(Qt::WA_WState_Created));
    for (const char *panel :
         {"_PanelWebBrowserSource", "_PanelWebBrowserGet", "_PanelWebBrowserSend"})
        QVERIFY(h.find<BrowserPanel>(panel)->view());
    h.window->show();
    h.start(0);
    h.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
    // Switching to debug mode brings the send browser to the front. The window's native id must
    // not change, and no child may have been made native.
    const WId native = h.window->winId();
    QTest::keyClick(h.window.get(), Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::processEvents();
    QCOMPARE(h.window->frontBrowser(), h.find<QWidget>("_PanelWebBrowserSend"));
    // The browser views were already in place: nothing was made native or
    // re-created.
    QCOMPARE(h.window->winId(), native);
    for (QWidget *child : h.window->findChildren<QWidget *>())
        QVERIFY2(!child->testAttribute(Qt::WA_NativeWindow), qPrintable(child->objectName()));
}

void TestMainWindow::selectedRowsStayReadable_data()
{
    QTest::addColumn<int>("tone");
    QTest::newRow("black") << int(RowRules::Tone::Black);
    QTest::newRow("red, ready to ship") << int(RowRules::Tone::Red);
    QTest::newRow("navy") << int(RowRules::Tone::Navy);
    QTest::newRow("orange, skipped") << int(RowRules::Tone::Skipped);
}

void TestMainWindow::selectedRowsStayReadable()
{
    QFETCH(int, tone);
    // Relative luminance and contrast ratio as the web's accessibility
    // guidelines reckon them; 3:1 is their floor for readable text.
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    auto contrast = [&](const QColor &a, const QColor &b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };

    // A subclass that makes the delegate's protected initStyleOption callable from the test.
    struct Delegate : OrderCellDelegate
    {
        using OrderCellDelegate::initStyleOption;
    } delegate;
    // A single cell holding a long order number and the tone under test, styled as selected.
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 1), QStringLiteral("4016953489123456789"));
    model.setData(model.index(0, 1), tone, OrderListModel::ToneRole);
    QTreeView view;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.state |= QStyle::State_Selected;
    delegate.initStyleOption(&option, model.index(0, 1));

    // The selected text keeps the normal text colour and must reach a 3:1 contrast against the
    // selection colour.
    const QColor text = option.palette.color(QPalette::HighlightedText);
    const QColor selection = option.palette.color(QPalette::Highlight);
    QCOMPARE(text, option.palette.color(QPalette::Text));
    QVERIFY2(contrast(text, selection) >= 3.0,
             qPrintable(QString::number(contrast(text, selection))));
    // The selection stands apart from every row fill.
    for (int row = 0; row < 6; ++row) {
        const RowRules::Rgb fill = RowRules::SetFillColor(row);
        QVERIFY(selection != QColor(fill.red, fill.green, fill.blue));
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
