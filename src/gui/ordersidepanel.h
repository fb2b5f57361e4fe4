#pragma once

#include "orders/refreshquery.h"

#include <QMultiHash>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class OrderListView;

// One side of the main window: the tab with its toolbar, filter bar, list and
// total bar, and the list's menus. Built twice: the bought side above the sold
// side. It holds widgets only; OrderListController gives them their work.
class OrderSidePanel : public QWidget
{
    Q_OBJECT
public:
    OrderSidePanel(OrderSide side, QWidget *parent = nullptr);

    OrderSide side() const { return m_side; }
    bool isSold() const { return m_side == OrderSide::Object; }

    // The filters as the controls hold them now (the shop is the caller's).
    ListFilter filter(const QString &shop) const;

    QTabWidget *tabs() const { return m_tabs; }
    QWidget *toolbar() const { return m_toolbar; }
    QWidget *filterBar() const { return m_filterBar; }
    OrderListView *list() const { return m_list; }
    QComboBox *accountPicker() const { return m_accounts; }
    QToolButton *loginButton() const { return m_login; }
    QToolButton *downloadButton() const { return m_download; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *importButton() const { return m_import; }
    QToolButton *exportButton() const { return m_export; }
    QToolButton *hidePanelButton() const { return m_hidePanel; } // bought side only
    QDateEdit *dateFrom() const { return m_dateFrom; }
    QDateEdit *dateTo() const { return m_dateTo; }
    QCheckBox *statusBox(int code) const { return m_status[code - 1]; }
    QLineEdit *keyword() const { return m_keyword; }
    QToolButton *searchButton() const { return m_search; }
    QLabel *totalLabel() const { return m_total; }

    // The commands that wait for a login. Each disabled one says why in its
    // tooltip: the download and (in web mode) the batch need this side's
    // account logged in; the account cannot change while it is logged in.
    void setDownloadEnabled(bool enabled);
    void setSendEnabled(bool enabled); // sold side only
    void setAccountPickerEnabled(bool enabled);

    // Sold side only.
    QToolButton *sendButton() const { return m_send; }
    QComboBox *associationPicker() const { return m_association; }
    QCheckBox *joinBox() const { return m_join; }
    QCheckBox *ignoreErrorBox() const { return m_ignoreError; }
    QCheckBox *resendBox() const { return m_resend; }
    QCheckBox *noFlagBox() const { return m_noFlag; }
    QToolButton *downTradesButton() const { return m_downTrades; }
    QCheckBox *debugDetailBox() const { return m_debugDetail; }

    // The list commands. Each has an item in the context menu and most one in
    // a toolbar drop-down, with captions of their own.
    enum Command {
        SelectAll,
        CheckAll,
        UncheckAll,
        CheckSelected,
        UncheckSelected,
        DeleteSelected,
        DeleteAll,
        MarkVirtual, // sold side: "选中临时设为[虚拟物品](&W)"
        OpenOwnOrder,
        OpenOtherOrder,
        ImportFile,       // the item's data is its tag: 0 replace, 1 append
        DownloadTemplate, // "下载导入文件样式模版..."
        ExportFile,       // the context menu's "导出(&O)..."
    };
    QList<QAction *> actions(Command command) const { return m_actions.values(command); }
    // The copy items of the "复制文本" submenu; the data of each is its tag
    // (the sub-item it copies, 1 to 15).
    QList<QAction *> copyActions() const { return m_copyActions; }

    QMenu *contextMenu() const { return m_contextMenu; }
    QMenu *selectMenu() const { return m_selectMenu; }
    QMenu *deleteMenu() const { return m_deleteMenu; }
    // The drop-down of the toolbar's "导入" and the context menu's submenu
    // "导入/导出".
    QMenu *importMenu() const { return m_importMenu; }
    QMenu *importExportMenu() const { return m_importExportMenu; }

private:
    QWidget *buildToolbar();
    QWidget *buildFilterBar();
    QWidget *buildTotalBar();
    void buildMenus();
    QAction *addCommand(QMenu *menu, Command command, const QString &caption);
    QAction *addNamedCommand(QMenu *menu, Command command, const QString &caption,
                             const char *boughtName, const char *soldName);

    OrderSide m_side;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_filterBar = nullptr;
    OrderListView *m_list = nullptr;
    QComboBox *m_accounts = nullptr;
    QToolButton *m_login = nullptr;
    QToolButton *m_download = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_selectButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QToolButton *m_import = nullptr;
    QToolButton *m_export = nullptr;
    QToolButton *m_hidePanel = nullptr;
    QDateEdit *m_dateFrom = nullptr;
    QDateEdit *m_dateTo = nullptr;
    QCheckBox *m_status[5] = {};
    QLineEdit *m_keyword = nullptr;
    QToolButton *m_search = nullptr;
    QLabel *m_total = nullptr;
    QToolButton *m_send = nullptr;
    QComboBox *m_association = nullptr;
    QCheckBox *m_join = nullptr;
    QCheckBox *m_ignoreError = nullptr;
    QCheckBox *m_resend = nullptr;
    QCheckBox *m_noFlag = nullptr;
    QToolButton *m_downTrades = nullptr;
    QCheckBox *m_debugDetail = nullptr;
    QMultiHash<int, QAction *> m_actions;
    QList<QAction *> m_copyActions;
    QMenu *m_contextMenu = nullptr;
    QMenu *m_selectMenu = nullptr;
    QMenu *m_deleteMenu = nullptr;
    QMenu *m_importMenu = nullptr;
    QMenu *m_importExportMenu = nullptr;
};
