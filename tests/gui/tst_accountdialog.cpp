/*
 * These tests drive the account administration window and its add/modify dialog through Qt Test,
 * with a fresh store in a temporary folder for each test function. init opens the store and resets
 * the recording prompt and shell, so each test reads from m_prompt and m_shell what the window
 * asked or opened. Accounts are seeded directly through AccountStore. The window is then built for
 * interface type 0 or 1 and commands are fired by action object name. The dialog opens inside the
 * triggering command, so whenDialogOpens queues the checks before the command, and m_dialogOpened
 * tells afterwards whether the dialog appeared.
 */
#include "accountadminwindow.h"
#include "accountdialog.h"
#include "accounts/accountstore.h"
#include "recordingprompt.h"
#include "recordingshell.h"
#include "store/database.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// These captions name the two uses. They appear in the list's third column and as the two entries
// of the use combo box.
const QString Buyer = QStringLiteral("[买]-用于向商家购买商品的淘宝帐号");
const QString Seller = QStringLiteral("[卖]-用于卖给消费者的淘宝帐号");

// Looks a child up by object name and returns null when it is missing, with a warning that names
// the widget the test expected.
template <typename T> T *child(QWidget *parent, const QString &name)
{
    T *found = parent->findChild<T *>(name);
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

} // namespace

// Qt Test runs each private slot as a test function; each *_data slot supplies the rows of the
// slot that shares its name.
class TestAccountDialog : public QObject
{
    Q_OBJECT

private slots:
    // init and cleanup run around every test function and every data row, so no row sees another's
    // accounts.
    void init();
    void cleanup();

    void listShowsAccounts();
    void listInApiModeShowsSellersOnly();
    void popupSelectAllAndClose();
    void addAccount_data();
    void addAccount();
    void saveRefusals_data();
    void saveRefusals();
    void modifyKeepsPlaceholderPassword_data();
    void modifyKeepsPlaceholderPassword();
    void modifyOrDeleteWithoutSelectionWarns_data();
    void modifyOrDeleteWithoutSelectionWarns();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void apiModeDialog();
    void enterMovesOnAndEscapeCancels();
    void secretFieldsStayMaskedAndPasteReplaces_data();
    void secretFieldsStayMaskedAndPasteReplaces();
    void enterNeverPressesADialogButton_data();
    void enterNeverPressesADialogButton();
    void authorizationPageOpensWithChosenKey();

private:
    // The window shares the fixture's database, prompt, shell and settings by reference, so a test
    // sees its effects directly.
    std::unique_ptr<AccountAdminWindow> makeWindow(int interfaceType);
    // Saves through AccountStore as the dialog would, and returns the new uniqid. A refused save
    // only logs a warning and returns whatever uniqid the outcome holds.
    qint64 addAccount(int type, const QString &name, const QString &password = QStringLiteral("pw"),
                      const QString &remark = QString());
    // Reads the store afresh on each call, so it shows exactly what the window saved or deleted.
    QList<AccountRecord> accounts() { return AccountStore(*m_db, m_settings).list(0); }
    // Runs `step` on the account dialog when the command that follows opens
    // it; the dialog is cancelled afterwards if `step` left it open.
    void whenDialogOpens(AccountAdminWindow &window, std::function<void(AccountDialog &)> step);
    static void trigger(QWidget &window, const QString &actionName);
    static void selectRows(QTreeWidget *list, const QList<int> &rows);
    static QStringList rowTexts(QTreeWidget *list, int column);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    // Tests may change fields such as web.oauthHost before building a dialog; each data row starts
    // from a new fixture object.
    AppSettings m_settings = AppSettings::defaults();
    RecordingPrompt m_prompt;
    RecordingShell m_shell;
    // Set only when the queued step found the dialog visible; tests that open it twice reset it
    // between the openings.
    bool m_dialogOpened = false;
};

void TestAccountDialog::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_db = std::make_unique<Database>();
    // The store opens with the default password in a folder new to this test, so every test starts
    // empty.
    QVERIFY(openStore(*m_db, m_folder->storeFile(), defaultStorePassword()).opened);
    m_prompt = RecordingPrompt();
    m_shell = RecordingShell();
    m_dialogOpened = false;
}

void TestAccountDialog::cleanup()
{
    // The database is released before the folder that holds its file.
    m_db.reset();
    m_folder.reset();
}

std::unique_ptr<AccountAdminWindow> TestAccountDialog::makeWindow(int interfaceType)
{
    return std::make_unique<AccountAdminWindow>(*m_db, m_prompt, m_shell, m_settings,
                                                interfaceType);
}

qint64 TestAccountDialog::addAccount(int type, const QString &name, const QString &password,
                                     const QString &remark)
{
    AccountEdit edit;
    edit.ntype = type;
    edit.userName = name;
    edit.password = password;
    edit.remark = remark;
    const AccountSaveOutcome outcome = AccountStore(*m_db, m_settings).save(edit);
    if (!outcome.saved)
        qWarning("not saved: %s", qPrintable(outcome.message));
    return outcome.uniqid;
}

void TestAccountDialog::whenDialogOpens(AccountAdminWindow &window,
                                        std::function<void(AccountDialog &)> step)
{
    // The dialog belongs to the window and is fetched before the command runs; the same object is
    // reused for each opening.
    AccountDialog *dialog = window.accountDialog();
    // A zero timer fires at the next pass of an event loop. When the command opens the dialog,
    // that pass comes inside the dialog's own loop, while the dialog is visible. When the command
    // opens nothing, a later processEvents finds the dialog hidden and leaves m_dialogOpened
    // false. The dialog is the context object, so the timer dies with it.
    QTimer::singleShot(0, dialog, [this, dialog, step] {
        if (!dialog->isVisible())
            return;
        m_dialogOpened = true;
        step(*dialog);
        // Rejecting ends the dialog's loop, so a step that stopped early never leaves trigger()
        // waiting.
        if (dialog->isVisible())
            dialog->reject();
    });
}

void TestAccountDialog::trigger(QWidget &window, const QString &actionName)
{
    QAction *action = window.findChild<QAction *>(actionName);
    // QVERIFY2 returns only from this helper, so a missing action records a failure and triggers
    // nothing.
    QVERIFY2(action, qPrintable(actionName));
    action->trigger();
}

void TestAccountDialog::selectRows(QTreeWidget *list, const QList<int> &rows)
{
    // Cleared first, so exactly the listed rows are selected.
    list->clearSelection();
    for (const int row : rows)
        list->topLevelItem(row)->setSelected(true);
}

QStringList TestAccountDialog::rowTexts(QTreeWidget *list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts.append(list->topLevelItem(row)->text(column));
    return texts;
}

// Buyers first, each row with its mask, use text, remark and picture; the
// backgrounds cycle through six colours; buyers are written in navy.
void TestAccountDialog::listShowsAccounts()
{
    // Sellers are added first, yet the list below shows the buyers first, so the list orders by
    // use and not by insertion.
    for (int i = 0; i < 4; ++i)
        addAccount(1, QStringLiteral("seller%1").arg(i), QStringLiteral("pw"),
                   QStringLiteral("remark %1").arg(i));
    for (int i = 0; i < 3; ++i)
        addAccount(0, QStringLiteral("buyer%1").arg(i));

    auto window = makeWindow(0);
    QCOMPARE(window->objectName(), QStringLiteral("TfrmAccountAdmin"));
    QCOMPARE(window->windowTitle(), QStringLiteral("淘宝帐号管理"));
    window->show();

    auto *list = child<QTreeWidget>(window.get(), QStringLiteral("_RzListView"));
    QVERIFY(list);
    QCOMPARE(list->columnCount(), 4);
    const QStringList captions = {QStringLiteral("淘宝会员名"), QStringLiteral("密码"),
                                  QStringLiteral("帐号用途"), QStringLiteral("描述")};
    const QList<int> widths = {200, 100, 230, 115};
    for (int c = 0; c < 4; ++c)
        QCOMPARE(list->headerItem()->text(c), captions.at(c));
    // Only the first three columns have fixed widths; the last one is checked separately after the
    // resize.
    for (int c = 0; c < 3; ++c)
        QCOMPARE(list->header()->sectionSize(c), widths.at(c));
    // The last column takes what is left, up to the list's edge, also in a
    // wider window.
    window->resize(window->width() + 200, window->height());
    QCoreApplication::processEvents();
    QVERIFY(list->header()->sectionSize(3) >= widths.at(3));
    // The last section must end exactly at the viewport's right edge, with no gap and no overflow.
    QCOMPARE(list->header()->sectionViewportPosition(3) + list->header()->sectionSize(3),
             list->viewport()->width());
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);

    QCOMPARE(rowTexts(list, 0), QStringList({QStringLiteral("buyer0"), QStringLiteral("buyer1"),
                                             QStringLiteral("buyer2"), QStringLiteral("seller0"),
                                             QStringLiteral("seller1"), QStringLiteral("seller2"),
                                             QStringLiteral("seller3")}));
    // The password column shows the same mask for every row, whatever the stored password.
    QCOMPARE(rowTexts(list, 1), QStringList(7, QStringLiteral("********")));
    QCOMPARE(rowTexts(list, 2), (QStringList{Buyer, Buyer, Buyer, Seller, Seller, Seller, Seller}));
    QCOMPARE(list->topLevelItem(3)->text(3), QStringLiteral("remark 0"));

    // Seven rows but six colours: row 6 wraps back to row 0's colour.
    const QList<QColor> backgrounds = {
        QColor(240, 255, 240), QColor(255, 255, 240), QColor(255, 240, 240), QColor(240, 255, 255),
        QColor(240, 240, 255), QColor(255, 240, 255), QColor(240, 255, 240)};
    for (int row = 0; row < 7; ++row) {
        const QTreeWidgetItem *item = list->topLevelItem(row);
        QVERIFY(!item->icon(0).isNull());
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(item->background(c).color(), backgrounds.at(row));
            // Rows 0 to 2 are the buyers, written in navy; sellers keep the default text colour,
            // with no brush set.
            if (row < 3)
                QCOMPARE(item->foreground(c).color(), QColor(0, 0, 128));
            else
                QCOMPARE(item->foreground(c).style(), Qt::NoBrush);
        }
    }

    auto *status = child<QStatusBar>(window.get(), QStringLiteral("_StatusBar"));
    QVERIFY(status);
    // The status label counts the rows shown, with a leading space.
    QCOMPARE(status->findChild<QLabel *>()->text(), QStringLiteral(" 共 7 项"));

    // Each showing reads the store again.
    window->hide();
    // The account is added while the window is hidden; only the next show brings it into the list.
    addAccount(0, QStringLiteral("buyer3"));
    window->show();
    QCOMPARE(list->topLevelItemCount(), 8);
    QCOMPARE(status->findChild<QLabel *>()->text(), QStringLiteral(" 共 8 项"));
}

void TestAccountDialog::listInApiModeShowsSellersOnly()
{
    addAccount(0, QStringLiteral("buyer"));
    addAccount(1, QStringLiteral("seller"));
    // Interface type 1 lists sellers only, and the status count follows the filtered list (1, not
    // 2).
    auto window = makeWindow(1);
    window->show();
    auto *list = child<QTreeWidget>(window.get(), QStringLiteral("_RzListView"));
    QCOMPARE(rowTexts(list, 0), QStringList{QStringLiteral("seller")});
    QCOMPARE(child<QStatusBar>(window.get(), QStringLiteral("_StatusBar"))
                 ->findChild<QLabel *>()
                 ->text(),
             QStringLiteral(" 共 1 项"));
}

void TestAccountDialog::popupSelectAllAndClose()
{
    for (int i = 0; i < 3; ++i)
        addAccount(0, QStringLiteral("b%1").arg(i));
    auto window = makeWindow(0);
    window->show();
    auto *list = child<QTreeWidget>(window.get(), QStringLiteral("_RzListView"));
    // The window opens with nothing selected.
    QCOMPARE(list->selectedItems().size(), 0);

    // Toolbar actions and pop-up menu entries share their captions, so either command reaches the
    // same handler under the same name.
    const QList<std::pair<QString, QString>> captions = {
        {QStringLiteral("_Add"), QStringLiteral("添加淘宝帐号")},
        {QStringLiteral("_Modi"), QStringLiteral("修改淘宝帐号")},
        {QStringLiteral("_Del"), QStringLiteral("删除淘宝帐号")},
        {QStringLiteral("_Close"), QStringLiteral("关闭")},
        {QStringLiteral("N1"), QStringLiteral("添加淘宝帐号")},
        {QStringLiteral("N2"), QStringLiteral("修改淘宝帐号")},
        {QStringLiteral("N3"), QStringLiteral("删除淘宝帐号")},
        {QStringLiteral("N6"), QStringLiteral("全选(&A)")},
    };
    for (const auto &[name, caption] : captions)
        QCOMPARE(child<QAction>(window.get(), name)->text(), caption);

    // N6 selects every row: 3 of 3.
    trigger(*window, QStringLiteral("N6"));
    QCOMPARE(list->selectedItems().size(), 3);

    trigger(*window, QStringLiteral("_Close"));
    QVERIFY(!window->isVisible());
    // Closing hides the window without asking anything.
    QVERIFY(m_prompt.shown.isEmpty());
}

void TestAccountDialog::addAccount_data()
{
    // Each row names the action to trigger and the use index to choose in the dialog.
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("type");

    QTest::newRow("toolbar, buyer") << QStringLiteral("_Add") << 0;
    QTest::newRow("pop-up, seller") << QStringLiteral("N1") << 1;
}

// The dialog opens cleared; OK stores the trimmed name, the password as
// typed (enciphered) and refreshes the list.
void TestAccountDialog::addAccount()
{
    QFETCH(QString, command);
    QFETCH(int, type);
    auto window = makeWindow(0);
    window->show();

    whenDialogOpens(*window, [&](AccountDialog &dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("添加淘宝帐号"));
        // An add opening carries tag 0; a modify opening carries the account's uniqid (see
        // modifyKeepsPlaceholderPassword).
        QCOMPARE(dialog.tag(), qint64(0));
        auto *panel = child<QGroupBox>(&dialog, QStringLiteral("_PanelAppkey"));
        // The authorization panel stays hidden in interface type 0.
        QVERIFY(!panel->isVisible());
        auto *nType = child<QComboBox>(&dialog, QStringLiteral("_nType"));
        QVERIFY(nType->isEnabled());
        QVERIFY(nType->toolTip().isEmpty());
        QCOMPARE(nType->count(), 2);
        QCOMPARE(nType->itemText(0), Buyer);
        QCOMPARE(nType->itemText(1), Seller);
        auto *name = child<QLineEdit>(&dialog, QStringLiteral("_UserName"));
        auto *password = child<QLineEdit>(&dialog, QStringLiteral("_Password"));
        QVERIFY(name->text().isEmpty());
        QVERIFY(password->text().isEmpty());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The member name has the focus on opening, so typing starts there.
        QCOMPARE(dialog.focusWidget(), name);

        nType->setCurrentIndex(type);
        // The spaces typed around the name are trimmed on save. Those around the password are
        // kept: " secret " comes back as is.
        QTest::keyClicks(name, QStringLiteral("  O'Neil  "));
        QTest::keyClicks(password, QStringLiteral(" secret "));
        child<QPlainTextEdit>(&dialog, QStringLiteral("_Remark"))
            ->setPlainText(QStringLiteral("备注"));
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("_OK")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    });
    trigger(*window, command);
    QVERIFY(m_dialogOpened);
    QVERIFY(m_prompt.shown.isEmpty());

    const QList<AccountRecord> stored = accounts();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].userName, QStringLiteral("O'Neil"));
    QCOMPARE(stored[0].ntype, type);
    QCOMPARE(stored[0].remark, QStringLiteral("备注"));
    // The appkey is set even in interface type 0, to the same value that the A choice sends as
    // client_id in authorizationPageOpensWithChosenKey.
    QCOMPARE(stored[0].appkey, QStringLiteral("59463185"));
    QCOMPARE(PasswordCipher(m_settings.cipher)
                 .decryptPassword(stored[0].userName, stored[0].storedPassword),
             QStringLiteral(" secret "));

    auto *list = child<QTreeWidget>(window.get(), QStringLiteral("_RzListView"));
    // The list is refreshed after the save, without reopening the window.
    QCOMPARE(rowTexts(list, 0), QStringList{QStringLiteral("O'Neil")});
}

void TestAccountDialog::saveRefusals_data()
{
    // focused is the field that must hold the focus after the refusal; selected says whether its
    // whole text is selected for retyping.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<bool>("selected");

    // A name of spaces counts as empty, since the name is trimmed before the check.
    QTest::newRow("no name") << QStringLiteral("   ") << QStringLiteral("pw")
                             << QStringLiteral("请输入淘宝会员名.") << QStringLiteral("_UserName")
                             << false;
    // The empty fields have nothing to select, hence false.
    QTest::newRow("no password") << QStringLiteral("newname") << QString()
                                 << QStringLiteral("请输入密码.") << QStringLiteral("_Password")
                                 << false;
    // " taken " is trimmed before the duplicate check, so it collides with the seeded "taken", and
    // the message quotes the trimmed form.
    QTest::newRow("taken name") << QStringLiteral(" taken ") << QStringLiteral("pw")
                                << QStringLiteral("淘宝会员名:\"taken\" 已存在,请重新输入.")
                                << QStringLiteral("_UserName") << true;
    // GBK has no emoji: it would be stored as "?".
    QTest::newRow("password beyond GBK")
        << QStringLiteral("newname") << QStringLiteral("pw\U0001F600")
        << QStringLiteral("密码中有无法保存的字符(如表情符号),请重新输入.")
        << QStringLiteral("_Password") << true;
}

// A refused save warns, focuses the field and keeps the dialog open.
void TestAccountDialog::saveRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    QFETCH(bool, selected);
    // The seeded account makes "taken" a duplicate and is the one account still stored at the end.
    addAccount(0, QStringLiteral("taken"));
    auto window = makeWindow(0);
    window->show();

    whenDialogOpens(*window, [&](AccountDialog &dialog) {
        child<QComboBox>(&dialog, QStringLiteral("_nType"))->setCurrentIndex(0);
        child<QLineEdit>(&dialog, QStringLiteral("_UserName"))->setText(name);
        child<QLineEdit>(&dialog, QStringLiteral("_Password"))->setText(password);
        // Move the focus away so that the refusal must bring it back.
        child<QPlainTextEdit>(&dialog, QStringLiteral("_Remark"))->setFocus();
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("_OK")), Qt::LeftButton);

        QVERIFY(dialog.isVisible());
        // Exactly one warning box, with the 提示 caption and no yes/no question.
        QCOMPARE(m_prompt.shown.size(), 1);
        QCOMPARE(m_prompt.shown[0].text, message);
        QCOMPARE(m_prompt.shown[0].icon, Prompt::Icon::Warning);
        QCOMPARE(m_prompt.shown[0].caption, QStringLiteral("提示"));
        QVERIFY(!m_prompt.shown[0].question);
        auto *field = child<QLineEdit>(&dialog, focused);
        QCOMPARE(dialog.focusWidget(), field);
        QCOMPARE(field->hasSelectedText(), selected);
        if (selected)
            QCOMPARE(field->selectedText(), field->text());
    });
    trigger(*window, QStringLiteral("_Add"));
    QVERIFY(m_dialogOpened);
    // Every refusal leaves only the seeded account in the store.
    QCOMPARE(accounts().size(), 1);
}

void TestAccountDialog::modifyKeepsPlaceholderPassword_data()
{
    QTest::addColumn<QString>("command"); // empty: double-click

    QTest::newRow("toolbar") << QStringLiteral("_Modi");
    QTest::newRow("pop-up") << QStringLiteral("N2");
    QTest::newRow("double-click") << QString();
}

// The dialog shows the row with the password placeholder; saving it
// unchanged, also under a new name, keeps the password.
void TestAccountDialog::modifyKeepsPlaceholderPassword()
{
    QFETCH(QString, command);
    // The buyer "first" is listed before the seller "shop", so "shop" is row 1 in the list.
    addAccount(0, QStringLiteral("first"));
    const qint64 id = addAccount(1, QStringLiteral("shop"), QStringLiteral(" old pw "),
                                 QStringLiteral("old remark"));
    auto window = makeWindow(0);
    window->show();
    auto *list = child<QTreeWidget>(window.get(), QStringLiteral("_RzListView"));

    whenDialogOpens(*window, [&](AccountDialog &dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("修改淘宝帐号"));
        QCOMPARE(dialog.tag(), id);
        QCOMPARE(child<QComboBox>(&dialog, QStringLiteral("_nType"))->currentIndex(), 1);
        auto *name = child<QLineEdit>(&dialog, QStringLiteral("_UserName"));
        QCOMPARE(name->text(), QStringLiteral("shop"));
        // The field shows a fixed placeholder instead of the password. Saving with the placeholder
        // unchanged keeps the stored password.
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("_Password"))->text(),
                 QStringLiteral("****84473996****"));
        auto *remark = child<QPlainTextEdit>(&dialog, QStringLiteral("_Remark"));
        QCOMPARE(remark->toPlainText(), QStringLiteral("old remark"));
        // Hidden in web mode, the key still opens as A.
        QVERIFY(child<QRadioButton>(&dialog, QStringLiteral("_A"))->isChecked());

        name->setText(QStringLiteral("shop2"));
        remark->setPlainText(QStringLiteral("new remark"));
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("_OK")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    });
    if (command.isEmpty()) {
        QTreeWidgetItem *item = list->topLevelItem(1);
        item->setSelected(true);
        // The signal is emitted directly, with the item selected first, as a real double-click
        // would leave it.
        emit list->itemDoubleClicked(item, 0);
    } else {
        selectRows(list, {1});
        trigger(*window, command);
    }
    QVERIFY(m_dialogOpened);
    QVERIFY(m_prompt.shown.isEmpty());

    const QList<AccountRecord> stored = accounts();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1].uniqid, id);
    QCOMPARE(stored[1].userName, QStringLiteral("shop2"));
    QCOMPARE(stored[1].remark, QStringLiteral("new remark"));
    // The password is deciphered with the new name "shop2" and still gives " old pw ". The save
    // therefore enciphered it again under the renamed account.
    QCOMPARE(PasswordCipher(m_settings.cipher)
                 .decryptPassword(stored[1].userName, stored[1].storedPassword),
             QStringLiteral(" old pw "));
    // The list shows the new name in place of the old one, not as an extra row.
    QCOMPARE(rowTexts(list, 0), (QStringList{QStringLiteral("first"), QStringLiteral("shop2")}));
}

void TestAccountDialog::modifyOrDeleteWithoutSelectionWarns_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");

    // Each command has its own warning text.
    QTest::newRow("modify") << QStringLiteral("_Modi") << QStringLiteral("请选择要修改的淘宝帐号.");
    QTest::newRow("delete") << QStringLiteral("_Del") << QStringLiteral("请选择要删除的项");
}

void TestAccountDialog::modifyOrDeleteWithoutSelectionWarns()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    addAccount(0, QStringLiteral("someone"));
    auto window = makeWindow(0);
    window->show();

    // The step is empty; it only detects an opening. processEvents lets the queued check run,
    // finds no visible dialog and leaves m_dialogOpened false.
    whenDialogOpens(*window, [](AccountDialog &) {});
    trigger(*window, command);
    QCoreApplication::processEvents();
    QVERIFY(!m_dialogOpened);
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown[0].text, message);
    QCOMPARE(m_prompt.shown[0].icon, Prompt::Icon::Warning);
    QCOMPARE(m_prompt.shown[0].caption, QStringLiteral("提示"));
    QVERIFY(!m_prompt.shown[0].question);
    // Neither command changes the store without a selection.
    QCOMPARE(accounts().size(), 1);
}

void TestAccountDialog::deleteAsksFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("left");

    // The quote in "b'c" checks that a name with a quote appears in the question as it is.
    const QStringList all = {QStringLiteral("a"), QStringLiteral("b'c"), QStringLiteral("d"),
                             QStringLiteral("e")};
    // With one row selected the question names the account; with several, it gives their count.
    QTest::newRow("one, yes") << QStringLiteral("_Del") << QList<int>{1} << true
                              << QStringLiteral("是否要删除: b'c")
                              << QStringList{QStringLiteral("a"), QStringLiteral("d"),
                                             QStringLiteral("e")};
    QTest::newRow("one, no") << QStringLiteral("N3") << QList<int>{1} << false
                             << QStringLiteral("是否要删除: b'c") << all;
    QTest::newRow("three, yes") << QStringLiteral("N3") << QList<int>{0, 2, 3} << true
                                << QStringLiteral("是否要删除选中的 3 个项?")
                                << QStringList{QStringLiteral("b'c")};
    QTest::newRow("three, no") << QStringLiteral("_Del") << QList<int>{0, 2, 3} << false
                               << QStringLiteral("是否要删除选中的 3 个项?") << all;
}

void TestAccountDialog::deleteAsksFirst()
{
    QFETCH(QString, command);
    QFETCH(QList<int>, selected);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, left);
    for (const char *name : {"a", "b'c", "d", "e"})
        addAccount(0, QString::fromUtf8(name));
    auto window = makeWindow(0);
    window->show();
    auto *list = child<QTreeWidget>(window.get(), QStringLiteral("_RzListView"));
    selectRows(list, selected);

    // The recorded prompt returns this answer to the next question. "Yes" deletes the selected
    // rows; "no" keeps all four.
    m_prompt.setNextAnswer(answer);
    trigger(*window, command);

    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.shown[0].text, question);
    QCOMPARE(m_prompt.shown[0].icon, Prompt::Icon::Question);
    QCOMPARE(m_prompt.shown[0].caption, QStringLiteral("提示"));
    QVERIFY(m_prompt.shown[0].question);

    QStringList stored;
    for (const AccountRecord &account : accounts())
        stored.append(account.userName);
    QCOMPARE(stored, left);
    // The store and the refreshed list must agree on what is left.
    QCOMPARE(rowTexts(list, 0), left);
}

// With the TOP API the account is a seller and carries its authorization.
void TestAccountDialog::apiModeDialog()
{
    const qint64 id = addAccount(1, QStringLiteral("shop"));
    // addAccount sets no authorization, so session, refresh token and appkey are written straight
    // into the table. This appkey equals the client_id that the B choice sends, which is why the
    // dialog opens with B checked.
    m_db->exec(QStringLiteral("update _Account set session='S1', refresh_token='T1',"
                              " appkey='73941602' where uniqid=?"),
               {id});
    auto window = makeWindow(1);
    window->show();
    auto *list = child<QTreeWidget>(window.get(), QStringLiteral("_RzListView"));

    whenDialogOpens(*window, [&](AccountDialog &dialog) {
        // A fixed border: no resizing, no maximise button.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(dialog.windowFlags().testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(child<QGroupBox>(&dialog, QStringLiteral("_PanelAppkey"))->isVisible());
        QCOMPARE(child<QGroupBox>(&dialog, QStringLiteral("_PanelAppkey"))->title(),
                 QStringLiteral("淘宝店铺授权"));
        auto *nType = child<QComboBox>(&dialog, QStringLiteral("_nType"));
        QVERIFY(!nType->isEnabled());
        // The greyed use says why.
        QCOMPARE(nType->toolTip(), QStringLiteral("淘宝API模式下的账号都是卖家账号"));
        // The use is fixed to seller (index 1) and disabled in this mode.
        QCOMPARE(nType->currentIndex(), 1);
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("_session"))->text(),
                 QStringLiteral("S1"));
        QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("_refresh_token"))->text(),
                 QStringLiteral("T1"));
        // The authorization is not shown in the clear.
        for (const char *secret : {"_session", "_refresh_token"})
            QCOMPARE(child<QLineEdit>(&dialog, QLatin1String(secret))->echoMode(),
                     QLineEdit::Password);
        QVERIFY(child<QRadioButton>(&dialog, QStringLiteral("_B"))->isChecked());

        // The spaces around " S2 " are trimmed on save. Checking A changes the stored appkey to
        // A's value, while the untouched refresh token stays T1.
        child<QLineEdit>(&dialog, QStringLiteral("_session"))->setText(QStringLiteral(" S2 "));
        child<QRadioButton>(&dialog, QStringLiteral("_A"))->setChecked(true);
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("_OK")), Qt::LeftButton);
    });
    selectRows(list, {0});
    trigger(*window, QStringLiteral("_Modi"));
    QVERIFY(m_dialogOpened);

    AccountRecord saved = accounts().value(0);
    QCOMPARE(saved.session, QStringLiteral("S2"));
    QCOMPARE(saved.refreshToken, QStringLiteral("T1"));
    QCOMPARE(saved.appkey, QStringLiteral("59463185"));

    // A new account is a seller whatever the use showed before, with A checked.
    m_dialogOpened = false;
    whenDialogOpens(*window, [&](AccountDialog &dialog) {
        auto *nType = child<QComboBox>(&dialog, QStringLiteral("_nType"));
        QCOMPARE(nType->currentIndex(), 1);
        QVERIFY(!nType->isEnabled());
        QVERIFY(child<QRadioButton>(&dialog, QStringLiteral("_A"))->isChecked());
        QVERIFY(child<QLineEdit>(&dialog, QStringLiteral("_session"))->text().isEmpty());
        child<QLineEdit>(&dialog, QStringLiteral("_UserName"))->setText(QStringLiteral("shop2"));
        child<QLineEdit>(&dialog, QStringLiteral("_Password"))->setText(QStringLiteral("pw"));
        // B is checked, so the new account is stored with B's appkey.
        child<QRadioButton>(&dialog, QStringLiteral("_B"))->setChecked(true);
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("_OK")), Qt::LeftButton);
    });
    trigger(*window, QStringLiteral("_Add"));
    QVERIFY(m_dialogOpened);
    saved = accounts().value(1);
    QCOMPARE(saved.userName, QStringLiteral("shop2"));
    QCOMPARE(saved.ntype, 1);
    QCOMPARE(saved.appkey, QStringLiteral("73941602"));
}

// Enter in the edit fields and the memo moves the focus on and types
// nothing; Escape closes without saving.
void TestAccountDialog::enterMovesOnAndEscapeCancels()
{
    // The dialog is built directly for interface type 1, so the session and refresh-token fields
    // are part of the focus chain.
    AccountDialog dialog(*m_db, m_prompt, m_shell, m_settings, 1);
    QCOMPARE(dialog.objectName(), QStringLiteral("TfrmAccountModi"));
    dialog.prepareAdd();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const QStringList chain = {QStringLiteral("_UserName"),      QStringLiteral("_Password"),
                               QStringLiteral("_Remark"),        QStringLiteral("_session"),
                               QStringLiteral("_refresh_token"), QStringLiteral("_A")};
    // The loop stops at the last step, from _Remark's successors to _A; Enter on _A is covered by
    // enterNeverPressesADialogButton.
    QCOMPARE(dialog.focusWidget()->objectName(), chain.first());
    for (int i = 0; i + 1 < chain.size(); ++i) {
        QWidget *field = dialog.focusWidget();
        QCOMPARE(field->objectName(), chain.at(i));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(dialog.focusWidget()->objectName(), chain.at(i + 1));
    }
    // Enter in the memo moved the focus on without inserting a line break.
    QVERIFY(child<QPlainTextEdit>(&dialog, QStringLiteral("_Remark"))->toPlainText().isEmpty());

    child<QLineEdit>(&dialog, QStringLiteral("_UserName"))->setText(QStringLiteral("x"));
    child<QLineEdit>(&dialog, QStringLiteral("_Password"))->setText(QStringLiteral("pw"));
    // Escape rejects the dialog even though both fields are filled, so nothing is saved.
    QTest::keyClick(child<QLineEdit>(&dialog, QStringLiteral("_UserName")), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(accounts().isEmpty());

    // The next showing starts at the member name again; Cancel stores nothing.
    dialog.prepareAdd();
    dialog.show();
    QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("_UserName"));
    child<QLineEdit>(&dialog, QStringLiteral("_UserName"))->setText(QStringLiteral("x"));
    child<QLineEdit>(&dialog, QStringLiteral("_Password"))->setText(QStringLiteral("pw"));
    // The cancel button's object name is _Cancle as it stands.
    QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("_Cancle")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(accounts().isEmpty());
}

void TestAccountDialog::secretFieldsStayMaskedAndPasteReplaces_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before"); // Enter here moves on to the field; empty: a click

    // An empty "before" means the field is clicked; otherwise Enter is pressed on the named
    // widget, whose successor in the chain is the field.
    QTest::newRow("session, clicked") << QStringLiteral("_session") << QString();
    QTest::newRow("session, reached with Enter")
        << QStringLiteral("_session") << QStringLiteral("_Remark");
    QTest::newRow("refresh token, clicked") << QStringLiteral("_refresh_token") << QString();
    QTest::newRow("refresh token, reached with Enter")
        << QStringLiteral("_refresh_token") << QStringLiteral("_session");
}

// The session key and the refresh token stay masked unless shown with the
// eye button in the field; a field that takes the focus selects all it holds,
// so a pasted key replaces the old one.
void TestAccountDialog::secretFieldsStayMaskedAndPasteReplaces()
{
    QFETCH(QString, field);
    QFETCH(QString, before);
    const qint64 id = addAccount(1, QStringLiteral("shop"));
    // Both fields hold the same value, so one expected selection works for either data row.
    m_db->exec(QStringLiteral("update _Account set session='OLDSESSION',"
                              " refresh_token='OLDSESSION' where uniqid=?"),
               {id});
    auto window = makeWindow(1);
    window->show();

    whenDialogOpens(*window, [&](AccountDialog &dialog) {
        // The dialog must be active before clicks and focus changes can land in it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *secret = child<QLineEdit>(&dialog, field);
        // The eye button is an action named after the field plus _Show, attached to the field
        // itself; each trigger toggles the echo mode.
        auto *show = child<QAction>(secret, field + QStringLiteral("_Show"));
        QVERIFY(show);
        QVERIFY(secret->actions().contains(show));
        QCOMPARE(secret->echoMode(), QLineEdit::Password);
        show->trigger();
        QCOMPARE(secret->echoMode(), QLineEdit::Normal);
        show->trigger();
        QCOMPARE(secret->echoMode(), QLineEdit::Password);

        if (before.isEmpty()) {
            // A click at x=4, at mid-height, lands in the text near the left edge.
            QTest::mouseClick(secret, Qt::LeftButton, {}, QPoint(4, secret->height() / 2));
        } else {
            auto *previous = child<QWidget>(&dialog, before);
            previous->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(previous, Qt::Key_Return);
        }
        QCOMPARE(dialog.focusWidget(), secret);
        // Taking the focus, whether by click or by Enter, selects the whole old value.
        QCOMPARE(secret->selectedText(), QStringLiteral("OLDSESSION"));
        QGuiApplication::clipboard()->setText(QStringLiteral("NEWSESSION"));
        // Ctrl+V replaces the selection, so the old key does not remain around the pasted one.
        QTest::keyClick(secret, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(secret->text(), QStringLiteral("NEWSESSION"));
        // Still masked after the paste.
        QCOMPARE(secret->echoMode(), QLineEdit::Password);

        // The field is left in clear text before saving, so the next opening must mask it again by
        // itself.
        show->trigger();
        QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("_OK")), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    });
    selectRows(child<QTreeWidget>(window.get(), QStringLiteral("_RzListView")), {0});
    trigger(*window, QStringLiteral("_Modi"));
    QVERIFY(m_dialogOpened);
    const AccountRecord saved = accounts().value(0);
    QCOMPARE(field == QLatin1String("_session") ? saved.session : saved.refreshToken,
             QStringLiteral("NEWSESSION"));

    // A field shown in the clear is masked again at the next opening.
    m_dialogOpened = false;
    whenDialogOpens(*window, [&](AccountDialog &dialog) {
        QCOMPARE(child<QLineEdit>(&dialog, field)->echoMode(), QLineEdit::Password);
    });
    // The masking is reset on an add opening too, not only on a modify opening.
    trigger(*window, QStringLiteral("_Add"));
    QVERIFY(m_dialogOpened);
}

void TestAccountDialog::enterNeverPressesADialogButton_data()
{
    QTest::addColumn<int>("interfaceType");
    QTest::addColumn<QString>("control");

    // _A and _B exist only in interface type 1, while _nType can take the focus only in type 0,
    // where it is enabled.
    QTest::newRow("Appkey A") << 1 << QStringLiteral("_A");
    QTest::newRow("Appkey B") << 1 << QStringLiteral("_B");
    QTest::newRow("account use") << 0 << QStringLiteral("_nType");
}

// Enter on a control that is no edit field moves on like Tab: it neither
// opens the authorization page nor saves nor closes the dialog.
void TestAccountDialog::enterNeverPressesADialogButton()
{
    QFETCH(int, interfaceType);
    QFETCH(QString, control);
    AccountDialog dialog(*m_db, m_prompt, m_shell, m_settings, interfaceType);
    dialog.prepareAdd();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Filled in, so that a save would go through.
    child<QLineEdit>(&dialog, QStringLiteral("_UserName"))->setText(QStringLiteral("shop"));
    child<QLineEdit>(&dialog, QStringLiteral("_Password"))->setText(QStringLiteral("pw"));

    auto *focused = child<QWidget>(&dialog, control);
    // The focus is set with TabFocusReason, as if reached by Tab, so the control holds the focus
    // before Enter.
    focused->setFocus(Qt::TabFocusReason);
    QCOMPARE(dialog.focusWidget(), focused);
    QTest::keyClick(focused, Qt::Key_Return);

    // No URL opened, the dialog is still open, nothing was saved and the focus moved on.
    QVERIFY(m_shell.urls.isEmpty());
    QVERIFY(dialog.isVisible());
    QVERIFY(accounts().isEmpty());
    QVERIFY(dialog.focusWidget() != focused);
}

void TestAccountDialog::authorizationPageOpensWithChosenKey()
{
    // The authorization address is built on this host.
    m_settings.web.oauthHost = QStringLiteral("http://127.0.0.1:9999");
    AccountDialog dialog(*m_db, m_prompt, m_shell, m_settings, 1);
    dialog.prepareAdd();
    dialog.show();
    auto *button = child<QPushButton>(&dialog, QStringLiteral("Button2"));
    QCOMPARE(button->text(), QStringLiteral("淘宝店铺授权"));
    // The authorization button is drawn with red text.
    QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(Qt::red));

    // The first click uses A, checked by default for an add; the second uses B. The two recorded
    // URLs differ only in client_id.
    QTest::mouseClick(button, Qt::LeftButton);
    child<QRadioButton>(&dialog, QStringLiteral("_B"))->setChecked(true);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_shell.urls,
             (QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9999/authorize?response_type=token"
                                              "&client_id=59463185")),
                          QUrl(QStringLiteral("http://127.0.0.1:9999/authorize?response_type=token"
                                              "&client_id=73941602"))}));
    QVERIFY(m_prompt.shown.isEmpty());
    // Nothing is read back or stored.
    QVERIFY(dialog.isVisible());
    QVERIFY(accounts().isEmpty());

    // Without a web browser the user gets the address to copy.
    m_shell.opensUrls = false;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_prompt.shown.size(), 1);
    QCOMPARE(m_prompt.lastText(),
             QStringLiteral("无法打开网页地址, 请复制以下地址到浏览器中打开:\n"
                            "http://127.0.0.1:9999/authorize?response_type=token"
                            "&client_id=73941602"));
    QCOMPARE(m_prompt.shown.first().icon, Prompt::Icon::Warning);
}

// QTEST_MAIN creates the application object and runs every private slot of the class. The class is
// declared in this .cpp file, so its moc output is included at the end.
QTEST_MAIN(TestAccountDialog)
#include "tst_accountdialog.moc"
