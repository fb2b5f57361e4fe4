// The desktop side of the seams: opening addresses with xdg-open (which
// reports a missing browser only by its exit code) and the message boxes.

#include "desktopservices.h"
#include "messageboxprompt.h"
#include "testfolder.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <optional>

class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void openerOutcome_data();
    void openerOutcome();
    void addressThatNothingOpensIsReported();
    void messageTextCanBeCopied();
};

void TestDesktop::openerOutcome_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("opened");
    const QString sh = QStringLiteral("/bin/sh");
    const QString run = QStringLiteral("-c");
    QTest::newRow("exit 0") << sh << QStringList{run, QStringLiteral("exit 0")} << true;
    QTest::newRow("no tool found (3)") << sh << QStringList{run, QStringLiteral("exit 3")} << false;
    QTest::newRow("action failed (4)") << sh << QStringList{run, QStringLiteral("exit 4")} << false;
    QTest::newRow("crashed") << sh << QStringList{run, QStringLiteral("kill -9 $$")} << false;
    QTest::newRow("not installed") << QStringLiteral("/nonexistent/xdg-open")
                                   << QStringList{QStringLiteral("http://a/")} << false;
}

// Success is an opener that started and ended with 0; everything else fails.
void TestDesktop::openerOutcome()
{
#ifndef Q_OS_UNIX
    QSKIP("runs /bin/sh");
#endif
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(bool, opened);
    int calls = 0;
    bool result = !opened;
    runOpener(program, arguments, [&](bool value) {
        ++calls;
        result = value;
    });
    QTRY_COMPARE(calls, 1);
    QCOMPARE(result, opened);
    // Reported once, not again by a later signal.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(calls, 1);
}

// DesktopShell runs the xdg-open found on the path with the encoded address
// and reports its failure.
void TestDesktop::addressThatNothingOpensIsReported()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    QSKIP("xdg-open desktops only");
#endif
    TestFolder bin;
    const QString received = bin.file(QStringLiteral("received"));
    // A stand-in for a desktop without a browser: it notes its argument and
    // exits as xdg-open does when it finds no tool.
    bin.write(
        QStringLiteral("xdg-open"),
        QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit 3\n").arg(received).toUtf8());
    QFile::setPermissions(bin.file(QStringLiteral("xdg-open")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/bin:/usr/bin");

    DesktopShell shell;
    int failures = 0;
    shell.openUrl(QUrl(QStringLiteral("http://example.com/a b?q=中")), [&] { ++failures; });
    qputenv("PATH", oldPath);
    QTRY_COMPARE(failures, 1);
    QCOMPARE(bin.read(QStringLiteral("received")),
             QByteArray("http://example.com/a%20b?q=%E4%B8%AD"));
}

// Every message lets the user select and copy its text, such as an address
// that did not open.
void TestDesktop::messageTextCanBeCopied()
{
    MessageBoxPrompt prompt;
    std::optional<Qt::TextInteractionFlags> flags;
    // Reads the box once it shows, and closes it.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&flags, &closer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        closer.stop();
        flags = box->textInteractionFlags();
        box->accept();
    });
    closer.start();
    prompt.message(QStringLiteral("无法打开网页地址, 请复制以下地址到浏览器中打开:\nhttp://a/"),
                   Prompt::Icon::Warning, Prompt::defaultCaption());
    QVERIFY(flags.has_value());
    QVERIFY(flags->testFlag(Qt::TextSelectableByMouse));
    QVERIFY(flags->testFlag(Qt::TextSelectableByKeyboard));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
