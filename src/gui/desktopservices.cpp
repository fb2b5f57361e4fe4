#include "desktopservices.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>

void runOpener(const QString &program, const QStringList &arguments,
               const std::function<void(bool opened)> &done)
{
    // Without a parent on purpose: with some desktops xdg-open waits for the
    // browser it started, and a QProcess deleted while running (with the
    // window at exit) would kill that browser.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    // Its complaints ("no method available") belong on the program's console.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done](QProcess::ProcessError error) {
                         // A crash is reported by finished() as well.
                         if (error != QProcess::FailedToStart)
                             return;
                         done(false);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, done](int exitCode, QProcess::ExitStatus status) {
                         done(status == QProcess::NormalExit && exitCode == 0);
                         process->deleteLater();
                     });
    process->start();
}

void DesktopShell::openUrl(const QUrl &url, OpenFailed whenFailed)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    runOpener(QStringLiteral("xdg-open"), {QString::fromUtf8(url.toEncoded())},
              [whenFailed](bool opened) {
                  if (!opened && whenFailed)
                      whenFailed();
              });
#else
    if (!QDesktopServices::openUrl(url) && whenFailed)
        whenFailed();
#endif
}

bool DesktopShell::startProgram(const QString &commandLine)
{
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = words.takeFirst();
    return QProcess::startDetached(program, words);
}

void SystemClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
