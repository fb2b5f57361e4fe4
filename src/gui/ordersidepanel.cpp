/*
 * Builds the widgets of one order side, bought (Source) or sold: a tab page with a toolbar, a
 * filter bar, the OrderListView and a total bar, plus the context, select, delete and import
 * menus. nameOf gives each control the object name for its side. Command actions are recorded
 * under their command through addCommand for the controller to connect, and copy actions are kept
 * apart with their column tag as data. Controls for the sold side only are created only when
 * isSold() holds. filter() reads the current filter controls into a ListFilter.
 */
#include "ordersidepanel.h"

#include "commandstate.h"
#include "orderimages.h"
#include "orderlistview.h"
#include "toolbarbutton.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object names of a side's controls: the bought name, then the sold one.
QString nameOf(OrderSide side, const char *bought, const char *sold)
{
    // OrderSide::Source gives the bought name; any other side gives the sold one.
    return QString::fromLatin1(side == OrderSide::Source ? bought : sold);
}

QToolButton *dropDown(QToolBar *bar, const QString &caption, const QString &name, QMenu *menu)
{
    QToolButton *button = addToolbarButton(bar, caption, name);
    button->setMenu(menu);
    // InstantPopup opens the menu as soon as the button is pressed; the button has no action of
    // its own.
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

} // namespace

OrderSidePanel::OrderSidePanel(OrderSide side, QWidget *parent) : QWidget(parent), m_side(side)
{
    setObjectName(nameOf(side, "_PanelSource", "_PanelObject"));
    // The menus are built first because buildToolbar hands m_selectMenu, m_deleteMenu and
    // m_importMenu to its drop-down buttons.
    buildMenus();

    m_list = new OrderListView(this);
    m_list->setObjectName(nameOf(side, "_RzListViewSource", "_RzListViewObject"));

    auto *page = new QWidget;
    page->setObjectName(nameOf(side, "RzTabSheet1", "RzTabSheet2"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    pageLayout->setSpacing(2);
    pageLayout->addWidget(buildToolbar());
    pageLayout->addWidget(buildFilterBar());
    // Stretch 1 gives the list the spare height.
    pageLayout->addWidget(m_list, 1);
    pageLayout->addWidget(buildTotalBar());

    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->addTab(page,
                   isSold() ? QStringLiteral("已卖出的宝贝") : QStringLiteral("已买到的宝贝"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
}

QWidget *OrderSidePanel::buildToolbar()
{
    auto *bar = new QToolBar;
    bar->setObjectName(nameOf(m_side, "_SourceToolbar", "_ObjectToolbar"));
    bar->setIconSize(QSize(16, 16));
    m_toolbar = bar;

    bar->addWidget(
        new QLabel(isSold() ? QStringLiteral("淘宝账号(卖):") : QStringLiteral("淘宝账号(买):")));
    m_accounts = new QComboBox;
    m_accounts->setObjectName(nameOf(m_side, "_Users_SRC", "_Users_OBJ"));
    m_accounts->setMinimumWidth(160);
    m_accounts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    bar->addWidget(m_accounts);

    m_login = addToolbarButton(bar, QStringLiteral("登录"),
                               nameOf(m_side, "_LoginSource", "_LoginObject"));
    m_download = addToolbarButton(
        bar, isSold() ? QStringLiteral("下载订单(卖)") : QStringLiteral("下载订单(买)"),
        nameOf(m_side, "_GetOrders_Source", "_GetOrders_Object"));
    // Download starts disabled, and on the sold side so does batch send, until the controls are
    // enabled through setDownloadEnabled and setSendEnabled.
    setDownloadEnabled(false);
    if (isSold()) {
        m_send = addToolbarButton(bar, QStringLiteral("开始批量发货"), QStringLiteral("_Send"));
        setSendEnabled(false);
    }
    bar->addSeparator();
    m_refresh = addToolbarButton(bar, QStringLiteral("刷新"),
                                 nameOf(m_side, "_RefreshSource", "_RefeshObject"));
    m_selectButton = dropDown(bar, QStringLiteral("选择"),
                              nameOf(m_side, "_SelectButton", "_ObjSelectButton"), m_selectMenu);
    m_deleteButton = dropDown(bar, QStringLiteral("删除"),
                              nameOf(m_side, "_DeleteButton", "_ObjDeleteButton"), m_deleteMenu);
    bar->addSeparator();
    m_import = dropDown(bar, QStringLiteral("导入"), nameOf(m_side, "_Import", "_ObjImport"),
                        m_importMenu);
    m_export =
        addToolbarButton(bar, QStringLiteral("导出"), nameOf(m_side, "_export", "RzToolButton5"));

    // The bought toolbar ends with the hide-panel button. The association picker, the sending
    // check boxes and the hidden download button are built only for the sold side.
    if (!isSold()) {
        bar->addSeparator();
        m_hidePanel =
            addToolbarButton(bar, QStringLiteral("隐藏当前面板"), QStringLiteral("RzToolButton6"));
        return bar;
    }

    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" 关联值: ")));
    m_association = new QComboBox;
    m_association->setObjectName(QStringLiteral("_Uniqid"));
    // Item positions are the association modes: filter() passes the current index, and
    // setAssociationMode shows the join box for any index other than 0.
    m_association->addItems(RefreshQuery::associationItems());
    bar->addWidget(m_association);
    m_ignoreError = new QCheckBox(QStringLiteral("忽略发货错误"));
    m_ignoreError->setObjectName(QStringLiteral("_IgnoreError"));
    m_resend = new QCheckBox(QStringLiteral("修改已发订单"));
    m_resend->setObjectName(QStringLiteral("chkresend"));
    m_noFlag = new QCheckBox(QStringLiteral("不执行标旗"));
    m_noFlag->setObjectName(QStringLiteral("_chkTagColor"));
    m_noFlag->setToolTip(QStringLiteral("发货时，不备注旗帜，仅执行发货"));
    for (QCheckBox *box : {m_ignoreError, m_resend, m_noFlag})
        bar->addWidget(box);
    m_downTrades =
        addToolbarButton(bar, QStringLiteral("下载买家已付款订单"), QStringLiteral("_downtrades"));
    // A QToolBar shows its widgets through actions: hide the action.
    for (QAction *action : bar->actions()) {
        if (bar->widgetForAction(action) == m_downTrades)
            action->setVisible(false);
    }
    return bar;
}

QWidget *OrderSidePanel::buildFilterBar()
{
    m_filterBar = new QWidget;
    m_filterBar->setObjectName(nameOf(m_side, "_SourcePanelTop", "_ObjectPanelTop"));
    auto *row = new QHBoxLayout(m_filterBar);
    row->setContentsMargins(4, 2, 4, 2);

    row->addWidget(new QLabel(QStringLiteral("成交时间:")));
    m_dateFrom = new QDateEdit;
    m_dateFrom->setObjectName(nameOf(m_side, "_dealtime_s", "_obj_dealtime_s"));
    row->addWidget(m_dateFrom);
    row->addWidget(new QLabel(QStringLiteral("到")));
    m_dateTo = new QDateEdit;
    m_dateTo->setObjectName(nameOf(m_side, "_dealtime_e", "_obj_dealtime_e"));
    row->addWidget(m_dateTo);
    for (QDateEdit *edit : {m_dateFrom, m_dateTo}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
    }

    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("交易状态:")));
    const QString captions[5] = {QStringLiteral("卖家已发货"), QStringLiteral("买家已付款"),
                                 QStringLiteral("等待买家付款"), QStringLiteral("交易关闭"),
                                 QStringLiteral("交易成功")};
    // Codes 1 to 5 follow the captions. The sold side starts with code 2 ticked and the bought
    // side with code 1. The object names are "_op1" to "_op5", or "_obj_op1" to "_obj_op5" on the
    // sold side.
    for (int code = 1; code <= 5; ++code) {
        auto *box = new QCheckBox(captions[code - 1]);
        box->setObjectName((isSold() ? QStringLiteral("_obj_op") : QStringLiteral("_op")) +
                           QString::number(code));
        box->setChecked(code == (isSold() ? 2 : 1));
        m_status[code - 1] = box;
        row->addWidget(box);
    }
    if (isSold()) {
        m_join = new QCheckBox(QStringLiteral("仅显关联"));
        m_join->setObjectName(QStringLiteral("_Join"));
        // The join box starts hidden; the controller shows it once the association mode is
        // nonzero.
        m_join->setVisible(false);
        row->addSpacing(8);
        row->addWidget(m_join);
    }
    row->addSpacing(12);
    m_keyword = new QLineEdit;
    m_keyword->setObjectName(nameOf(m_side, "_SourceKeyword", "_ObjectKeyword"));
    m_keyword->setPlaceholderText(QStringLiteral("输入订单号、运单号码、收货人信息进行搜索"));
    m_keyword->setClearButtonEnabled(true);
    m_keyword->setMinimumWidth(260);
    row->addWidget(m_keyword, 1);
    m_search = new QToolButton;
    m_search->setObjectName(nameOf(m_side, "_SourceSearch", "_ObjectSearch"));
    m_search->setText(QStringLiteral("搜索"));
    row->addWidget(m_search);
    return m_filterBar;
}

QWidget *OrderSidePanel::buildTotalBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(nameOf(m_side, "_PanelSource_Bottom", "_PanelObject_Bottom"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    // This caption stands until the controller's first showCounts.
    m_total = new QLabel(QStringLiteral("当前显示: 共 0 项"));
    m_total->setObjectName(nameOf(m_side, "_PanelSource_Total", "_PanelObject_Total"));
    row->addWidget(m_total);
    row->addStretch(1);
    if (isSold()) {
        m_debugDetail = new QCheckBox(QStringLiteral("调试时,显示源代码"));
        m_debugDetail->setObjectName(QStringLiteral("_DebugDetail"));
        m_debugDetail->setVisible(false);
        row->addWidget(m_debugDetail);
        // The flag legend: the pictures with their colour names, nothing more.
        row->addWidget(new QLabel(QStringLiteral("备注旗帜:")));
        const QStringList names = OrderImages::flagColourNames();
        for (int i = 0; i < names.size(); ++i) {
            auto *flag = new QToolButton;
            flag->setAutoRaise(true);
            flag->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // 41 is RedFlagImage and the names come in picture order, so i from 0 to 4 gives
            // images 41 to 45.
            flag->setIcon(OrderImages::image(41 + i));
            flag->setText(names.at(i));
            row->addWidget(flag);
        }
    }
    return bar;
}

QAction *OrderSidePanel::addCommand(QMenu *menu, Command command, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    // The action is stored under its command in m_actions, which actions(command) reads for the
    // controller.
    m_actions.insert(command, action);
    return action;
}

QAction *OrderSidePanel::addNamedCommand(QMenu *menu, Command command, const QString &caption,
                                         const char *boughtName, const char *soldName)
{
    QAction *action = addCommand(menu, command, caption);
    // An empty name, as given for MarkVirtual's bought name, leaves the object name empty.
    action->setObjectName(nameOf(m_side, boughtName, soldName));
    return action;
}

void OrderSidePanel::buildMenus()
{
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(nameOf(m_side, "_PopupMenuSource", "_PopupMenuObject"));
    m_selectMenu = new QMenu(this);
    m_selectMenu->setObjectName(nameOf(m_side, "_PopupMenuSelect", "_Obj_PopupMenuSelect"));
    m_deleteMenu = new QMenu(this);
    m_deleteMenu->setObjectName(nameOf(m_side, "_PopupMenuDelete", "_obj_PopupMenuDelete"));

    QMenu *c = m_contextMenu;
    addCommand(c, SelectAll, QStringLiteral("全选(&A)"));
    c->addSeparator();
    addCommand(c, CheckAll, QStringLiteral("勾选所有(&Q)"));
    addCommand(c, UncheckAll, QStringLiteral("取消所有勾选"));
    c->addSeparator();
    addCommand(c, CheckSelected, QStringLiteral("选中-勾选"));
    addCommand(c, UncheckSelected, QStringLiteral("选中-取消勾选"));
    c->addSeparator();
    addCommand(c, DeleteSelected, QStringLiteral("删除选中项(&D)"));
    addCommand(c, DeleteAll, QStringLiteral("删除所有"));
    if (isSold())
        addNamedCommand(c, MarkVirtual, QStringLiteral("选中临时设为[虚拟物品](&W)"), "", "N53");
    c->addSeparator();
    QMenu *copy = c->addMenu(QStringLiteral("复制文本"));
    copy->setObjectName(nameOf(m_side, "_CopyMenuSource", "_CopyMenuObject"));
    const QString copyCaptions[15] = {
        QStringLiteral("复制 成交日期"),
        isSold() ? QStringLiteral("复制 订单号(卖)") : QStringLiteral("复制 订单号(买)"),
        isSold() ? QStringLiteral("复制 订单号(买)") : QStringLiteral("复制 订单号(卖)"),
        QStringLiteral("复制 金额(含运费)"),
        QStringLiteral("复制 运费"),
        QStringLiteral("复制 发货时间"),
        QStringLiteral("复制 发货方式"),
        QStringLiteral("复制 物流公司"),
        QStringLiteral("复制 运单号码"),
        QStringLiteral("复制 收货地址"),
        QStringLiteral("复制 收货人"),
        QStringLiteral("复制 手机"),
        QStringLiteral("复制 电话"),
        QStringLiteral("复制 卖家昵称"),
        QStringLiteral("复制 下单旺旺")};
    // Separators go before tags 6, 11 and 14. Tag 2 is always this side's own order number and tag
    // 3 the other side's, because captions 2 and 3 swap with the side.
    for (int tag = 1; tag <= 15; ++tag) {
        if (tag == 6 || tag == 11 || tag == 14)
            copy->addSeparator();
        QAction *action = copy->addAction(copyCaptions[tag - 1]);
        action->setData(tag);
        m_copyActions.append(action);
    }
    // "导入/导出": the imports carry their tag (0 replace, 1 append) as data.
    m_importExportMenu = c->addMenu(QStringLiteral("导入/导出"));
    m_importExportMenu->setObjectName(
        nameOf(m_side, "_ImportExportMenuSource", "_ImportExportMenuObject"));
    QMenu *io = m_importExportMenu;
    addNamedCommand(io, ImportFile, QStringLiteral("导入(&I)..."), "N3", "MenuItem53")->setData(0);
    addNamedCommand(io, ImportFile, QStringLiteral("导入(追加)..."), "N44", "MenuItem54")
        ->setData(1);
    io->addSeparator();
    addNamedCommand(io, ExportFile, QStringLiteral("导出(&O)..."), "O1", "MenuItem57");
    io->addSeparator();
    addNamedCommand(io, DownloadTemplate, QStringLiteral("下载导入文件样式模版..."), "N45",
                    "MenuItem55");
    c->addSeparator();
    addCommand(c, OpenOtherOrder,
               isSold() ? QStringLiteral("打开所选项网页地址-订单号[买](&R)")
                        : QStringLiteral("打开所选项网页地址-订单号[卖](&R)"));
    addCommand(c, OpenOwnOrder, QStringLiteral("打开所选项网页地址-订单号(&T)"));

    QMenu *s = m_selectMenu;
    // The 24 padding spaces widen the drop-down's item.
    addCommand(s, SelectAll, QStringLiteral("全选(&A)") + QString(24, QLatin1Char(' ')));
    s->addSeparator();
    addCommand(s, CheckAll, QStringLiteral("勾选所有(&Q)"));
    addCommand(s, UncheckAll, QStringLiteral("取消勾选所有"));
    s->addSeparator();
    addCommand(s, CheckSelected, QStringLiteral("选中勾选"));
    addCommand(s, UncheckSelected, QStringLiteral("选中取消勾选"));
    if (isSold()) {
        s->addSeparator();
        addNamedCommand(s, MarkVirtual, QStringLiteral("选中临时设为[虚拟物品](&W)"), "", "W1");
    }

    addCommand(m_deleteMenu, DeleteSelected,
               QStringLiteral("删除选中项(&D)") + QString(11, QLatin1Char(' ')));
    addCommand(m_deleteMenu, DeleteAll, QStringLiteral("删除所有"));

    // The toolbar's import drop-down repeats the ImportFile and DownloadTemplate commands of the
    // context submenu, with the same 0 or 1 data.
    m_importMenu = new QMenu(this);
    m_importMenu->setObjectName(nameOf(m_side, "_PopupMenuImport", "_Obj_PopupMenuImport"));
    QMenu *i = m_importMenu;
    addNamedCommand(i, ImportFile, QStringLiteral("导入(&I)...") + QString(11, QLatin1Char(' ')),
                    "N33", "MenuItem6")
        ->setData(0);
    addNamedCommand(i, ImportFile, QStringLiteral("导入(追加)..."), "N34", "MenuItem9")->setData(1);
    i->addSeparator();
    addNamedCommand(i, DownloadTemplate, QStringLiteral("下载导入文件样式模版..."), "N43",
                    "MenuItem11");
}

ListFilter OrderSidePanel::filter(const QString &shop) const
{
    ListFilter f;
    f.side = m_side;
    f.shop = shop;
    f.from = m_dateFrom->date();
    f.to = m_dateTo->date();
    // statuses gets the codes of the ticked boxes in ascending order; with none ticked it stays
    // empty.
    for (int code = 1; code <= 5; ++code) {
        if (m_status[code - 1]->isChecked())
            f.statuses.append(code);
    }
    f.keyword = m_keyword->text().trimmed();
    if (isSold()) {
        // An empty association picker (index -1) gives mode 0. The association and join filter are
        // set only for the sold side; the bought side keeps ListFilter's own values.
        f.association = m_association->currentIndex() < 0 ? 0 : m_association->currentIndex();
        f.joinOnly = m_join->isChecked();
    }
    return f;
}

void OrderSidePanel::setDownloadEnabled(bool enabled)
{
    // The two sides share one browser session: logging one in logs the other
    // out, which greys its download again.
    setCommandEnabled(m_download, enabled,
                      isSold()
                          ? QStringLiteral("请先登录卖家账号，再下载订单 (同一时间只能登录一边)")
                          : QStringLiteral("请先登录买家账号，再下载订单 (同一时间只能登录一边)"));
}

void OrderSidePanel::setSendEnabled(bool enabled)
{
    setCommandEnabled(m_send, enabled, QStringLiteral("请先登录卖家账号，再批量发货"));
}

void OrderSidePanel::setAccountPickerEnabled(bool enabled)
{
    setCommandEnabled(m_accounts, enabled, QStringLiteral("此账号已登录，注销登录后才能更换账号"));
}
