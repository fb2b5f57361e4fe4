/*
 * Runs parcelon-cli. It first reads the global options that stand before the command word, starts
 * demo mode when asked, and builds a CliContext that carries any given standard input and clock.
 * It then looks up the command word in a fixed name table and calls that entry with the remaining
 * words. Option errors are held until the context exists, so they go through the same usage output
 * as command errors. Both streams are flushed after the command returns.
 */
#include "clirunner.h"

#include "clicommands.h"
#include "clicontext.h"
#include "demolauncher.h"
#include "session/consoleprompt.h"

#include <cstring>

namespace {

using CommandFunction = int (*)(CliContext &, const QStringList &);

struct Command
{
    const char *name;
    CommandFunction run;
};

// The first exact name match wins. A new command needs an entry here and a declaration in
// clicommands.h.
const Command commands[] = {
    {"init", runInitCommand},
    {"list", runListCommand},
    {"account", runAccountCommand},
    {"export", runExportCommand},
    {"template", runTemplateCommand},
    {"import", runImportCommand},
    {"logistics", runLogisticsCommand},
    {"api", runApiCommand},
    {"web", runWebCommand},
    {"parse-detail", runParseDetailCommand},
    {"backup", runBackupCommand},
};

} // namespace

CliRunner::CliRunner(QTextStream &out, QTextStream &err, const QString &programFolder)
    : m_out(out), m_err(err), m_programFolder(programFolder)
{}

int CliRunner::run(const QStringList &arguments, const QString *standardInput)
{
    // Global options stand before the command.
    QString dataDir;
    bool demo = false;
    int i = 0;
    QString usageError;
    // Only leading words that start with "--" are read here. The first other word is the command,
    // and any option after it belongs to that command.
    while (i < arguments.size() && arguments.at(i).startsWith(QLatin1String("--"))) {
        const QString &option = arguments.at(i);
        if (option == QLatin1String("--data-dir")) {
            // A --data-dir with no following word is an error.
            if (i + 1 >= arguments.size()) {
                usageError = QStringLiteral("option --data-dir needs a value");
                break;
            }
            dataDir = arguments.at(i + 1);
            i += 2;
        } else if (option.startsWith(QLatin1String("--data-dir="))) {
            // "--data-dir=" with nothing after it leaves dataDir empty.
            dataDir = option.mid(int(std::strlen("--data-dir=")));
            ++i;
        } else if (option == QLatin1String("--demo")) {
            demo = true;
            ++i;
        } else if (option == QLatin1String("--help")) {
            // --help writes the usage text to standard output and ends with Done, ignoring every
            // later word.
            m_out << CliContext::usageText();
            return Done;
        } else {
            usageError = QStringLiteral("unknown option %1").arg(option);
            break;
        }
    }
    // Demo mode: the same commands on the demo folder, with the local TOP
    // stand-in running while the command does.
    DemoLauncher launcher;
    // Demo mode starts only when the options were valid and a command follows. Its data folder
    // replaces dataDir, and launcher stays alive until run returns.
    if (demo && usageError.isEmpty() && i < arguments.size()) {
        QString error;
        if (!launcher.start(dataDir, m_programFolder, &error)) {
            m_err << cliErrorLine(error) << '\n';
            m_err.flush();
            return Failed;
        }
        dataDir = launcher.dataFolder();
    }
    CliContext context(m_out, m_err, m_programFolder, dataDir);
    if (standardInput)
        context.setStandardInput(*standardInput);
    // m_clock is null unless setClock was called, and in that case the context keeps the system
    // clock.
    if (m_clock)
        context.setClock(*m_clock);
    if (!usageError.isEmpty())
        return context.usage(usageError);
    if (i >= arguments.size())
        return context.usage(QStringLiteral("no command given"));

    const QString command = arguments.at(i);
    for (const Command &entry : commands) {
        if (command == QLatin1String(entry.name)) {
            // The command gets only the words after its name.
            const int status = entry.run(context, arguments.mid(i + 1));
            m_out.flush();
            m_err.flush();
            return status;
        }
    }
    return context.usage(QStringLiteral("unknown command %1").arg(command));
}
