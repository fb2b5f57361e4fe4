#pragma once

#include "accounts/accountstore.h"
#include "config/appsettings.h"

#include <QDialog>

class Database;
class Prompt;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QShowEvent;
class SecretField;
class Shell;

// TfrmAccountModi: adds or modifies one Taobao account. The caller prepares
// it with prepareAdd() or prepareModify() and then shows it modally; it
// closes with Accepted once the account was written.
//
// With the TOP API (interface type 1) the account is always a seller account
// and the shop authorization group is shown; otherwise the group is hidden
// and the use can be chosen.
class AccountDialog : public QDialog
{
    Q_OBJECT
public:
    AccountDialog(Database &db, Prompt &prompt, Shell &shell, const AppSettings &settings,
                  int interfaceType, QWidget *parent = nullptr);

    // Clears the fields for a new account. In web mode the use keeps what it
    // showed last.
    void prepareAdd();
    // Fills the fields from `record`; the password field shows a placeholder
    // that keeps the account's password when left as it is.
    void prepareModify(const AccountRecord &record);

    // The account being modified, or 0 when adding.
    qint64 tag() const { return m_tag; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyInterfaceType();
    void save();
    void openAuthorizationPage();

    Prompt &m_prompt;
    Shell &m_shell;
    AppSettings m_settings;
    AccountStore m_store;
    bool m_topApi = false;
    qint64 m_tag = 0;
    QString m_keptStoredPassword;

    QComboBox *m_nType = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    QGroupBox *m_panelAppkey = nullptr;
    QLineEdit *m_session = nullptr;
    QLineEdit *m_refreshToken = nullptr;
    SecretField *m_sessionSecret = nullptr;
    SecretField *m_refreshTokenSecret = nullptr;
    QRadioButton *m_a = nullptr;
    QRadioButton *m_b = nullptr;
};
