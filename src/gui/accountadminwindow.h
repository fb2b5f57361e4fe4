#pragma once

#include "accounts/accountstore.h"

#include <QDialog>
#include <QList>

class AccountDialog;
class Database;
class Prompt;
class QAction;
class QLabel;
class QShowEvent;
class QTreeWidget;
class Shell;

// TfrmAccountAdmin, "淘宝帐号管理": the list of Taobao accounts with adding,
// modifying and deleting. With the TOP API (interface type 1) it lists the
// seller accounts only.
//
// Use: construct it once and call exec() whenever the user opens it. exec()
// shows the window modally, loads the list afresh and returns when the user
// closes it (`_Close`, Escape or the window's close button); its result
// carries no meaning. The accounts may have changed in any case, so the
// caller reloads whatever shows them (the account pickers) afterwards.
class AccountAdminWindow : public QDialog
{
    Q_OBJECT
public:
    AccountAdminWindow(Database &db, Prompt &prompt, Shell &shell, const AppSettings &settings,
                       int interfaceType, QWidget *parent = nullptr);

    // The add/modify dialog this window opens (reused for every account).
    AccountDialog *accountDialog() const { return m_dialog; }

    // Loads the list from the store.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAction *makeAction(const QString &name, const QString &text);
    // The first selected row, or -1 when none is selected.
    int itemIndex() const;
    void addAccount();
    void modifyAccount();
    void deleteAccounts();
    void showStoreError(const QString &message);

    Prompt &m_prompt;
    AccountStore m_store;
    int m_interfaceType = 0;
    QList<AccountRecord> m_accounts; // the rows' accounts, in list order
    QTreeWidget *m_list = nullptr;
    QLabel *m_count = nullptr;
    AccountDialog *m_dialog = nullptr;
};
