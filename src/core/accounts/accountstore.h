#pragma once

#include "accounts/accountrecord.h"
#include "config/appsettings.h"
#include "crypto/passwordcipher.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class Database;

// What the account dialog hands over for saving: the fields as the user left
// them. The store trims what must be trimmed.
struct AccountEdit
{
    qint64 uniqid = 0;          // the account being modified; 0 when adding
    QString userName;           // as typed
    QString password;           // as typed; the placeholder keeps the old password
    QString keptStoredPassword; // when modifying: the stored text the row had
    int ntype = AccountRecord::Buyer;
    QString session;
    QString refreshToken;
    bool appkeyB = false; // "Appkey B" chosen, else "Appkey A"
    QString remark;
};

// The result of a save: either saved, or refused with the message to show and
// the field that gets the focus.
struct AccountSaveOutcome
{
    enum class Field { None, UserName, Password };

    bool saved = false;
    QString message;              // why the save was refused
    bool error = false;           // the message is an error, not a warning
    Field focus = Field::None;    // the field to focus after a refusal
    bool selectFieldText = false; // select that field's text as well
    qint64 uniqid = 0;            // the saved row
};

// The statements on _Account: the list, saving a new or changed account with
// its enciphered password, deleting, and finding an account by use and name.
// Every value from the user reaches SQL as a bound parameter.
class AccountStore
{
public:
    // Shown in the password field of an account being modified; saving it
    // unchanged keeps the account's password.
    static QString passwordPlaceholder() { return QStringLiteral("****84473996****"); }

    // Why a password with a character the GBK code page lacks (an emoji) is
    // refused.
    static QString passwordCharactersMessage()
    {
        return QStringLiteral("密码中有无法保存的字符(如表情符号),请重新输入.");
    }

    // The settings must have passed AppSettings::validationError(): the cipher
    // enciphers the passwords and the [top] keys are what "Appkey A" and
    // "Appkey B" store.
    AccountStore(Database &db, const AppSettings &settings);

    // The accounts the list window shows: with the TOP API (any interface
    // type other than 0) only sellers, otherwise all, buyers first. Throws
    // StoreError.
    QList<AccountRecord> list(int interfaceType);

    // Checks and writes one account; see AccountSaveOutcome. A failure of the
    // store throws StoreError and writes nothing.
    AccountSaveOutcome save(const AccountEdit &edit);

    // Deletes the accounts with these ids; the orders downloaded with them
    // stay. Throws StoreError.
    void remove(const QList<qint64> &uniqids);

    // The first account of that use whose member name is `userName`, letter
    // case and blanks around it aside.
    std::optional<AccountRecord> find(int ntype, const QString &userName);

    // The fields the dialog starts from when modifying `record`: the password
    // field holds the placeholder, and "Appkey B" is chosen only when the
    // record's key is the B key.
    AccountEdit editFor(const AccountRecord &record) const;

    // The key value "Appkey A" or "Appkey B" stores.
    QString appkeyValue(bool appkeyB) const;
    bool isAppkeyB(const QString &appkey) const;

    // Taobao's shop authorization page for the application `appkey`.
    static QUrl oauthUrl(const AppSettings &settings, const QString &appkey);

private:
    Database &m_db;
    PasswordCipher m_cipher;
    TopSettings m_top;
};
