/*
 * Parses the shared data-set options, prepares the work folder and the generated data set, reads
 * and resets this process's peak resident memory through /proc, and times an external sqlcipher
 * shell that is fed a script on standard input. A timing subcommand parses its options, makes a
 * WorkFolder and calls generateDataSet, then places resetPeakMemory before its timed step and
 * peakMemoryMiB after it. BenchContext builds one OperationContext from references to its own
 * members.
 */
#include "benchsupport.h"

#include "platform/clock.h"

#include "datasetgenerator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace BenchSupport {

std::optional<DataSetOptions> parseDataSetOptions(const QStringList &arguments,
                                                  const QStringList &extraNames,
                                                  QString *errorMessage,
                                                  std::optional<BenchOptions> *parsed)
{
    // The accepted names are the three shared ones plus extraNames, and parse rejects any other
    // name.
    const std::optional<BenchOptions> options =
        BenchOptions::parse(arguments,
                            QStringList{QStringLiteral("--orders"), QStringLiteral("--seed"),
                                        QStringLiteral("--work")} +
                                extraNames,
                            errorMessage);
    if (!options)
        return std::nullopt;
    DataSetOptions dataSet;
    const std::optional<int> orders =
        options->integer(QStringLiteral("--orders"), dataSet.orderCount, 1,
                         DataSetGenerator::MaxOrderCount, errorMessage);
    // --seed is read only when --orders succeeded, so errorMessage keeps the first failure. The
    // upper bound is the int maximum because integer() yields an int, and an absent seed gives 1.
    const std::optional<int> seed =
        orders ? options->integer(QStringLiteral("--seed"), 1, 0, 2147483647, errorMessage)
               : std::nullopt;
    if (!seed)
        return std::nullopt;
    dataSet.orderCount = *orders;
    dataSet.seed = quint64(*seed);
    dataSet.workFolder = options->text(QStringLiteral("--work"));
    // parsed is written only on success and is left untouched on any error.
    if (parsed)
        *parsed = options;
    return dataSet;
}

void printError(const QString &message)
{
    std::fprintf(stderr, "parcelon-bench: %s\n", qPrintable(message));
}

bool generateDataSet(const WorkFolder &work, const DataSetOptions &options, QString *dataSet,
                     QString *error)
{
    // The folder is invalid when mkpath or QTemporaryDir failed and m_path stayed empty.
    if (!work.isValid()) {
        *error = QStringLiteral("cannot create the work folder");
        return false;
    }
    *dataSet = work.file(QStringLiteral("dataset"));
    // The generator is local, so its in-memory CSV bytes are freed when this returns.
    DataSetGenerator generator(options.orderCount, options.seed);
    return generator.writeFiles(*dataSet, error);
}

WorkFolder::WorkFolder(const QString &given)
{
    if (!given.isEmpty()) {
        // A given folder is created when needed and never removed. When mkpath fails, m_path stays
        // empty and isValid is false.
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
            // A line such as "VmHWM:   307200 kB" yields "307200", which gives 300 MiB. A number
            // that does not parse reads as 0.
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
                         const QString &statements, QString *errorMessage, const QString &output)
{
    // Single quotes in the password are doubled to keep the SQL literal closed, so it's becomes
    // it''s.
    QString script = QStringLiteral("PRAGMA key = '%1';\nPRAGMA cipher_page_size = 4096;\n")
                         .arg(QString(password).replace(QLatin1Char('\''), QStringLiteral("''")));
    script += QStringLiteral(".output %1\n").arg(output) + statements + QLatin1Char('\n');

    QProcess shell;
    shell.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    // The timer starts before the process, so start-up and key derivation are counted. The import
    // benchmark subtracts a separate run of a trivial statement to take them off.
    timer.start();
    shell.start(QStringLiteral("sqlcipher"), {storeFile});
    if (!shell.waitForStarted()) {
        *errorMessage =
            QStringLiteral("cannot start the sqlcipher shell: %1").arg(shell.errorString());
        return -1;
    }
    shell.write(script.toUtf8());
    // Closing standard input lets the shell reach the end of the script and exit.
    shell.closeWriteChannel();
    // Waits up to 600000 ms (ten minutes). On timeout the process is killed.
    if (!shell.waitForFinished(600000)) {
        *errorMessage = QStringLiteral("the sqlcipher shell did not finish");
        shell.kill();
        return -1;
    }
    const qint64 elapsed = timer.elapsed();
    const QByteArray errors = shell.readAllStandardError().trimmed();
    // Any text on standard error counts as a failure, even with exit code 0.
    if (shell.exitCode() != 0 || !errors.isEmpty()) {
        *errorMessage =
            QStringLiteral("the sqlcipher shell failed: %1").arg(QString::fromUtf8(errors));
        return -1;
    }
    return elapsed;
}

QString verdict(bool met)
{
    return met ? QStringLiteral("ok") : QStringLiteral("MISSED");
}

BenchPrompt::BenchPrompt() : ConsolePrompt(out, err, QStringLiteral("parcelon-bench")) {}

// m_operation takes references to prompt, state, m_settings, m_progress and m_log. All of these
// are declared before it and so are constructed first, so it must stay the last member.
BenchContext::BenchContext(Database &db)
    : m_settings(AppSettings::defaults()),
      m_operation{db, m_settings, state, prompt, m_progress, m_log, SystemClock::instance()}
{}

} // namespace BenchSupport
