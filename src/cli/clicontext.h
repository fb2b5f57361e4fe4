#pragma once

#include "store/storeopener.h"

#include "session/operationcontext.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

class CommandLine;
class ConsolePrompt;
class Workspace;

// What every command of parcelon-cli works with: the output streams, the
// console prompt and, once started, the workspace (data folder, settings,
// store).
class CliContext
{
public:
    enum ExitCode { Done = 0, Failed = 1, Usage = 2 };

    CliContext(QTextStream &out, QTextStream &err, const QString &programFolder,
               const QString &dataDir);
    ~CliContext();

    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }
    ConsolePrompt &prompt() { return *m_prompt; }

    // Writes "parcelon-cli: message" and the usage text; returns Usage.
    int usage(const QString &message);
    // Writes "parcelon-cli: message"; returns Failed.
    int fail(const QString &message);

    // Checks a command line that takes no positional words and needs
    // --account NAME (`command` names it in the message). Returns Done when
    // the command may run, else Usage after writing why.
    int checkAccountLine(const CommandLine &line, const QString &command);

    // Opens the data folder and the store; false when the run must end (the
    // reason was written to standard error). Commands that only read pass
    // ReadOnly: they also work on a store in a folder that cannot be written.
    bool startWorkspace(StoreAccess access = StoreAccess::ReadWrite);
    Workspace &workspace() { return *m_workspace; }

    // The workflows' context of this run, once the workspace is started: the
    // store and settings, the console prompt, a progress panel nobody sees,
    // a debug log and the system clock.
    const OperationContext &operation() const { return *m_operation; }
    void setClock(const Clock &clock) { m_clock = &clock; }
    SessionState &state() { return *m_state; }

    // The next line of standard input without its line end (passwords and
    // keys, so that they never stand on the command line). Tests replace
    // standard input with setStandardInput.
    QString readInputLine();
    void setStandardInput(const QString &text)
    {
        m_input = text;
        m_hasInput = true;
    }

    static const char *usageText();

private:
    QTextStream &m_out;
    QTextStream &m_err;
    QString m_programFolder;
    QString m_dataDir;
    std::unique_ptr<ConsolePrompt> m_prompt;
    std::unique_ptr<Workspace> m_workspace;
    struct Seams;
    std::unique_ptr<Seams> m_seams;
    SessionState *m_state = nullptr;
    std::unique_ptr<OperationContext> m_operation;
    const Clock *m_clock;
    QString m_input;
    bool m_hasInput = false;
    std::unique_ptr<QTextStream> m_standardInput;
};

// "parcelon-cli: " + the message on one line.
QString cliErrorLine(const QString &message);

// One table line: the cells joined with tabs, tabs and line breaks inside a
// cell turned into blanks.
QString tableLine(const QStringList &cells);
