#include "clirunner.h"

#include "commandline.h"
#include "consoleprompt.h"
#include "session/workspace.h"

#include <QDir>

namespace {

const char *const UsageText = "usage: parcelon-cli [--data-dir DIR] COMMAND ...\n"
                              "commands:\n"
                              "  init    create, or open and upgrade, the store; print its path\n";

} // namespace

CliRunner::CliRunner(QTextStream &out, QTextStream &err, const QString &programFolder)
    : m_out(out), m_err(err), m_programFolder(programFolder)
{}

int CliRunner::usage(const QString &message)
{
    m_err << cliErrorLine(message) << '\n' << UsageText;
    m_err.flush();
    return Usage;
}

int CliRunner::run(const QStringList &arguments)
{
    // Global options stand before the command.
    int i = 0;
    while (i < arguments.size() && arguments.at(i).startsWith(QLatin1String("--"))) {
        const QString &option = arguments.at(i);
        if (option == QLatin1String("--data-dir")) {
            if (i + 1 >= arguments.size())
                return usage(QStringLiteral("option --data-dir needs a value"));
            m_dataDir = arguments.at(i + 1);
            i += 2;
        } else if (option.startsWith(QLatin1String("--data-dir="))) {
            m_dataDir = option.mid(int(qstrlen("--data-dir=")));
            ++i;
        } else if (option == QLatin1String("--help")) {
            m_out << UsageText;
            return Done;
        } else {
            return usage(QStringLiteral("unknown option %1").arg(option));
        }
    }
    if (i >= arguments.size())
        return usage(QStringLiteral("no command given"));
    const QString command = arguments.at(i);
    const QStringList rest = arguments.mid(i + 1);
    if (command == QLatin1String("init"))
        return runInit(rest);
    return usage(QStringLiteral("unknown command %1").arg(command));
}

int CliRunner::runInit(const QStringList &arguments)
{
    const CommandLine line(arguments, {}, {});
    if (!line.isValid())
        return usage(line.error());
    if (!line.positionals().isEmpty())
        return usage(QStringLiteral("init takes no arguments"));
    ConsolePrompt prompt(m_out, m_err);
    Workspace workspace;
    if (!workspace.start(m_dataDir, m_programFolder, prompt))
        return Failed;
    m_out << QDir::toNativeSeparators(workspace.folder().storeFile()) << '\n';
    m_out.flush();
    return prompt.failed() ? Failed : Done;
}
