/*
 * Builds the modal form that adds or modifies one account and hands what the user typed to an
 * AccountStore to write. Before each showing the caller runs prepareAdd or prepareModify. Both
 * re-apply the interface mode and reset every field, so this one dialog can be reused for every
 * account. save packs the fields into an AccountEdit, together with m_tag and the kept stored
 * password from prepareModify. It closes with accept only when the store reports the account
 * saved. Otherwise it shows the store's message and moves focus to the field the store names.
 */
#include "accountdialog.h"

#include "commandstate.h"
#include "entertotab.h"
#include "fixedborder.h"
#include "platform/appinfo.h"
#include "secretfield.h"
#include "session/prompt.h"
#include "session/shell.h"
#include "store/storeerror.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Masks a password field with "*", whatever character the platform's style
// would use.
class AsteriskPasswordStyle : public QProxyStyle
{
public:
    // Only the password-character hint is answered here, with the code of '*'. Every other hint
    // goes to the wrapped platform style unchanged.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return int(QLatin1Char('*').unicode());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Each line edit made here is named and gets the same EnterToTab treatment as the combo box, so
// Enter moves focus on rather than pressing a dialog button.
QLineEdit *lineEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    EnterToTab(edit);
    return edit;
}

QLabel *buddyLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Only interface type 1 counts as the TOP API. Any other value gives the layout with the use
// choosable and the shop authorization group hidden.
AccountDialog::AccountDialog(Database &db, Prompt &prompt, Shell &shell,
                             const AppSettings &settings, int interfaceType, QWidget *parent)
    : QDialog(parent, fixedBorderDialogFlags()), m_prompt(prompt), m_shell(shell),
      m_settings(settings), m_store(db, settings), m_topApi(interfaceType == 1)
{
    setObjectName(QStringLiteral("TfrmAccountModi"));
    setWindowTitle(QStringLiteral("添加淘宝帐号"));
    setModal(true);

    m_nType = new QComboBox(this);
    m_nType->setObjectName(QStringLiteral("_nType"));
    // The items go in the order Buyer, Seller because the code uses the combo index as the
    // record's use value. applyInterfaceType selects index AccountRecord::Seller, and save stores
    // currentIndex() as ntype.
    m_nType->addItems({AccountRecord::useText(AccountRecord::Buyer),
                       AccountRecord::useText(AccountRecord::Seller)});
    // Enter moves on here as in the fields; it never reaches a dialog button.
    EnterToTab(m_nType);

    m_userName = lineEdit(this, QStringLiteral("_UserName"));
    m_userName->setMaxLength(100);

    m_password = lineEdit(this, QStringLiteral("_Password"));
    m_password->setEchoMode(QLineEdit::Password);
    // QWidget::setStyle does not take ownership of the style, so the dialog is made its parent and
    // deletes it.
    auto *asterisks = new AsteriskPasswordStyle;
    asterisks->setParent(this);
    m_password->setStyle(asterisks);

    // The memo moves on with Tab as well as Enter; neither is typed into it.
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("_Remark"));
    m_remark->setTabChangesFocus(true);
    // The memo's height is fixed to four line spacings of its font, whatever text it holds.
    m_remark->setFixedHeight(m_remark->fontMetrics().lineSpacing() * 4);
    EnterToTab(m_remark);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(10);
    fields->addWidget(buddyLabel(QStringLiteral("帐号用途:"), m_nType, this), 0, 0);
    fields->addWidget(m_nType, 0, 1);
    fields->addWidget(buddyLabel(QStringLiteral("淘宝会员名:"), m_userName, this), 1, 0);
    fields->addWidget(m_userName, 1, 1);
    fields->addWidget(buddyLabel(QStringLiteral("密码"), m_password, this), 2, 0);
    fields->addWidget(m_password, 2, 1);
    auto *remarkLabel = buddyLabel(QStringLiteral("描述:"), m_remark, this);
    fields->addWidget(remarkLabel, 3, 0, Qt::AlignTop);
    fields->addWidget(m_remark, 3, 1);
    fields->setColumnMinimumWidth(1, 300);

    // The shop authorization that the TOP API calls need.
    m_panelAppkey = new QGroupBox(QStringLiteral("淘宝店铺授权"), this);
    m_panelAppkey->setObjectName(QStringLiteral("_PanelAppkey"));
    m_session = lineEdit(m_panelAppkey, QStringLiteral("_session"));
    m_session->setMaxLength(254);
    m_refreshToken = lineEdit(m_panelAppkey, QStringLiteral("_refresh_token"));
    m_refreshToken->setMaxLength(254);
    // The shop authorization is a secret: masked unless the user shows it,
    // and a key pasted into the field replaces the one it held.
    m_sessionSecret = new SecretField(m_session);
    m_refreshTokenSecret = new SecretField(m_refreshToken);
    m_a = new QRadioButton(QStringLiteral("Appkey A"), m_panelAppkey);
    m_a->setObjectName(QStringLiteral("_A"));
    // A is the default choice. prepareAdd checks it again for every new account.
    m_a->setChecked(true);
    m_b = new QRadioButton(QStringLiteral("Appkey B"), m_panelAppkey);
    m_b->setObjectName(QStringLiteral("_B"));
    EnterToTab(m_a);
    EnterToTab(m_b);
    auto *authorize = new QPushButton(QStringLiteral("淘宝店铺授权"), m_panelAppkey);
    authorize->setObjectName(QStringLiteral("Button2"));
    // Only a click opens the page: the button never becomes the dialog's
    // default, which Enter would press.
    authorize->setAutoDefault(false);
    QPalette red = authorize->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    authorize->setPalette(red);
    connect(authorize, &QPushButton::clicked, this, &AccountDialog::openAuthorizationPage);

    auto *keys = new QHBoxLayout;
    keys->addWidget(m_a);
    keys->addWidget(m_b);
    keys->addStretch();
    keys->addWidget(authorize);
    // Passing the group box installs this grid as the panel's own layout, so the panel's labels,
    // fields and key row sit inside its frame.
    auto *panel = new QGridLayout(m_panelAppkey);
    panel->setHorizontalSpacing(8);
    panel->addWidget(buddyLabel(QStringLiteral("session:"), m_session, m_panelAppkey), 0, 0);
    panel->addWidget(m_session, 0, 1);
    panel->addWidget(buddyLabel(QStringLiteral("refresh_token:"), m_refreshToken, m_panelAppkey), 1,
                     0);
    panel->addWidget(m_refreshToken, 1, 1);
    panel->addLayout(keys, 2, 0, 1, 2);

    auto *ok = new QPushButton(QStringLiteral("确认"), this);
    ok->setObjectName(QStringLiteral("_OK"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("_Cancle"));
    connect(ok, &QPushButton::clicked, this, &AccountDialog::save);
    connect(cancel, &QPushButton::clicked, this, &AccountDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(14);
    layout->addLayout(fields);
    layout->addWidget(m_panelAppkey);
    layout->addLayout(buttons);
    // A fixed border: the size follows the contents and cannot be changed.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The focus chain runs from the top field down through the authorization panel to OK and
    // Cancel. While the panel is hidden, Qt's tab focus passes over its widgets.
    setTabOrder(m_nType, m_userName);
    setTabOrder(m_userName, m_password);
    setTabOrder(m_password, m_remark);
    setTabOrder(m_remark, m_session);
    setTabOrder(m_session, m_refreshToken);
    setTabOrder(m_refreshToken, m_a);
    setTabOrder(m_a, m_b);
    setTabOrder(m_b, authorize);
    setTabOrder(authorize, ok);
    setTabOrder(ok, cancel);

    // Applied here as well, so a dialog shown before any prepare call is already in the right
    // mode.
    applyInterfaceType();
}

void AccountDialog::applyInterfaceType()
{
    // With the TOP API every account here is a seller account.
    if (m_topApi)
        m_nType->setCurrentIndex(AccountRecord::Seller);
    // Under the TOP API the combo box is disabled, and its tooltip gives the reason. Otherwise it
    // is enabled and keeps whatever index it already had.
    setCommandEnabled(m_nType, !m_topApi, QStringLiteral("淘宝API模式下的账号都是卖家账号"));
    m_panelAppkey->setVisible(m_topApi);
}

void AccountDialog::prepareAdd()
{
    // The mode is applied first. Under the TOP API this returns the use to Seller, even when the
    // previous modify showed another stored use.
    applyInterfaceType();
    setWindowTitle(QStringLiteral("添加淘宝帐号"));
    m_userName->clear();
    m_password->clear();
    m_session->clear();
    m_refreshToken->clear();
    // A key revealed for the previous account is masked again before the form is reused.
    m_sessionSecret->conceal();
    m_refreshTokenSecret->conceal();
    m_remark->clear();
    m_a->setChecked(true);
    // Cleared so that a new account never carries the previous account's stored password into
    // save.
    m_keptStoredPassword.clear();
    // A tag of 0 tells save and the caller that this is a new account.
    m_tag = 0;
}

void AccountDialog::prepareModify(const AccountRecord &record)
{
    applyInterfaceType();
    setWindowTitle(QStringLiteral("修改淘宝帐号"));
    // The store decides what the password field shows and what is kept. The dialog only passes
    // keptStoredPassword back to the store unchanged in save.
    const AccountEdit edit = m_store.editFor(record);
    m_userName->setText(edit.userName);
    m_password->setText(edit.password);
    m_keptStoredPassword = edit.keptStoredPassword;
    m_remark->setPlainText(edit.remark);
    // Set after applyInterfaceType so the stored use wins over the Seller default, even under the
    // TOP API where the box cannot be changed.
    m_nType->setCurrentIndex(edit.ntype);
    m_tag = edit.uniqid;
    m_session->setText(edit.session);
    m_refreshToken->setText(edit.refreshToken);
    m_sessionSecret->conceal();
    m_refreshTokenSecret->conceal();
    if (edit.appkeyB)
        m_b->setChecked(true);
    else
        m_a->setChecked(true);
}

void AccountDialog::showEvent(QShowEvent *event)
{
    // Focus goes to the user name after the base handling, so both adding and modifying start in
    // that field.
    QDialog::showEvent(event);
    // Restoring a minimized window is no new showing.
    if (!event->spontaneous())
        m_userName->setFocus(Qt::OtherFocusReason);
}

void AccountDialog::save()
{
    AccountEdit edit;
    // m_tag is the uniqid from prepareModify, or 0 after prepareAdd.
    edit.uniqid = m_tag;
    edit.userName = m_userName->text();
    edit.password = m_password->text();
    edit.keptStoredPassword = m_keptStoredPassword;
    edit.ntype = m_nType->currentIndex();
    edit.session = m_session->text();
    edit.refreshToken = m_refreshToken->text();
    edit.appkeyB = m_b->isChecked();
    edit.remark = m_remark->toPlainText();

    AccountSaveOutcome outcome;
    // A StoreError is a failure to write at all. A returned outcome with saved false is a refusal
    // of the input, handled below.
    try {
        outcome = m_store.save(edit);
    } catch (const StoreError &error) {
        // The dialog stays open with what the user typed.
        m_prompt.message(error.message(), Prompt::Icon::Error, AppInfo::title());
        return;
    }
    // outcome.error picks the icon: true shows an Error icon, false (for example an input the
    // store will not accept) shows a Warning. The dialog stays open in both cases.
    if (!outcome.saved) {
        m_prompt.message(outcome.message,
                         outcome.error ? Prompt::Icon::Error : Prompt::Icon::Warning,
                         Prompt::defaultCaption());
        // Focus goes to the password field only when the outcome names it. Any other field value
        // sends the user to the user name.
        QLineEdit *field =
            outcome.focus == AccountSaveOutcome::Field::Password ? m_password : m_userName;
        field->setFocus(Qt::OtherFocusReason);
        // With the field's text selected, whatever the user types next replaces the whole rejected
        // value.
        if (outcome.selectFieldText)
            field->selectAll();
        return;
    }
    // Accepted is returned only after the store has saved the account.
    accept();
}

// The page is built for the appkey whose radio button is checked at the moment of the click, so
// the user picks A or B before pressing the button.
void AccountDialog::openAuthorizationPage()
{
    // The user signs the shop in there and copies the session key and the
    // refresh token back by hand.
    openAddress(m_shell, m_prompt,
                AccountStore::oauthUrl(m_settings, m_store.appkeyValue(m_b->isChecked())));
}
