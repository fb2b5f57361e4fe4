#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

class ConsolePrompt;
class Workspace;

// parcelon-cli: reads the global options, picks the command and runs it on the
// same workflows as the desktop program. Exit status 0 done, 1 failed or
// refused, 2 wrong command line.
class CliRunner
{
public:
    enum ExitCode { Done = 0, Failed = 1, Usage = 2 };

    CliRunner(QTextStream &out, QTextStream &err, const QString &programFolder);
    ~CliRunner();

    // `arguments` without the program name.
    int run(const QStringList &arguments);

private:
    int usage(const QString &message);
    // Opens the data folder and the store; false when the run must end.
    bool startWorkspace();

    int runInit(const QStringList &arguments);
    int runList(const QStringList &arguments);

    QTextStream &m_out;
    QTextStream &m_err;
    QString m_programFolder;
    QString m_dataDir;
    std::unique_ptr<ConsolePrompt> m_prompt;
    std::unique_ptr<Workspace> m_workspace;
};

// One table line: the cells joined with tabs, tabs and line breaks inside a
// cell turned into blanks.
QString tableLine(const QStringList &cells);
