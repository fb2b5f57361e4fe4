#include "accountstore.h"

#include "crypto/des.h"
#include "store/database.h"
#include "store/textmatch.h"
#include "text/gbk.h"

#include <QStringList>

namespace {

// Reads the current row of a "select * from _Account" statement.
AccountRecord readRecord(const Statement &row)
{
    AccountRecord record;
    record.uniqid = row.value(QStringLiteral("uniqid")).toLongLong();
    record.userName = row.text(QStringLiteral("UserName")).trimmed();
    record.storedPassword = row.text(QStringLiteral("Password"));
    record.ntype = row.value(QStringLiteral("ntype")).toInt();
    record.session = row.text(QStringLiteral("session"));
    record.refreshToken = row.text(QStringLiteral("refresh_token"));
    record.appkey = row.text(QStringLiteral("appkey"));
    record.remark = row.text(QStringLiteral("remark"));
    return record;
}

AccountSaveOutcome refused(const QString &message, AccountSaveOutcome::Field focus,
                           bool selectText = false)
{
    AccountSaveOutcome outcome;
    outcome.message = message;
    outcome.focus = focus;
    outcome.selectFieldText = selectText;
    return outcome;
}

} // namespace

AccountStore::AccountStore(Database &db, const AppSettings &settings)
    : m_db(db), m_cipher(settings.cipher), m_top(settings.top)
{}

QList<AccountRecord> AccountStore::list(int interfaceType)
{
    // Rows of one use keep the order they were added in.
    const QString sql = interfaceType != 0
                            ? QStringLiteral("select * from _account where ntype=1 order by uniqid")
                            : QStringLiteral("select * from _account order by ntype, uniqid");
    QList<AccountRecord> records;
    Statement rows = m_db.prepare(sql);
    while (rows.next())
        records.append(readRecord(rows));
    return records;
}

AccountSaveOutcome AccountStore::save(const AccountEdit &edit)
{
    using Field = AccountSaveOutcome::Field;

    // The member name is trimmed, the password kept exactly as typed: blanks
    // around it belong to it.
    const QString name = edit.userName.trimmed();
    const bool modifying = edit.uniqid != 0;
    if (name.isEmpty())
        return refused(QStringLiteral("请输入淘宝会员名."), Field::UserName);
    if (edit.password.isEmpty())
        return refused(QStringLiteral("请输入密码."), Field::Password);
    // The password is enciphered as GBK bytes: a character GBK lacks would be
    // stored as "?" and the account could never log in.
    const bool keepsPassword = modifying && edit.password == passwordPlaceholder();
    if (!keepsPassword && !Gbk::canEncode(edit.password))
        return refused(passwordCharactersMessage(), Field::Password, true);

    // One member name may be registered once per use, letter case and
    // trailing blanks aside ("ALICE" is "alice"); an account being modified
    // does not count against itself.
    const QString sameName = TextMatch::equal(QStringLiteral("UserName"), QStringLiteral("?"));
    const QVariant count =
        modifying ? m_db.scalar(QStringLiteral("select count(*) from _Account where ") + sameName +
                                    QStringLiteral(" and uniqid<>? and nType=?"),
                                {name, edit.uniqid, edit.ntype})
                  : m_db.scalar(QStringLiteral("select count(*) from _Account where ") + sameName +
                                    QStringLiteral(" and nType=?"),
                                {name, edit.ntype});
    if (count.toLongLong() != 0)
        return refused(QStringLiteral("淘宝会员名:\"") + name +
                           QStringLiteral("\" 已存在,请重新输入."),
                       Field::UserName, true);

    // An untouched placeholder keeps the old password: it is recovered from
    // the stored text and enciphered again for the name being saved, so a
    // renamed account keeps it too.
    QString storedPassword;
    try {
        const QString plain =
            keepsPassword ? m_cipher.decryptPassword(name, edit.keptStoredPassword) : edit.password;
        storedPassword = m_cipher.encryptPassword(name, plain);
    } catch (const CipherError &error) {
        AccountSaveOutcome outcome = refused(QString::fromUtf8(error.what()), Field::Password);
        outcome.error = true;
        return outcome;
    }

    // Session, token and key are written in every mode: in web mode a new
    // account gets empty ones and key A, a modified one keeps what it had.
    const QVariantList values = {edit.ntype,
                                 name,
                                 storedPassword,
                                 edit.session.trimmed(),
                                 edit.refreshToken.trimmed(),
                                 appkeyValue(edit.appkeyB),
                                 edit.remark};
    AccountSaveOutcome outcome;
    if (modifying) {
        m_db.exec(QStringLiteral("update _account set ntype=?, UserName=?, Password=?, session=?,"
                                 " refresh_token=?, appkey=?, remark=? where uniqid=?"),
                  values + QVariantList{edit.uniqid});
        outcome.uniqid = edit.uniqid;
    } else {
        m_db.exec(QStringLiteral("Insert Into _Account(ntype,UserName,Password,session,"
                                 "refresh_token,appkey,remark) values (?,?,?,?,?,?,?)"),
                  values);
        outcome.uniqid = m_db.lastInsertId();
    }
    outcome.saved = true;
    return outcome;
}

void AccountStore::remove(const QList<qint64> &uniqids)
{
    if (uniqids.isEmpty())
        return;
    QStringList marks;
    QVariantList values;
    for (const qint64 uniqid : uniqids) {
        marks.append(QStringLiteral("?"));
        values.append(uniqid);
    }
    // One statement: the accounts go all together or not at all.
    m_db.exec(QStringLiteral("Delete From _Account where Uniqid in (%1)")
                  .arg(marks.join(QLatin1Char(','))),
              values);
}

std::optional<AccountRecord> AccountStore::find(int ntype, const QString &userName)
{
    Statement rows =
        m_db.prepare(QStringLiteral("select * from _Account where ") +
                         TextMatch::equal(QStringLiteral("UserName"), QStringLiteral("?")) +
                         QStringLiteral(" and ntype=? order by uniqid"),
                     {userName.trimmed(), ntype});
    if (!rows.next())
        return std::nullopt;
    return readRecord(rows);
}

AccountEdit AccountStore::editFor(const AccountRecord &record) const
{
    AccountEdit edit;
    edit.uniqid = record.uniqid;
    edit.userName = record.userName;
    edit.password = passwordPlaceholder();
    edit.keptStoredPassword = record.storedPassword;
    edit.ntype = record.ntype;
    edit.session = record.session;
    edit.refreshToken = record.refreshToken;
    edit.appkeyB = isAppkeyB(record.appkey);
    edit.remark = record.remark;
    return edit;
}

QString AccountStore::appkeyValue(bool appkeyB) const
{
    return appkeyB ? m_top.appkeyB : m_top.appkeyA;
}

bool AccountStore::isAppkeyB(const QString &appkey) const
{
    // Any other key, an empty one included, counts as A.
    return !m_top.appkeyB.isEmpty() && appkey == m_top.appkeyB;
}

QUrl AccountStore::oauthUrl(const AppSettings &settings, const QString &appkey)
{
    return QUrl(settings.web.oauthHost +
                QStringLiteral("/authorize?response_type=token&client_id=") + appkey);
}
