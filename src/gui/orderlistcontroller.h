#pragma once

#include "orders/listlayout.h"
#include "windowcontext.h"

#include <QObject>
#include <QStringList>

class ListPrefetch;
class OrderListModel;
class OrderSidePanel;
class StoreError;

// The work behind one order side: its list model, the refresh with the side's
// filters, the account picker and the list commands (select, check, delete,
// copy, open the order page, sort, and the CSV export, import and template).
class OrderListController : public QObject
{
    Q_OBJECT
public:
    OrderListController(OrderSidePanel *panel, WindowContext context, QObject *parent = nullptr);

    OrderSidePanel *panel() const { return m_panel; }
    OrderListModel *model() const { return m_model; }
    OrderSide side() const;

    // RefreshData of this side.
    void RefreshData();
    // The same, showing the rows read ahead when they are the ones it would
    // read.
    void refreshWith(ListPrefetch *prefetch);

    // Fills the account picker without running its change handler; the
    // stored password texts are its companion list (same positions).
    void setAccounts(const QStringList &names, int selected,
                     const QStringList &storedPasswords = QStringList());
    // The picker's current account name, trimmed ("" when none).
    QString chosenAccount() const;
    // The stored (enciphered) password of the picker's current account.
    QString chosenPassword() const;

    // The association mode without running its change handler (start-up).
    void setAssociationMode(int mode);

    // The total bar's caption for the rows now in the list, with the rows
    // ticked among them.
    void updateTotal();

signals:
    // Bought orders came from a file: the sold list's association may differ.
    void boughtOrdersImported();
    // The chosen account of this side changed (TLOGIN holds it now).
    void accountChanged();

private:
    void accountPicked();
    void associationPicked();
    void refreshClicked();
    void showContextMenu(const QPoint &position);
    void selectAll();
    void deleteSelected();
    void deleteAll();
    void copyColumn(int subItem);
    void openOrderPage(int subItem);
    void sortByColumn(int column);
    // Sorts the rows again by the column the header shows, after a refresh.
    void keepSort();
    // The total caption with the ticked rows counted now.
    void showCounts();
    void ExportCSV(const QString &prefix);
    void ImportData(bool append);
    void DownloadTemplate();
    // The controller of the other order side (both are children of the
    // window), or nullptr.
    void showStoreError(const StoreError &error);
    void connectCommands();

    OrderSidePanel *m_panel;
    WindowContext m_context;
    OrderListModel *m_model;
    QStringList m_storedPasswords; // _Users_SRC_Value / _Users_OBJ_Value
    int m_shownTotal = 0;          // the total as the last refresh left it
};
