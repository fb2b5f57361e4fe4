/*
 * Connects one OrderSidePanel's widgets to an OrderListModel made for the panel's side, and runs
 * the list commands against the store, prompt, clipboard and shell held in the WindowContext. The
 * constructor connects the refresh and search buttons, the pickers, the header and the context
 * menu, and connectCommands connects every action the panel lists for each command. A refresh goes
 * through refreshWith, which reads rows through OrderListRefresh with the panel's filter. When the
 * refresh ran, keepSort reapplies the header's sort and updateTotal records the shown total. The
 * caption is redrawn from m_shownTotal and the model's GetItemCount after every check-state change
 * or model reset. Each command that writes to the store catches StoreError, logs the statement and
 * shows the message.
 */
#include "orderlistcontroller.h"

#include "config/appsettings.h"
#include "orderlistview.h"
#include "orders/listoperations.h"
#include "orders/orderexport.h"
#include "orders/orderimport.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "ordersidepanel.h"
#include "platform/appinfo.h"
#include "platform/clock.h"
#include "session/debuglog.h"
#include "session/longoperation.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "session/sessionstate.h"
#include "session/shell.h"
#include "store/parameters.h"
#include "store/storeerror.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

OrderListController::OrderListController(OrderSidePanel *panel, WindowContext context,
                                         QObject *parent)
    : QObject(parent), m_panel(panel), m_context(context),
      m_model(new OrderListModel(panel->side(), this))
{
    // The view gets the model before any connection is made, because setOrderModel applies the
    // layout's column widths and the commands read the view's selection model.
    m_panel->list()->setOrderModel(m_model);
    connect(m_panel->refreshButton(), &QToolButton::clicked, this,
            &OrderListController::refreshClicked);
    // The search button and Enter in the keyword box refresh directly, without the
    // running-operation check that refreshClicked makes.
    connect(m_panel->searchButton(), &QToolButton::clicked, this,
            &OrderListController::RefreshData);
    connect(m_panel->keyword(), &QLineEdit::returnPressed, this, &OrderListController::RefreshData);
    connect(m_panel->accountPicker(), &QComboBox::activated, this,
            &OrderListController::accountPicked);
    // The join box and association picker are built only for the sold side, so they are connected
    // only there.
    if (m_panel->isSold()) {
        connect(m_panel->joinBox(), &QCheckBox::clicked, this, &OrderListController::RefreshData);
        connect(m_panel->associationPicker(), &QComboBox::activated, this,
                &OrderListController::associationPicked);
    }
    // The view emits customContextMenuRequested because its context menu policy is
    // Qt::CustomContextMenu.
    connect(m_panel->list(), &QWidget::customContextMenuRequested, this,
            &OrderListController::showContextMenu);
    // Header clicks go to sortByColumn, which sorts the model itself and then sets the header's
    // sort indicator.
    connect(m_panel->list()->header(), &QHeaderView::sectionClicked, this,
            &OrderListController::sortByColumn);
    connectCommands();
    // The ticked count follows every tick, the commands and a refresh.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // An empty roles list means any role may have changed, so it also recounts; a
                // change limited to other roles, such as display text, leaves the caption alone.
                if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
                    showCounts();
            });
    // After a reset, showCounts reuses m_shownTotal, which only updateTotal changes.
    connect(m_model, &QAbstractItemModel::modelReset, this, &OrderListController::showCounts);
}

OrderSide OrderListController::side() const
{
    return m_panel->side();
}

void OrderListController::connectCommands()
{
    using C = OrderSidePanel;
    OrderListView *list = m_panel->list();
    // actions(command) gives a list, so every action returned for a command is connected to the
    // same handler, e.g. SelectAll from both the context menu and the select drop-down.
    auto on = [this](C::Command command, auto handler) {
        for (QAction *action : m_panel->actions(command))
            connect(action, &QAction::triggered, this, handler);
    };
    on(C::SelectAll, [this] { selectAll(); });
    on(C::CheckAll, [this] { m_model->setAllChecked(true); });
    on(C::UncheckAll, [this] { m_model->setAllChecked(false); });
    on(C::CheckSelected,
       [this, list] { m_model->setCheckedRows(list->selectedRowNumbers(), true); });
    on(C::UncheckSelected,
       [this, list] { m_model->setCheckedRows(list->selectedRowNumbers(), false); });
    on(C::DeleteSelected, [this] { deleteSelected(); });
    on(C::DeleteAll, [this] { deleteAll(); });
    on(C::OpenOwnOrder, [this] { openOrderPage(SubItem::OwnOrder); });
    on(C::OpenOtherOrder, [this] { openOrderPage(SubItem::OtherOrder); });
    // Each copy action carries its column tag, 1 to 15, as data from buildMenus; that tag is the
    // sub-item copyColumn reads.
    for (QAction *action : m_panel->copyActions()) {
        const int tag = action->data().toInt();
        connect(action, &QAction::triggered, this, [this, tag] { copyColumn(tag); });
    }

    // The toolbar's export proposes "已买_"/"已卖_"; the sold context menu's
    // export proposes no prefix at all.
    const bool bought = side() == OrderSide::Source;
    connect(m_panel->exportButton(), &QToolButton::clicked, this, [this, bought] {
        ExportCSV(bought ? QStringLiteral("已买_") : QStringLiteral("已卖_"));
    });
    on(C::ExportFile, [this, bought] { ExportCSV(bought ? QStringLiteral("已买_") : QString()); });
    // An import action whose data is 1 appends; 0 or any other value replaces.
    for (QAction *action : m_panel->actions(C::ImportFile)) {
        const bool append = action->data().toInt() == 1;
        connect(action, &QAction::triggered, this, [this, append] { ImportData(append); });
    }
    on(C::DownloadTemplate, [this] { DownloadTemplate(); });
}

void OrderListController::RefreshData()
{
    refreshWith(nullptr);
}

void OrderListController::refreshWith(ListPrefetch *prefetch)
{
    // The shop is read from this side's login state: SourceShop for the bought side, ObjectShop
    // for the sold one. accountPicked writes it there first.
    const LoginState &login = m_context.state.TLOGIN;
    const QString shop = side() == OrderSide::Source ? login.SourceShop : login.ObjectShop;
    OrderListRefresh refresh(m_context);
    // Sort and total are updated only when the refresh ran; otherwise the list and caption stay as
    // they were.
    if (refresh.RefreshData(m_panel->filter(shop), *m_model, prefetch).ran()) {
        keepSort();
        updateTotal();
    }
}

void OrderListController::updateTotal()
{
    // The total is fixed at the model's size after a refresh, so later ticks change only the
    // ticked count in the caption.
    m_shownTotal = m_model->size();
    showCounts();
}

void OrderListController::showCounts()
{
    m_panel->totalLabel()->setText(
        OrderListRefresh::totalCaption(m_shownTotal, m_model->GetItemCount()));
}

void OrderListController::refreshClicked()
{
    // A manual refresh is ignored while an operation runs.
    if (!isOperationRunning(m_context))
        RefreshData();
}

void OrderListController::setAccounts(const QStringList &names, int selected,
                                      const QStringList &storedPasswords)
{
    // Passwords are matched to names by position: chosenPassword indexes this list with the
    // picker's current index.
    m_storedPasswords = storedPasswords;
    QComboBox *picker = m_panel->accountPicker();
    // The blocker keeps the picker's signals silent while it is cleared and refilled.
    const QSignalBlocker blocker(picker);
    picker->clear();
    picker->addItems(names);
    picker->setCurrentIndex(selected);
}

QString OrderListController::chosenAccount() const
{
    const QComboBox *picker = m_panel->accountPicker();
    // An empty picker or index -1 gives an empty name.
    return picker->count() > 0 && picker->currentIndex() >= 0 ? picker->currentText().trimmed()
                                                              : QString();
}

QString OrderListController::chosenPassword() const
{
    const int index = m_panel->accountPicker()->currentIndex();
    // An index past the end of the password list gives an empty text, e.g. three names, two
    // passwords and index 2.
    return index >= 0 && index < m_storedPasswords.size() ? m_storedPasswords.at(index) : QString();
}

void OrderListController::setAssociationMode(int mode)
{
    QComboBox *picker = m_panel->associationPicker();
    const QSignalBlocker blocker(picker);
    // A mode outside the items falls back to 0, e.g. mode 7 with three items; the join box is
    // shown only for a nonzero mode.
    picker->setCurrentIndex(mode >= 0 && mode < picker->count() ? mode : 0);
    m_panel->joinBox()->setVisible(picker->currentIndex() != 0);
}

void OrderListController::accountPicked()
{
    // The name and its shop go into the shared login state before the refresh, because refreshWith
    // reads the shop from there.
    LoginState &login = m_context.state.TLOGIN;
    const QString name = chosenAccount();
    const bool bought = side() == OrderSide::Source;
    (bought ? login.SourceName : login.ObjectName) = name;
    (bought ? login.SourceShop : login.ObjectShop) = shopNameOf(name);
    // A failed save is reported, but the signal and the refresh still happen.
    try {
        SetParameter(m_context.db,
                     bought ? ParameterKey::LastBuyerAccount : ParameterKey::LastSellerAccount,
                     name);
    } catch (const StoreError &error) {
        showStoreError(error);
    }
    emit accountChanged();
    RefreshData();
}

void OrderListController::associationPicked()
{
    // Here the refresh runs first and the mode is saved afterwards, so a save error is shown over
    // the refreshed list.
    const int mode = m_panel->associationPicker()->currentIndex();
    m_panel->joinBox()->setVisible(mode != 0);
    RefreshData();
    try {
        SetParameter(m_context.db, ParameterKey::AssociationMode, QString::number(mode));
    } catch (const StoreError &error) {
        showStoreError(error);
    }
}

void OrderListController::showContextMenu(const QPoint &position)
{
    // The request's position is in viewport coordinates, so it is mapped to the screen for popup.
    m_panel->contextMenu()->popup(m_panel->list()->viewport()->mapToGlobal(position));
}

void OrderListController::selectAll()
{
    m_panel->list()->selectAll();
    m_panel->list()->setFocus();
}

void OrderListController::deleteSelected()
{
    // The lists do not change under a running operation.
    if (isOperationRunning(m_context))
        return;
    // selectedRowNumbers gives the rows sorted in ascending order.
    const QList<int> selected = m_panel->list()->selectedRowNumbers();
    try {
        const bool deleted = ListOperations::Exec_DeleteItem(
            m_context.db, m_context.prompt, ListOperations::tableOf(side()),
            QStringLiteral("订单号"), SubItem::Uniqid, SubItem::OwnOrder, *m_model, selected);
        // Exec_DeleteItem returns whether anything was deleted; only then is the list read again.
        // With nothing selected, focus goes back to the list.
        if (selected.isEmpty())
            m_panel->list()->setFocus();
        if (deleted)
            RefreshData();
    } catch (const StoreError &error) {
        showStoreError(error);
    }
}

void OrderListController::deleteAll()
{
    if (isOperationRunning(m_context))
        return;
    const LoginState &login = m_context.state.TLOGIN;
    const QString account = side() == OrderSide::Source ? login.SourceName : login.ObjectName;
    try {
        // On success the model is cleared in place and the total recounted, without reading the
        // store again.
        if (ListOperations::deleteAll(m_context.db, m_context.prompt, side(), account)) {
            m_model->clear();
            updateTotal();
        }
    } catch (const StoreError &error) {
        showStoreError(error);
    }
}

void OrderListController::copyColumn(int subItem)
{
    const QString text =
        ListOperations::copyText(*m_model, m_panel->list()->selectedRowNumbers(), subItem);
    // An empty text leaves the clipboard unchanged.
    if (!text.isEmpty())
        m_context.clipboard.setText(text);
}

void OrderListController::openOrderPage(int subItem)
{
    const QList<int> selected = m_panel->list()->selectedRowNumbers();
    if (selected.isEmpty())
        return;
    // Only the first selected row, the lowest row number, is opened. The URL is built from the
    // trade host setting and that row's sub-item text; an invalid URL opens nothing.
    const QUrl url =
        ListOperations::orderDetailUrl(m_context.settings.web.tradeHost,
                                       m_model->row(selected.first()).subItem(subItem).toString());
    if (url.isValid())
        openAddress(m_context.shell, m_context.prompt, url);
}

void OrderListController::sortByColumn(int column)
{
    // One direction flag serves both lists and flips after every sort.
    const bool ascending = m_context.state.ListSortAscending;
    m_model->sortByColumn(column, ascending);
    m_panel->list()->showSort(column, ascending);
    m_context.state.ListSortAscending = !ascending;
}

void OrderListController::keepSort()
{
    const OrderListView *list = m_panel->list();
    // A sort column of -1 means no sort yet, and the rows stay in the order they were read.
    if (list->sortColumn() >= 0)
        m_model->sortByColumn(list->sortColumn(), list->sortAscending());
}

void OrderListController::ExportCSV(const QString &prefix)
{
    // The bought list is not written while an operation is running.
    if (side() == OrderSide::Source && isOperationRunning(m_context))
        return;
    // The clock's date is passed in along with the prefix.
    OrderExport::ExportCSV(*m_model, prefix, m_context.prompt, m_context.clock.today());
}

void OrderListController::ImportData(bool append)
{
    OrderImport import(m_context);
    const OperationOutcome result = import.ImportData(side(), append);
    // When the import did not run at all, nothing is refreshed. Once it ran, the list is read
    // again even if it failed, but the signal is sent only on success.
    if (!result.ran())
        return;
    RefreshData();
    // New bought orders may change what the sold orders are associated with.
    if (!result.failed() && side() == OrderSide::Source)
        emit boughtOrdersImported();
}

void OrderListController::DownloadTemplate()
{
    OrderExport::DownloadTemplate(side(), m_context.prompt);
}

void OrderListController::showStoreError(const StoreError &error)
{
    // The log gets "ERR:" and the failing statement; the user sees only the error message, under
    // the application title.
    m_context.log.append(QStringLiteral("ERR:") + error.statement());
    m_context.prompt.message(error.message(), Prompt::Icon::Error, AppInfo::title());
}
