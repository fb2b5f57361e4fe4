/*
 * Shows the stored accounts of one interface type in a dialog with toolbar, right-click and
 * double-click commands to add, modify and delete them. Every non-spontaneous showing reloads
 * m_accounts from the account store and rebuilds the list from it in the same order, so list row N
 * stands for m_accounts[N]; modify and delete rely on that to turn selected rows back into
 * records. Adding and modifying share one AccountDialog created once, and the list is rebuilt
 * after it is accepted or after a deletion. Store failures while listing or deleting are shown in
 * a message box instead of being passed on.
 */
#include "accountadminwindow.h"

#include "accountdialog.h"
#include "orderimages.h"
#include "platform/appinfo.h"
#include "session/prompt.h"
#include "store/storeerror.h"

#include <QAction>
#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// Row backgrounds, by row index modulo 6.
const std::array<QColor, 6> &rowColours()
{
    // Built once on first use; refresh cycles through the six colours by row.
    static const std::array<QColor, 6> colours = {
        QColor(240, 255, 240), QColor(255, 255, 240), QColor(255, 240, 240),
        QColor(240, 255, 255), QColor(240, 240, 255), QColor(255, 240, 255),
    };
    return colours;
}

// Buyer accounts are written in navy.
const QColor BuyerText(0, 0, 128);

// The visible columns and their widths; the password column only shows a mask.
struct Column
{
    const char *caption;
    int width;
};
// The widths add up to 645 pixels, which sets the window's starting width.
const Column Columns[] = {{"淘宝会员名", 200}, {"密码", 100}, {"帐号用途", 230}, {"描述", 115}};

} // namespace

AccountAdminWindow::AccountAdminWindow(Database &db, Prompt &prompt, Shell &shell,
                                       const AppSettings &settings, int interfaceType,
                                       QWidget *parent)
    : QDialog(parent), m_prompt(prompt), m_store(db, settings), m_interfaceType(interfaceType)
{
    setObjectName(QStringLiteral("TfrmAccountAdmin"));
    setWindowTitle(QStringLiteral("淘宝帐号管理"));
    setModal(true);

    QAction *add = makeAction(QStringLiteral("_Add"), QStringLiteral("添加淘宝帐号"));
    QAction *modify = makeAction(QStringLiteral("_Modi"), QStringLiteral("修改淘宝帐号"));
    QAction *remove = makeAction(QStringLiteral("_Del"), QStringLiteral("删除淘宝帐号"));
    QAction *close = makeAction(QStringLiteral("_Close"), QStringLiteral("关闭"));
    connect(add, &QAction::triggered, this, &AccountAdminWindow::addAccount);
    connect(modify, &QAction::triggered, this, &AccountAdminWindow::modifyAccount);
    connect(remove, &QAction::triggered, this, &AccountAdminWindow::deleteAccounts);
    connect(close, &QAction::triggered, this, &AccountAdminWindow::reject);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addAction(add);
    toolBar->addAction(modify);
    toolBar->addAction(remove);
    toolBar->addSeparator();
    toolBar->addAction(close);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("_RzListView"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    // Several rows can be selected for deletion; modify uses only the first selected row.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setIconSize(QSize(16, 16));
    QStringList captions;
    for (const Column &column : Columns)
        captions.append(QString::fromUtf8(column.caption));
    m_list->setHeaderLabels(captions);
    int listWidth = 0;
    for (int c = 0; c < int(std::size(Columns)); ++c) {
        m_list->header()->resizeSection(c, Columns[c].width);
        listWidth += Columns[c].width;
    }
    // The last column stretches beyond its 115 pixels to fill any extra width.
    m_list->header()->setStretchLastSection(true); // the last column reaches the edge
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &AccountAdminWindow::modifyAccount);

    // The pop-up menu repeats the toolbar's commands and adds "select all".
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu"));
    QAction *n1 = makeAction(QStringLiteral("N1"), QStringLiteral("添加淘宝帐号"));
    QAction *n2 = makeAction(QStringLiteral("N2"), QStringLiteral("修改淘宝帐号"));
    QAction *n3 = makeAction(QStringLiteral("N3"), QStringLiteral("删除淘宝帐号"));
    QAction *n6 = makeAction(QStringLiteral("N6"), QStringLiteral("全选(&A)"));
    connect(n1, &QAction::triggered, this, &AccountAdminWindow::addAccount);
    connect(n2, &QAction::triggered, this, &AccountAdminWindow::modifyAccount);
    connect(n3, &QAction::triggered, this, &AccountAdminWindow::deleteAccounts);
    // Selects every row, e.g. before deleting them all.
    connect(n6, &QAction::triggered, m_list, &QTreeWidget::selectAll);
    popup->addAction(n1);
    popup->addAction(n2);
    popup->addAction(n3);
    popup->addSeparator();
    popup->addAction(n6);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, popup, [this, popup](const QPoint &pos) {
        // The position arrives in the viewport's coordinates, so it is mapped from the viewport,
        // not the tree widget.
        popup->popup(m_list->viewport()->mapToGlobal(pos));
    });

    auto *statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("_StatusBar"));
    statusBar->setSizeGripEnabled(false);
    m_count = new QLabel(statusBar);
    m_count->setObjectName(QStringLiteral("_StatusBarPanel"));
    statusBar->addWidget(m_count, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_list, 1);
    layout->addWidget(statusBar);
    // 645 plus both frame edges plus 24 pixels of room; the height is fixed at 420.
    resize(listWidth + 2 * m_list->frameWidth() + 24, 420);

    // Owned by this window, so it is destroyed with it and reused for every add and modify.
    m_dialog = new AccountDialog(db, prompt, shell, settings, interfaceType, this);
}

QAction *AccountAdminWindow::makeAction(const QString &name, const QString &text)
{
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    return action;
}

void AccountAdminWindow::showEvent(QShowEvent *event)
{
    // Restoring a minimized window is no new showing.
    if (!event->spontaneous())
        refresh();
    QDialog::showEvent(event);
}

void AccountAdminWindow::refresh()
{
    m_list->clear();
    // Cleared before loading, so a failed load leaves both the list and m_accounts empty and still
    // aligned.
    m_accounts.clear();
    try {
        m_accounts = m_store.list(m_interfaceType);
    } catch (const StoreError &error) {
        showStoreError(error.message());
    }

    const QIcon icon = OrderImages::image(OrderImages::AccountImage);
    QList<QTreeWidgetItem *> items;
    items.reserve(m_accounts.size());
    for (const AccountRecord &account : std::as_const(m_accounts)) {
        auto *item = new QTreeWidgetItem(
            {account.userName, QStringLiteral("********"), account.useText(), account.remark});
        item->setIcon(0, icon);
        // items.size() is this row's index, so rows 0 and 6 share a colour.
        const QColor background = rowColours()[items.size() % 6];
        for (int c = 0; c < m_list->columnCount(); ++c) {
            item->setBackground(c, background);
            // Only buyer rows get the navy text; the background is set for every column.
            if (account.ntype == AccountRecord::Buyer)
                item->setForeground(c, BuyerText);
        }
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    m_count->setText(QStringLiteral(" 共 %1 项").arg(m_accounts.size()));
}

// Returns the first selected row in list order, or -1 when nothing is selected.
int AccountAdminWindow::itemIndex() const
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        if (m_list->topLevelItem(row)->isSelected())
            return row;
    }
    return -1;
}

void AccountAdminWindow::addAccount()
{
    m_dialog->prepareAdd();
    // A cancelled dialog leaves the list as it was.
    if (m_dialog->exec() == QDialog::Accepted)
        refresh();
}

void AccountAdminWindow::modifyAccount()
{
    const int index = itemIndex();
    if (index < 0) {
        m_prompt.message(QStringLiteral("请选择要修改的淘宝帐号."), Prompt::Icon::Warning,
                         Prompt::defaultCaption());
        return;
    }
    // Relies on row index and m_accounts index being the same record.
    m_dialog->prepareModify(m_accounts.at(index));
    if (m_dialog->exec() == QDialog::Accepted)
        refresh();
}

void AccountAdminWindow::deleteAccounts()
{
    const int index = itemIndex();
    if (index < 0) {
        m_prompt.message(QStringLiteral("请选择要删除的项"), Prompt::Icon::Warning,
                         Prompt::defaultCaption());
        m_list->setFocus(Qt::OtherFocusReason);
        return;
    }
    QList<qint64> uniqids;
    // Collects the uniqid of every selected row, not just the first.
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        if (m_list->topLevelItem(row)->isSelected())
            uniqids.append(m_accounts.at(row).uniqid);
    }
    // One selected row names that account; three rows give "是否要删除选中的 3 个项?".
    const QString question = uniqids.size() == 1
                                 ? QStringLiteral("是否要删除: ") + m_accounts.at(index).userName
                                 : QStringLiteral("是否要删除选中的 %1 个项?").arg(uniqids.size());
    if (!m_prompt.ask(question, Prompt::Icon::Question, Prompt::defaultCaption()))
        return;
    try {
        // The orders downloaded with these accounts stay in the store.
        m_store.remove(uniqids);
    } catch (const StoreError &error) {
        showStoreError(error.message());
        // Returns without refreshing, so the list still shows the accounts that failed to delete.
        return;
    }
    // Reloaded from the store rather than removing rows by hand, which keeps rows and m_accounts
    // aligned.
    refresh();
}

void AccountAdminWindow::showStoreError(const QString &message)
{
    // Uses the program's title as caption, unlike the selection warnings, which use the default
    // caption.
    m_prompt.message(message, Prompt::Icon::Error, AppInfo::title());
}
