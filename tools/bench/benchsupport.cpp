#include "benchsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace BenchSupport {

WorkFolder::WorkFolder(const QString &given)
{
    if (!given.isEmpty()) {
        if (QDir().mkpath(given))
            m_path = QDir(given).absolutePath();
        return;
    }
    m_temporary = std::make_unique<QTemporaryDir>();
    if (m_temporary->isValid())
        m_path = m_temporary->path();
}

QString WorkFolder::file(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM:")) {
            const QByteArray kilobytes = line.mid(6).trimmed().split(' ').value(0);
            return kilobytes.toDouble() / 1024.0;
        }
    }
    return -1;
}

void resetPeakMemory()
{
    // Writing 5 to clear_refs resets VmHWM to the current resident size.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

qint64 runSqlcipherShell(const QString &storeFile, const QString &password,
                         const QString &statements, QString *errorMessage)
{
    QString script = QStringLiteral("PRAGMA key = '%1';\nPRAGMA cipher_page_size = 4096;\n")
                         .arg(QString(password).replace(QLatin1Char('\''), QStringLiteral("''")));
    script += QStringLiteral(".output /dev/null\n") + statements + QLatin1Char('\n');

    QProcess shell;
    shell.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlcipher"), {storeFile});
    if (!shell.waitForStarted()) {
        *errorMessage = QStringLiteral("cannot start the sqlcipher shell: %1").arg(shell.errorString());
        return -1;
    }
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    if (!shell.waitForFinished(600000)) {
        *errorMessage = QStringLiteral("the sqlcipher shell did not finish");
        shell.kill();
        return -1;
    }
    const qint64 elapsed = timer.elapsed();
    const QByteArray errors = shell.readAllStandardError().trimmed();
    if (shell.exitCode() != 0 || !errors.isEmpty()) {
        *errorMessage = QStringLiteral("the sqlcipher shell failed: %1").arg(QString::fromUtf8(errors));
        return -1;
    }
    return elapsed;
}

QString verdict(bool met)
{
    return met ? QStringLiteral("ok") : QStringLiteral("MISSED");
}

void ConsolePrompt::message(const QString &text, Icon icon, const QString &)
{
    if (icon == Icon::Warning || icon == Icon::Error)
        m_warned = true;
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

bool ConsolePrompt::ask(const QString &, Icon, const QString &)
{
    return true;
}

QString ConsolePrompt::openFileName(const QString &, const QString &, const QString &)
{
    return m_fileName;
}

QString ConsolePrompt::saveFileName(const QString &, const QString &, const QString &,
                                    const QString &)
{
    return m_fileName;
}

} // namespace BenchSupport
