// The import and export file dialogs open large enough to show their
// columns: Qt's own dialog opens at its small size hint otherwise.

#include "messageboxprompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

class TestFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void openWideEnoughForTheirColumns_data();
    void openWideEnoughForTheirColumns();
};

void TestFileDialogs::openWideEnoughForTheirColumns_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("import") << false;
    QTest::newRow("export") << true;
}

// The file dialog call blocks until the dialog closes, so a zero timer reads it from inside its
// modal loop. The timer records the view mode, the header's total column length and the viewport
// width, then rejects the dialog so the call returns an empty name.
void TestFileDialogs::openWideEnoughForTheirColumns()
{
    QFETCH(bool, save);
    QWidget window;
    window.resize(1280, 860);
    window.show();
    MessageBoxPrompt prompt(&window);

    // Both stay 0 if no file dialog was active or it had no tree view named treeView, and then the
    // room > 0 check fails.
    int columns = 0, room = 0;
    QFileDialog::ViewMode mode = QFileDialog::List;
    QTimer::singleShot(0, &window, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Pending events are handled first so the sizes are read after the dialog has laid itself
        // out.
        QCoreApplication::processEvents();
        mode = dialog->viewMode();
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (view) {
            columns = view->header()->length();
            room = view->viewport()->width();
        }
        dialog->reject();
    });
    const QString filter = QStringLiteral("csv 文件(*.csv)|*.csv");
    const QString chosen =
        save ? prompt.saveFileName(QStringLiteral("导出"), filter, QStringLiteral("已卖_.csv"),
                                   QStringLiteral("csv"))
             : prompt.openFileName(QStringLiteral("导入"), filter, QString());
    QVERIFY(chosen.isEmpty());
    QCOMPARE(mode, QFileDialog::Detail);
    QVERIFY(room > 0);
    QVERIFY2(columns <= room, qPrintable(QStringLiteral("%1 > %2").arg(columns).arg(room)));
}

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
