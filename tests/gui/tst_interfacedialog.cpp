/*
 * Tests the dialog that chooses between two interfaces and keeps the choice in the nType column of
 * the _users table. init opens a fresh store in a new test folder and builds one InterfaceChoice
 * over that database and a RecordingPrompt. cleanup resets the members in reverse order of
 * creation, so the choice goes before the prompt and database it was built from. Each test finds
 * the combo box and buttons by object name, drives them with clicks or keys, then checks the
 * dialog's result, the stored rows through storedTypes, and what preselectedOnNextStart reports a
 * later start would show.
 */
#include "interfacedialog.h"
#include "recordingprompt.h"
#include "store/database.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestInterfaceDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void offersBothInterfaces();
    void preselectsStoredChoice_data();
    void preselectsStoredChoice();
    void confirmStoresChoiceInEveryRow_data();
    void confirmStoresChoiceInEveryRow();
    void exitStoresNothing_data();
    void exitStoresNothing();
    void emptyUsersTableForgetsChoice();
    void storeErrorIsShownAndDialogStaysOpen();
    void centredOnParent();

private:
    QComboBox *combo(InterfaceDialog &dialog);
    QPushButton *button(InterfaceDialog &dialog, const QString &name);
    QList<int> storedTypes();
    int preselectedOnNextStart();

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<RecordingPrompt> m_prompt;
    std::unique_ptr<InterfaceChoice> m_choice;
};

void TestInterfaceDialog::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_db = std::make_unique<Database>();
    QVERIFY(openStore(*m_db, m_folder->storeFile(), defaultStorePassword()).opened);
    m_prompt = std::make_unique<RecordingPrompt>();
    m_choice = std::make_unique<InterfaceChoice>(*m_db, *m_prompt);
}

void TestInterfaceDialog::cleanup()
{
    m_choice.reset();
    m_prompt.reset();
    m_db.reset();
    m_folder.reset();
}

// Returns null when no combo box carries that name. Only offersBothInterfaces checks for null; the
// other tests dereference the result directly.
QComboBox *TestInterfaceDialog::combo(InterfaceDialog &dialog)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("_ntype"));
}

QPushButton *TestInterfaceDialog::button(InterfaceDialog &dialog, const QString &name)
{
    return dialog.findChild<QPushButton *>(name);
}

// Reads every row in rowid order, so a test with two rows compares them by position. An empty
// table gives an empty list.
QList<int> TestInterfaceDialog::storedTypes()
{
    QList<int> types;
    Statement users = m_db->prepare(QStringLiteral("select nType from _users order by rowid"));
    while (users.next())
        types.append(int(users.integer(0)));
    return types;
}

// Builds a second dialog over the same choice and shows it before reading the combo, so the index
// is the one a later start would offer.
int TestInterfaceDialog::preselectedOnNextStart()
{
    InterfaceDialog next(*m_choice);
    next.show();
    return combo(next)->currentIndex();
}

void TestInterfaceDialog::offersBothInterfaces()
{
    InterfaceDialog dialog(*m_choice);
    QCOMPARE(dialog.objectName(), QStringLiteral("TfrmInterface"));
    QVERIFY(dialog.isModal());

    QComboBox *types = combo(dialog);
    QVERIFY(types);
    QCOMPARE(types->count(), 2);
    QCOMPARE(types->itemText(0), QStringLiteral("模拟访问淘宝网页发货"));
    QCOMPARE(types->itemText(1), QStringLiteral("淘宝标准API接口发货"));

    QLabel *label = nullptr;
    for (QLabel *candidate : dialog.findChildren<QLabel *>()) {
        if (candidate->buddy() == types)
            label = candidate;
    }
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("接  口(&I):"));

    QCOMPARE(dialog.windowTitle(), QStringLiteral("选择发货接口"));
    QVERIFY(button(dialog, QStringLiteral("_Confirm")));
    QCOMPARE(button(dialog, QStringLiteral("_Confirm"))->text(), QStringLiteral("确定(&O)"));
    QVERIFY(button(dialog, QStringLiteral("_Confirm"))->isDefault());
    QCOMPARE(button(dialog, QStringLiteral("_Exit"))->text(), QStringLiteral("退出(&C)"));
    // A fixed single border without title-bar buttons.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::CustomizeWindowHint));
    for (Qt::WindowType button :
         {Qt::WindowMaximizeButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint})
        QVERIFY(!dialog.windowFlags().testFlag(button));
}

void TestInterfaceDialog::preselectsStoredChoice_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("preselected");

    // Stored values outside 0 and 1 fall back to the first entry: both 2 and -1 preselect index 0.
    QTest::newRow("web pages") << 0 << 0;
    QTest::newRow("standard API") << 1 << 1;
    QTest::newRow("unknown above") << 2 << 0;
    QTest::newRow("unknown below") << -1 << 0;
}

void TestInterfaceDialog::preselectsStoredChoice()
{
    QFETCH(int, stored);
    QFETCH(int, preselected);
    // The update has no where clause, so it sets every row.
    m_db->exec(QStringLiteral("update _users set nType=?"), {stored});

    QCOMPARE(preselectedOnNextStart(), preselected);
}

void TestInterfaceDialog::confirmStoresChoiceInEveryRow_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("byEnterKey");

    QTest::newRow("web pages, clicked") << 0 << false;
    QTest::newRow("standard API, clicked") << 1 << false;
    QTest::newRow("standard API, Enter") << 1 << true;
}

void TestInterfaceDialog::confirmStoresChoiceInEveryRow()
{
    QFETCH(int, choice);
    QFETCH(bool, byEnterKey);
    // Two rows, neither holding the choice yet: the update must reach both.
    m_db->exec(QStringLiteral("update _users set nType=?"), {1 - choice});
    // With choice 1, the rows start as {0, 0} and must end as {1, 1}.
    m_db->exec(QStringLiteral("insert into _users(nType) values(?)"), {1 - choice});

    RecordingPrompt &prompt = *m_prompt;
    InterfaceDialog dialog(*m_choice);
    dialog.show();
    QCOMPARE(combo(dialog)->currentIndex(), 1 - choice);
    combo(dialog)->setCurrentIndex(choice);
    // Return pressed on the combo reaches _Confirm because it is the default button, as
    // offersBothInterfaces checks.
    if (byEnterKey)
        QTest::keyClick(combo(dialog), Qt::Key_Return);
    else
        QTest::mouseClick(button(dialog, QStringLiteral("_Confirm")), Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(int(dialog.interfaceType()), choice);
    QCOMPARE(storedTypes(), QList<int>({choice, choice}));
    // An empty prompt record means a successful store shows no message at all.
    QVERIFY(prompt.shown.isEmpty());
    QCOMPARE(preselectedOnNextStart(), choice);
}

void TestInterfaceDialog::exitStoresNothing_data()
{
    QTest::addColumn<bool>("byEscapeKey");

    QTest::newRow("exit button") << false;
    QTest::newRow("Escape") << true;
}

void TestInterfaceDialog::exitStoresNothing()
{
    QFETCH(bool, byEscapeKey);
    // The new store holds a single row. The expected list {1} therefore shows that this row kept
    // its value, even though the combo was moved to 0.
    m_db->exec(QStringLiteral("update _users set nType=1"));

    InterfaceDialog dialog(*m_choice);
    dialog.show();
    combo(dialog)->setCurrentIndex(0);
    if (byEscapeKey)
        QTest::keyClick(combo(dialog), Qt::Key_Escape);
    else
        QTest::mouseClick(button(dialog, QStringLiteral("_Exit")), Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(storedTypes(), QList<int>({1}));
}

void TestInterfaceDialog::emptyUsersTableForgetsChoice()
{
    // With no rows, the dialog preselects 0, and confirming still accepts the dialog with the
    // chosen type.
    m_db->exec(QStringLiteral("delete from _users"));

    InterfaceDialog dialog(*m_choice);
    dialog.show();
    QCOMPARE(combo(dialog)->currentIndex(), 0);
    combo(dialog)->setCurrentIndex(1);
    QTest::mouseClick(button(dialog, QStringLiteral("_Confirm")), Qt::LeftButton);

    // The run uses the choice, but no row keeps it for the next start.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(int(dialog.interfaceType()), 1);
    QVERIFY(storedTypes().isEmpty());
    QCOMPARE(preselectedOnNextStart(), 0);
}

void TestInterfaceDialog::storeErrorIsShownAndDialogStaysOpen()
{
    // Without the table, the read when the dialog shows and the write on confirm both fail. Each
    // failure adds one error prompt whose text names _users.
    m_db->exec(QStringLiteral("drop table _users"));

    RecordingPrompt &prompt = *m_prompt;
    InterfaceDialog dialog(*m_choice);
    dialog.show();
    QCOMPARE(prompt.shown.size(), 1);
    QCOMPARE(combo(dialog)->currentIndex(), 0);

    combo(dialog)->setCurrentIndex(1);
    QTest::mouseClick(button(dialog, QStringLiteral("_Confirm")), Qt::LeftButton);

    QCOMPARE(prompt.shown.size(), 2);
    for (const RecordingPrompt::Shown &shown : prompt.shown) {
        QVERIFY2(shown.text.contains(QStringLiteral("_users")), qPrintable(shown.text));
        QCOMPARE(shown.icon, Prompt::Icon::Error);
        QCOMPARE(shown.caption, QStringLiteral("提示"));
        QVERIFY(!shown.question);
    }
    QVERIFY(dialog.isVisible());
    // The result is still Rejected because a failed store never accepts the dialog.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestInterfaceDialog::centredOnParent()
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 80, 1000, 700);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

    // The main window is passed as parent, and the dialog is expected to centre on it.
    InterfaceDialog dialog(*m_choice, &mainWindow);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // The frame centres may differ by at most 4 pixels in Manhattan length. For example, an offset
    // of (2, 2) passes and (3, 2) fails.
    const QPoint offset = dialog.frameGeometry().center() - mainWindow.frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 4,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
}

QTEST_MAIN(TestInterfaceDialog)
#include "tst_interfacedialog.moc"
