/*
 * Exercises the configuration dialog through Qt Test, with one freshly opened store per test
 * function. Each test builds a ConfigDialog over the shared database and a RecordingPrompt, finds
 * its spin boxes and buttons by object name, and then checks two things: what ends up in the
 * parameter table and which messages the prompt recorded. The data-driven tests pair a _data
 * method, which declares columns and adds rows, with a body that fetches them by column name, so
 * names and types must match on both sides.
 */
#include "configdialog.h"
#include "recordingprompt.h"
#include "store/database.h"
#include "store/parameters.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

class TestConfigDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each test gets a new folder and a store opened in it,
    // with no rows left behind by an earlier test.
    void init();
    // Releases the database before the folder, so the store file is no longer held open when its
    // folder is removed.
    void cleanup();

    void rowsReadAsSentences_data();
    void rowsReadAsSentences();
    void buttons();
    void loadsStoredDays_data();
    void loadsStoredDays();
    void saveKeepsDaysForNextStart_data();
    void saveKeepsDaysForNextStart();
    void cancelWithoutSaveStoresNothing();
    void storeErrorOnSaveIsShown();

private:
    // findChild searches all descendants and returns null when no child of that type has the name;
    // only rowsReadAsSentences checks the result for null before using it.
    static QSpinBox *spin(ConfigDialog &dialog, const QString &name);
    static QPushButton *button(ConfigDialog &dialog, const QString &name);

    // Held by pointer so init and cleanup can create and release them for every test rather than
    // once for the whole test object.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Database> m_db;
};

void TestConfigDialog::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_db = std::make_unique<Database>();
    // A failed QVERIFY in init stops the current test before its body runs.
    QVERIFY(openStore(*m_db, m_folder->storeFile(), defaultStorePassword()).opened);
}

void TestConfigDialog::cleanup()
{
    m_db.reset();
    m_folder.reset();
}

QSpinBox *TestConfigDialog::spin(ConfigDialog &dialog, const QString &name)
{
    return dialog.findChild<QSpinBox *>(name);
}

QPushButton *TestConfigDialog::button(ConfigDialog &dialog, const QString &name)
{
    return dialog.findChild<QPushButton *>(name);
}

void TestConfigDialog::rowsReadAsSentences_data()
{
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("spinName");
    QTest::addColumn<QString>("sentence");

    // Each row names a label, its spin box and the label's full text; the run of spaces before the
    // final character is the gap the spin box has to fill.
    QTest::newRow("bought")
        << QStringLiteral("RzLabel1") << QStringLiteral("_Day_SRC")
        << QStringLiteral("已买到的宝贝-[成交时间]： 软件启动时,默认日期间隔              天");
    QTest::newRow("sold")
        << QStringLiteral("RzLabel2") << QStringLiteral("_Day_Obj")
        << QStringLiteral("已卖出的宝贝-[成交时间]： 软件启动时,默认日期间隔              天");
}

// Each label reads its whole sentence, and the number sits in the gap the
// sentence leaves before 天.
void TestConfigDialog::rowsReadAsSentences()
{
    QFETCH(QString, labelName);
    QFETCH(QString, spinName);
    QFETCH(QString, sentence);

    RecordingPrompt prompt;
    ConfigDialog dialog(*m_db, prompt);
    QSpinBox *days = spin(dialog, spinName);
    QVERIFY(days);
    // These are the defaults with nothing written by the test: value 7 and a range of 0 to 30, the
    // same numbers loadsStoredDays expects for fallbacks and clamping.
    QCOMPARE(days->value(), 7);
    QCOMPARE(days->minimum(), 0);
    QCOMPARE(days->maximum(), 30);
    QVERIFY(!days->isReadOnly());

    auto *label = dialog.findChild<QLabel *>(labelName);
    QVERIFY(label);
    QCOMPARE(label->text(), sentence);
    QCOMPARE(label->buddy(), days);

    // Geometry is only settled once the window is exposed, so every position below is measured
    // after waiting for that.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QFontMetrics metrics(label->font());
    // gapStart is the first double space, where the gap begins; gapEnd is one past the last space,
    // where the final character starts, since the single space after the colon comes before the
    // gap.
    const int gapStart = sentence.indexOf(QStringLiteral("  "));
    const int gapEnd = sentence.lastIndexOf(QLatin1Char(' ')) + 1;
    // The pixel offsets of the text are measured from the left edge of the contents rectangle plus
    // the margin, which treats the text as drawn from the left.
    const int textLeft = label->contentsRect().left() + label->margin();
    // mapTo gives the spin box's top-left corner in label coordinates, so it can be compared with
    // text widths and with the label's own rectangle.
    const QRect spinBox(days->mapTo(label, QPoint(0, 0)), days->size());
    // The box must start no earlier than the width of the text before the gap and end before the
    // pixel where the final character begins.
    QVERIFY(spinBox.left() >= textLeft + metrics.horizontalAdvance(sentence.left(gapStart)));
    QVERIFY(spinBox.right() < textLeft + metrics.horizontalAdvance(sentence.left(gapEnd)));
    QVERIFY(label->rect().contains(spinBox));
    QVERIFY(days->isVisible());
}

void TestConfigDialog::buttons()
{
    RecordingPrompt prompt;
    ConfigDialog dialog(*m_db, prompt);
    QCOMPARE(dialog.objectName(), QStringLiteral("TfrmConfig"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("配置"));
    QVERIFY(dialog.isModal());
    // The & in each caption marks its mnemonic letter.
    QCOMPARE(button(dialog, QStringLiteral("RzButton1"))->text(), QStringLiteral("确认(&O)"));
    QCOMPARE(button(dialog, QStringLiteral("RzButton2"))->text(), QStringLiteral("取消(&C)"));
    // A fixed border: no resizing, no maximise button.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

void TestConfigDialog::loadsStoredDays_data()
{
    // A null stored value stands for a missing row.
    QTest::addColumn<QVariant>("storedBought");
    QTest::addColumn<QVariant>("storedSold");
    QTest::addColumn<int>("bought");
    QTest::addColumn<int>("sold");
    QTest::addColumn<QString>("error");

    // A default-constructed QVariant is null, which the loop in loadsStoredDays turns into
    // deleting that row.
    const QVariant missing;
    QTest::newRow("numbers") << QVariant(QStringLiteral("3")) << QVariant(QStringLiteral("12")) << 3
                             << 12 << QString();
    QTest::newRow("range ends") << QVariant(QStringLiteral("0")) << QVariant(QStringLiteral("30"))
                                << 0 << 30 << QString();
    // Out-of-range numbers are clamped without an error: 45 shows as 30 and -2 as 0.
    QTest::newRow("outside the range")
        << QVariant(QStringLiteral("45")) << QVariant(QStringLiteral("-2")) << 30 << 0 << QString();
    // When either value fails to parse, both boxes keep the default 7, even the one whose text was
    // valid, and exactly one error is shown quoting the bad text; a missing row and an empty
    // string both quote nothing.
    QTest::newRow("bought not a number")
        << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("12")) << 7 << 7
        << QStringLiteral("'abc' is not a valid integer value");
    QTest::newRow("sold not a whole number")
        << QVariant(QStringLiteral("3")) << QVariant(QStringLiteral("7.5")) << 7 << 7
        << QStringLiteral("'7.5' is not a valid integer value");
    QTest::newRow("bought row missing") << missing << QVariant(QStringLiteral("12")) << 7 << 7
                                        << QStringLiteral("'' is not a valid integer value");
    QTest::newRow("sold empty") << QVariant(QStringLiteral("3")) << QVariant(QString()) << 7 << 7
                                << QStringLiteral("'' is not a valid integer value");
}

void TestConfigDialog::loadsStoredDays()
{
    QFETCH(QVariant, storedBought);
    QFETCH(QVariant, storedSold);
    QFETCH(int, bought);
    QFETCH(int, sold);
    QFETCH(QString, error);
    const QList<std::pair<int, QVariant>> stored = {{ParameterKey::BoughtDaysBack, storedBought},
                                                    {ParameterKey::SoldDaysBack, storedSold}};
    for (const auto &[key, value] : stored) {
        // Null means delete the row; any other value, the empty string included, is written as
        // text through SetParameter.
        if (value.isNull())
            m_db->exec(QStringLiteral("delete from _parameter where NM=?"), {key});
        else
            SetParameter(*m_db, key, value.toString());
    }

    RecordingPrompt prompt;
    ConfigDialog dialog(*m_db, prompt);
    dialog.show();

    QCOMPARE(spin(dialog, QStringLiteral("_Day_SRC"))->value(), bought);
    QCOMPARE(spin(dialog, QStringLiteral("_Day_Obj"))->value(), sold);
    // An empty expected error means no prompt at all; otherwise there must be exactly one prompt,
    // with the error icon and the fixed caption.
    if (error.isEmpty()) {
        QVERIFY(prompt.shown.isEmpty());
    } else {
        QCOMPARE(prompt.shown.size(), 1);
        QCOMPARE(prompt.lastText(), error);
        QCOMPARE(prompt.shown.constLast().icon, Prompt::Icon::Error);
        QCOMPARE(prompt.shown.constLast().caption, QStringLiteral("Parcelon"));
    }
}

void TestConfigDialog::saveKeepsDaysForNextStart_data()
{
    QTest::addColumn<QString>("typedBought");
    QTest::addColumn<QString>("typedSold");
    // The parameter rows that went missing while the dialog was open.
    QTest::addColumn<QList<int>>("missingRows");

    QTest::newRow("numbers") << QStringLiteral("3") << QStringLiteral("12") << QList<int>();
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("0") << QList<int>();
    QTest::newRow("range top") << QStringLiteral("30") << QStringLiteral("25") << QList<int>();
    QTest::newRow("bought row missing")
        << QStringLiteral("4") << QStringLiteral("12") << QList<int>{ParameterKey::BoughtDaysBack};
    QTest::newRow("sold row missing")
        << QStringLiteral("3") << QStringLiteral("14") << QList<int>{ParameterKey::SoldDaysBack};
    QTest::newRow("both rows missing")
        << QStringLiteral("5") << QStringLiteral("6")
        << QList<int>{ParameterKey::BoughtDaysBack, ParameterKey::SoldDaysBack};
}

// The typed spans are stored, a missing parameter row included, and the
// dialog reopens with them.
void TestConfigDialog::saveKeepsDaysForNextStart()
{
    QFETCH(QString, typedBought);
    QFETCH(QString, typedSold);
    QFETCH(QList<int>, missingRows);

    RecordingPrompt prompt;
    ConfigDialog dialog(*m_db, prompt);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // As the checks below show, _Day_SRC maps to BoughtDaysBack and _Day_Obj to SoldDaysBack.
    const QList<std::pair<QString, QString>> typed = {{QStringLiteral("_Day_SRC"), typedBought},
                                                      {QStringLiteral("_Day_Obj"), typedSold}};
    for (const auto &[name, text] : typed) {
        QSpinBox *days = spin(dialog, name);
        // Focusing and selecting all makes the typed keys replace the current value; typing 3 over
        // the default 7 gives 3, not 73.
        days->setFocus();
        days->selectAll();
        QTest::keyClicks(days, text);
    }
    // The rows are deleted after typing but before OK is clicked, so the save has to write values
    // even when no row exists.
    for (int key : missingRows)
        m_db->exec(QStringLiteral("delete from _parameter where NM=?"), {key});
    QTest::mouseClick(button(dialog, QStringLiteral("RzButton1")), Qt::LeftButton);

    QCOMPARE(GetParameter(*m_db, ParameterKey::BoughtDaysBack), typedBought);
    QCOMPARE(GetParameter(*m_db, ParameterKey::SoldDaysBack), typedSold);
    QCOMPARE(prompt.shown.size(), 1);
    // A successful save reports through an information prompt and leaves the dialog open.
    QCOMPARE(prompt.lastText(), QStringLiteral("成功保存配置，请确认."));
    QCOMPARE(prompt.shown.constLast().icon, Prompt::Icon::Information);
    QCOMPARE(prompt.shown.constLast().caption, QStringLiteral("提示"));
    QVERIFY(dialog.isVisible());

    // Closing afterwards does not take the saved values back.
    QTest::mouseClick(button(dialog, QStringLiteral("RzButton2")), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // Cancel rejects the dialog, which hides it without touching the stored values.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(GetParameter(*m_db, ParameterKey::BoughtDaysBack), typedBought);
    QCOMPARE(GetParameter(*m_db, ParameterKey::SoldDaysBack), typedSold);

    // A second dialog on the same database loads the values the way a fresh start would.
    ConfigDialog reopened(*m_db, prompt);
    reopened.show();
    QCOMPARE(spin(reopened, QStringLiteral("_Day_SRC"))->value(), typedBought.toInt());
    QCOMPARE(spin(reopened, QStringLiteral("_Day_Obj"))->value(), typedSold.toInt());
}

void TestConfigDialog::cancelWithoutSaveStoresNothing()
{
    // Only the bought row is set; the sold row keeps the store's default of 7, which the last
    // compare expects.
    SetParameter(*m_db, ParameterKey::BoughtDaysBack, QStringLiteral("3"));

    RecordingPrompt prompt;
    ConfigDialog dialog(*m_db, prompt);
    dialog.show();
    // setValue changes only the widgets, so the store must still hold what was there before, and
    // no prompt may appear.
    spin(dialog, QStringLiteral("_Day_SRC"))->setValue(20);
    spin(dialog, QStringLiteral("_Day_Obj"))->setValue(21);
    QTest::mouseClick(button(dialog, QStringLiteral("RzButton2")), Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(GetParameter(*m_db, ParameterKey::BoughtDaysBack), QStringLiteral("3"));
    QCOMPARE(GetParameter(*m_db, ParameterKey::SoldDaysBack), QStringLiteral("7"));
    QVERIFY(prompt.shown.isEmpty());
}

void TestConfigDialog::storeErrorOnSaveIsShown()
{
    RecordingPrompt prompt;
    ConfigDialog dialog(*m_db, prompt);
    dialog.show();
    // Dropping the table after the dialog has loaded makes only the save fail; the error must
    // mention the table, and the dialog stays open.
    m_db->exec(QStringLiteral("drop table _parameter"));
    QTest::mouseClick(button(dialog, QStringLiteral("RzButton1")), Qt::LeftButton);

    QCOMPARE(prompt.shown.size(), 1);
    QVERIFY2(prompt.lastText().contains(QStringLiteral("_parameter")),
             qPrintable(prompt.lastText()));
    QCOMPARE(prompt.shown.constLast().icon, Prompt::Icon::Error);
    QVERIFY(dialog.isVisible());
}

// QTEST_MAIN provides main with an application object, which widgets need; the moc include is
// required because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestConfigDialog)
#include "tst_configdialog.moc"
