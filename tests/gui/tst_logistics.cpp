/*
 * Tests the window that lists courier companies from TB_Logistics. init empties the table and
 * inserts four rows whose codes are SF, STO, OB and ZTO, so each test knows the list's rows and
 * their order. It then builds the window from the TestContext's operation, a RecordingShell and a
 * fresh RecordingClipboard. Tests reach buttons, the search box, the list and the pop-up actions
 * by object name through child. They check the list model, the total label, clipboard writes, the
 * prompt's records and the files written in the test folder. cleanup destroys the window before
 * the context it was built from.
 */
#include "logisticswindow.h"
#include "recordingshell.h"
#include "testcontext.h"
#include "text/csvfile.h"
#include "text/gbk.h"

#include <QAction>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>

class TestLogisticsWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controls();
    void showsCompaniesEachTimeShown();
    void searchByClickingSearch_data();
    void searchByClickingSearch();
    void copySelectedRows_data();
    void copySelectedRows();
    void copyWithoutSelectionLeavesClipboard();
    void exportShownRows();
    void importReplacesTheList_data();
    void importReplacesTheList();
    void quitCloses();

private:
    void insert(const QString &id, const QString &name, const QString &code);
    QStringList shownCodes() const;
    void selectRows(const QList<int> &rows);
    // A missing name ends the whole run through qFatal instead of failing one test, so callers
    // never receive null.
    template <typename T> T *child(const char *name) const
    {
        T *found = m_window->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    std::unique_ptr<TestContext> m_context;
    RecordingShell m_shell;
    std::unique_ptr<RecordingClipboard> m_clipboard;
    // Short names for the context's parts.
    TestFolder *m_folder = nullptr;
    Database *m_db = nullptr;
    RecordingPrompt *m_prompt = nullptr;
    // The window is created last in init and reset first in cleanup.
    std::unique_ptr<LogisticsWindow> m_window;
};

void TestLogisticsWindow::init()
{
    m_context = std::make_unique<TestContext>();
    m_folder = &m_context->folder;
    m_db = &m_context->db;
    m_prompt = &m_context->prompt;
    // The list a new store starts with gives way to a small one of its own.
    m_db->exec(QStringLiteral("delete from TB_Logistics"));
    insert(QStringLiteral("1"), QStringLiteral("顺丰速运"), QStringLiteral("SF"));
    insert(QStringLiteral("2"), QStringLiteral("申通快递"), QStringLiteral("STO"));
    // The apostrophe in this name is what the "quote" search row looks for.
    insert(QStringLiteral("3"), QStringLiteral("O'Brien"), QStringLiteral("OB"));
    insert(QStringLiteral("4"), QStringLiteral("中通快递"), QStringLiteral("ZTO"));
    // The clipboard is recreated for each test, so its write count starts at 0.
    m_clipboard = std::make_unique<RecordingClipboard>();
    m_window = std::make_unique<LogisticsWindow>(
        WindowContext{m_context->operation(), m_shell, *m_clipboard});
}

void TestLogisticsWindow::cleanup()
{
    m_window.reset();
    m_context.reset();
}

void TestLogisticsWindow::insert(const QString &id, const QString &name, const QString &code)
{
    m_db->exec(
        QStringLiteral("insert into TB_Logistics(Company_ID,company_name,ButtonID) values(?,?,?)"),
        {id, name, code});
}

// Reads column 0, the code, of each model row in display order.
QStringList TestLogisticsWindow::shownCodes() const
{
    const QAbstractItemModel *model = child<QTreeView>("RzListView")->model();
    QStringList codes;
    for (int r = 0; r < model->rowCount(); ++r)
        codes.append(model->index(r, 0).data().toString());
    return codes;
}

// Clicks the first row, then Ctrl-clicks the others.
void TestLogisticsWindow::selectRows(const QList<int> &rows)
{
    auto *list = child<QTreeView>("RzListView");
    for (int i = 0; i < rows.size(); ++i) {
        // Each click lands on the centre of the name cell in column 1. Ctrl-click toggles a row
        // under ExtendedSelection, so a row listed twice would drop out and fail the count check
        // below.
        const QRect rect = list->visualRect(list->model()->index(rows.at(i), 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                          i == 0 ? Qt::NoModifier : Qt::ControlModifier, rect.center());
    }
    QCOMPARE(list->selectionModel()->selectedRows().size(), rows.size());
}

void TestLogisticsWindow::controls()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("TfrmLogistics"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("快递公司列表"));
    QVERIFY(m_window->isModal());

    auto *list = child<QTreeView>("RzListView");
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(list->model()->columnCount(), 2);
    QCOMPARE(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("编码"));
    QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("快递公司名称"));
    QCOMPARE(list->columnWidth(0), 90);
    QVERIFY(list->columnWidth(1) >= 200);
    // The last column reaches the list's edge, also in a wider window.
    m_window->show();
    // After widening the window, column 0 stays at 90 pixels and column 1 absorbs the extra 200.
    m_window->resize(m_window->width() + 200, m_window->height());
    QCoreApplication::processEvents();
    QCOMPARE(list->columnWidth(0), 90);
    QCOMPARE(list->header()->sectionViewportPosition(1) + list->columnWidth(1),
             list->viewport()->width());

    const std::pair<const char *, QString> buttons[] = {
        {"_LoginSource", QStringLiteral("退出")},
        {"RzToolButton1", QStringLiteral("导出")},
        {"_ImportBaseData", QStringLiteral("导入")},
        {"RzToolButton2", QStringLiteral("搜索")},
    };
    for (const auto &[name, caption] : buttons)
        QCOMPARE(child<QToolButton>(name)->text(), caption);
    QVERIFY(child<QLineEdit>("_SourceKeyword"));

    QCOMPARE(child<QAction>("E1")->text(), QStringLiteral("导出(&E)...             "));
    QCOMPARE(child<QMenu>("N1")->title(), QStringLiteral("复制文本 "));
    QCOMPARE(child<QAction>("N2")->text(), QStringLiteral("复制 编码           "));
    // The data values -1 and 0 are compared as stored; the copy tests show that N2 copies codes
    // and N3 copies names.
    QCOMPARE(child<QAction>("N2")->data().toInt(), -1);
    QCOMPARE(child<QAction>("N3")->text(), QStringLiteral("复制 快递公司名称"));
    QCOMPARE(child<QAction>("N3")->data().toInt(), 0);
}

void TestLogisticsWindow::showsCompaniesEachTimeShown()
{
    m_window->show();
    QCOMPARE(shownCodes(), (QStringList{QStringLiteral("SF"), QStringLiteral("STO"),
                                        QStringLiteral("OB"), QStringLiteral("ZTO")}));
    const QAbstractItemModel *model = child<QTreeView>("RzListView")->model();
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("顺丰速运"));
    // The code column also carries an icon in each row.
    QVERIFY(!model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(child<QLabel>("_PanelSource_Total")->text(), QStringLiteral("当前显示: 共 4 项"));

    // The list is read again whenever the window is shown, so a row inserted while it was hidden
    // appears: the count goes from 4 to 5 in both the list and the label.
    m_window->hide();
    insert(QStringLiteral("5"), QStringLiteral("韵达"), QStringLiteral("YUNDA"));
    m_window->show();
    QCOMPARE(shownCodes().size(), 5);
    QCOMPARE(child<QLabel>("_PanelSource_Total")->text(), QStringLiteral("当前显示: 共 5 项"));
    QVERIFY(m_prompt->shown.isEmpty());
}

void TestLogisticsWindow::searchByClickingSearch_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("inside a name")
        << QStringLiteral("通") << QStringList{QStringLiteral("STO"), QStringLiteral("ZTO")};
    // A keyword matches part of either the code or the name: "TO" matches the codes STO and ZTO,
    // while "通" matches their names.
    QTest::newRow("inside a code")
        << QStringLiteral("TO") << QStringList{QStringLiteral("STO"), QStringLiteral("ZTO")};
    QTest::newRow("quote") << QStringLiteral("O'B") << QStringList{QStringLiteral("OB")};
    // A keyword of spaces alone lists all four rows.
    QTest::newRow("blank lists all") << QStringLiteral("  ")
                                     << QStringList{QStringLiteral("SF"), QStringLiteral("STO"),
                                                    QStringLiteral("OB"), QStringLiteral("ZTO")};
    QTest::newRow("nothing found") << QStringLiteral("邮政") << QStringList{};
}

void TestLogisticsWindow::searchByClickingSearch()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, codes);

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Typed text would do the same; key clicks carry Latin-1 letters only.
    child<QLineEdit>("_SourceKeyword")->setText(keyword);
    QTest::mouseClick(child<QToolButton>("RzToolButton2"), Qt::LeftButton);

    QCOMPARE(shownCodes(), codes);
    QCOMPARE(child<QLabel>("_PanelSource_Total")->text(),
             QStringLiteral("当前显示: 共 %1 项").arg(codes.size()));
}

void TestLogisticsWindow::copySelectedRows_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QString>("clipboard");

    // Rows are clicked as 3 then 0, but the copy follows list order: SF, then ZTO. Lines are
    // joined by CRLF with no line break after the last.
    QTest::newRow("codes") << QStringLiteral("N2") << QList<int>{3, 0}
                           << QStringLiteral("SF\r\nZTO");
    QTest::newRow("names") << QStringLiteral("N3") << QList<int>{1, 2}
                           << QStringLiteral("申通快递\r\nO'Brien");
    QTest::newRow("one row") << QStringLiteral("N3") << QList<int>{0} << QStringLiteral("顺丰速运");
    // An empty first code is dropped; empty codes after the first value
    // still take their line.
    QTest::newRow("empty first code")
        << QStringLiteral("N2") << QList<int>{4, 5} << QStringLiteral("YD");
    // For the rows {5, 0, 4}, list order is 0, 4, 5, which gives SF, an empty line and YD. For the
    // rows {4, 5}, the leading empty code of row 4 is dropped, leaving only YD.
    QTest::newRow("empty code between")
        << QStringLiteral("N2") << QList<int>{5, 0, 4} << QStringLiteral("SF\r\n\r\nYD");
}

void TestLogisticsWindow::copySelectedRows()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, rows);
    QFETCH(QString, clipboard);

    // These two rows become indices 4 (empty code) and 5 (YD) after the four from init.
    insert(QStringLiteral("5"), QStringLiteral("无编码"), QString());
    insert(QStringLiteral("6"), QStringLiteral("韵达"), QStringLiteral("YD"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    selectRows(rows);
    // The action name becomes a Latin-1 C string because child takes a const char pointer.
    child<QAction>(action.toLatin1().constData())->trigger();

    // One trigger must make exactly one clipboard write, whatever the number of rows.
    QCOMPARE(m_clipboard->writes, 1);
    QCOMPARE(m_clipboard->text, clipboard);
}

void TestLogisticsWindow::copyWithoutSelectionLeavesClipboard()
{
    insert(QStringLiteral("5"), QStringLiteral("无编码"), QString());
    m_window->show();
    // With no row selected, neither copy action writes to the clipboard.
    child<QAction>("N2")->trigger();
    child<QAction>("N3")->trigger();
    QCOMPARE(m_clipboard->writes, 0);

    // Only empty codes selected: nothing to copy either.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Row 4 is the empty-code row inserted above.
    selectRows({4});
    child<QAction>("N2")->trigger();
    QCOMPARE(m_clipboard->writes, 0);
}

void TestLogisticsWindow::exportShownRows()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The search leaves STO and ZTO shown, and only those rows must reach the file.
    child<QLineEdit>("_SourceKeyword")->setText(QStringLiteral("通"));
    QTest::mouseClick(child<QToolButton>("RzToolButton2"), Qt::LeftButton);

    const QString file = m_folder->file(QStringLiteral("export.csv"));
    m_prompt->setNextFileName(file);
    QTest::mouseClick(child<QToolButton>("RzToolButton1"), Qt::LeftButton);

    // The proposed name is 快递_csv followed by today's date from the context clock in yyyyMMdd
    // form.
    const QString proposed =
        QStringLiteral("快递_csv") + m_context->clock.today().toString(QStringLiteral("yyyyMMdd"));
    QCOMPARE(m_prompt->proposedNames, QStringList{proposed});
    QCOMPARE(m_prompt->dialogTitles, QStringList{QStringLiteral("导出数据")});
    // The file holds a header and then each shown row, each line ending in CRLF, all encoded as
    // GBK.
    QCOMPARE(m_folder->read(QStringLiteral("export.csv")),
             Gbk::encode(QStringLiteral("编码,快递公司名称\r\nSTO,申通快递\r\nZTO,中通快递\r\n")));
    QCOMPARE(m_prompt->lastText(), QStringLiteral("完成数据导出,请确认."));
    QCOMPARE(m_prompt->shown.constLast().icon, Prompt::Icon::Information);

    // The pop-up's item exports the same way; cancelling writes nothing.
    QFile::remove(file);
    child<QAction>("E1")->trigger();
    QVERIFY(!QFile::exists(file));
    // The message count stays at 1, so a cancelled export shows no second message.
    QCOMPARE(m_prompt->shown.size(), 1);
}

// "导入" runs the base-data import: asked for, it replaces the table and the
// list shows the new rows at once; declined, nothing changes. A failing line
// keeps the rows before it.
void TestLogisticsWindow::importReplacesTheList_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("message");

    const QStringList file = {QStringLiteral("Company_ID,Company_Name,ButtonID"),
                              QStringLiteral("102,韵达快递,YUNDA"), QStringLiteral("2,EMS,EMS")};
    QTest::newRow("imported") << file << true
                              << QStringList{QStringLiteral("YUNDA"), QStringLiteral("EMS")}
                              << QStringLiteral("导入数据,请确认. 共 2 项");
    QTest::newRow("declined") << file << false
                              << QStringList{QStringLiteral("SF"), QStringLiteral("STO"),
                                             QStringLiteral("OB"), QStringLiteral("ZTO")}
                              << QStringLiteral("请确认是否要从文件导入数据?");
    QTest::newRow("bad line") << (file + QStringList{QStringLiteral("4,韵达")}) << true
                              << QStringList{QStringLiteral("YUNDA"), QStringLiteral("EMS")}
                              << QStringLiteral("导入失败请检查csv文件内容是否正确.\r\n其中 2 "
                                                "项已被导入.ERROR:第 4 行有 2 个字段, 应为 3 个");
}

void TestLogisticsWindow::importReplacesTheList()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, confirmed);
    QFETCH(QStringList, codes);
    QFETCH(QString, message);

    // CsvFile::encodeLines writes the file in the form the import reads.
    m_folder->write(QStringLiteral("base.csv"), CsvFile::encodeLines(lines));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The next file name and answer are set before the click, because the import runs within the
    // click and asks for both there.
    m_prompt->setNextFileName(m_folder->file(QStringLiteral("base.csv")));
    m_prompt->setNextAnswer(confirmed);
    QTest::mouseClick(child<QToolButton>("_ImportBaseData"), Qt::LeftButton);

    QCOMPARE(m_prompt->dialogTitles,
             QStringList{QStringLiteral("导入数据-格式: Company_ID,Company_Name,ButtonID")});
    QCOMPARE(m_prompt->lastText(), message);
    QCOMPARE(shownCodes(), codes);
    QCOMPARE(child<QLabel>("_PanelSource_Total")->text(),
             QStringLiteral("当前显示: 共 %1 项").arg(codes.size()));
    // The progress indicator must be hidden at the end, whether the import succeeded, was declined
    // or failed.
    QVERIFY(!m_context->progress.visible);
}

void TestLogisticsWindow::quitCloses()
{
    m_window->show();
    QTest::mouseClick(child<QToolButton>("_LoginSource"), Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    // Quitting closes the window with a Rejected result.
    QCOMPARE(m_window->result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestLogisticsWindow)
#include "tst_logistics.moc"
