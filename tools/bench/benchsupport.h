#pragma once

#include "config/appsettings.h"
#include "session/debuglog.h"
#include "session/operationcontext.h"
#include "session/progress.h"
#include "session/sessionstate.h"

#include "benchoptions.h"

#include "session/consoleprompt.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtGlobal>

#include <memory>
#include <optional>

// What the timing subcommands share: their work folder, the memory figures of
// this process and the sqlcipher shell they compare with.
namespace BenchSupport {

// What every timing subcommand generates its data from:
// "[--orders N] [--seed S] [--work DIR]".
struct DataSetOptions
{
    int orderCount = 100000;
    quint64 seed = 1;
    QString workFolder; // empty: a temporary folder, removed at the end
};

// Reads --orders, --seed and --work and any of `extraNames`, which the caller
// then reads from `parsed`. Nothing, with a message, on a wrong command line.
std::optional<DataSetOptions> parseDataSetOptions(const QStringList &arguments,
                                                  const QStringList &extraNames,
                                                  QString *errorMessage,
                                                  std::optional<BenchOptions> *parsed = nullptr);

// "parcelon-bench: " + message on standard error.
void printError(const QString &message);

// The folder a benchmark works in: the one given, or a temporary folder that
// is removed when the returned object goes.
class WorkFolder
{
public:
    explicit WorkFolder(const QString &given);
    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString file(const QString &name) const;

private:
    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_path;
};

// The peak resident memory of this process in MiB (VmHWM), or -1 when the
// system does not tell.
double peakMemoryMiB();
// Starts a new peak measurement where the system allows it, so that set-up
// work before the timed step does not count.
void resetPeakMemory();

// Writes the generated data set into <work>/dataset and sets `dataSet` to
// that folder (false with a message when the work folder could not be made); the generator's memory
// is given back before anything is timed.
bool generateDataSet(const WorkFolder &work, const DataSetOptions &options, QString *dataSet,
                     QString *error);

// Runs the sqlcipher shell on a store: keys it as the program does, sends the
// statements with their results going to `output`, and returns the elapsed
// milliseconds from the shell's start to its end, or -1 with a message.
qint64 runSqlcipherShell(const QString &storeFile, const QString &password,
                         const QString &statements, QString *errorMessage,
                         const QString &output = QStringLiteral("/dev/null"));

// "ok" or "MISSED" for a figure against its target.
QString verdict(bool met);

// Messages of the workflows on the console: questions answered yes, file
// dialogs answered with the file set beforehand (setFileName).
struct StandardStreams
{
    QTextStream out{stdout};
    QTextStream err{stderr};
};
// The streams come first as a base, so they exist before the prompt that
// writes to them.
class BenchPrompt : private StandardStreams, public ConsolePrompt
{
public:
    BenchPrompt();
};

// The workflows' context of a benchmark around a store it opened: a session
// of its own, a progress panel nobody sees, a debug log, console messages,
// the default settings and the system clock.
class BenchContext
{
public:
    explicit BenchContext(Database &db);
    BenchContext(const BenchContext &) = delete;
    BenchContext &operator=(const BenchContext &) = delete;

    BenchPrompt prompt;
    SessionState state;
    const OperationContext &operation() const { return m_operation; }

private:
    AppSettings m_settings;
    SilentProgress m_progress;
    DebugLog m_log;
    OperationContext m_operation;
};

} // namespace BenchSupport
