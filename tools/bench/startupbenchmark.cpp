#include "startupbenchmark.h"

#include "applicationsetup.h"
#include "desktopprogram.h"
#include "session/interfacechoice.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

namespace StartupBenchmark {

namespace {

// The monotonic clock's milliseconds, which every process of the machine
// reads alike: the parent's start and the child's marks compare directly.
qint64 now()
{
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

// Answers the interface choice at once with the offered type, as a user who
// confirms the dialog's first offer.
class ImmediateChooser : public InterfaceChooser
{
public:
    bool choose(InterfaceChoice &choice, InterfaceType *chosen) override
    {
        askedAt = now();
        *chosen = choice.offered();
        return choice.confirm(*chosen);
    }
    qint64 askedAt = -1;
};

// Notes the first paint of one widget.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == target && paintedAt < 0)
            paintedAt = now();
        return false;
    }
    QObject *target = nullptr;
    qint64 paintedAt = -1;
};

} // namespace

int runWindow(const QStringList &arguments)
{
    // The timed start works on the benchmark's store only, never on the
    // user's own data folder.
    if (arguments.size() != 2 || arguments.first() != QLatin1String("--data-dir")) {
        std::fprintf(stderr, "parcelon-bench: startup-window needs --data-dir DIR\n");
        return 2;
    }
    const ApplicationSetup setup;
    ImmediateChooser chooser;
    FirstPaint paint;
    qApp->installEventFilter(&paint);
    DesktopProgram program(QStringList{QApplication::applicationFilePath()} + arguments, &chooser);
    // The window is made and shown inside start(); the filter knows it once
    // it exists, so the first paint, which the event loop delivers later,
    // is not missed.
    if (!program.start())
        return 1;
    paint.target = program.window();
    bool finished = false;
    QObject::connect(program.window(), &MainWindow::startupFinished, qApp, [&] {
        finished = true;
        std::printf("shown %lld\nasked %lld\nfilled %lld\n",
                    static_cast<long long>(paint.paintedAt),
                    static_cast<long long>(chooser.askedAt), static_cast<long long>(now()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    // A start that never finishes ends the run instead of hanging it.
    QTimer::singleShot(120000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return finished ? 0 : 1;
}

bool measure(const QString &dataFolder, Times *times, QString *error)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The browser engine refuses to start its sandbox for root, as the test
    // suite does; an ordinary user keeps the sandbox.
    if (::geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    const qint64 startedAt = now();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("startup-window"), QStringLiteral("--data-dir"), dataFolder});
    if (!child.waitForFinished(180000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        child.kill();
        *error = QStringLiteral("the start-up run failed: %1")
                     .arg(QString::fromLocal8Bit(child.readAllStandardError()).trimmed());
        return false;
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    auto mark = [&lines, startedAt](const QByteArray &name) -> qint64 {
        for (const QByteArray &line : lines) {
            if (line.startsWith(name + ' ')) {
                const qint64 at = line.mid(name.size() + 1).toLongLong();
                return at < 0 ? -1 : at - startedAt;
            }
        }
        return -1;
    };
    times->shownMs = mark("shown");
    times->askedMs = mark("asked");
    times->filledMs = mark("filled");
    if (times->shownMs < 0 || times->filledMs < 0) {
        *error = QStringLiteral("the start-up run reported no times");
        return false;
    }
    return true;
}

} // namespace StartupBenchmark
