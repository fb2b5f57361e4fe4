/*
 * Supplies the context every command runs in. It holds the output and error streams, a console
 * prompt created up front, and a workspace with its store that exists only after startWorkspace
 * succeeds. startWorkspace builds the shared session state, a silent progress panel and a debug
 * log. It bundles them with the store, settings, prompt and clock into the OperationContext that
 * workflows take, so state() and operation() must not be called before it. usage and fail write
 * the one-line error and return the exit code, so commands can return their result directly.
 * readInputLine serves lines from text given to setStandardInput, or else from real standard input
 * read as UTF-8.
 */
#include "clicontext.h"

#include "commandline.h"
#include "platform/clock.h"
#include "session/consoleprompt.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/sessionstate.h"
#include "session/workspace.h"

#include <QRegularExpression>

#include <cstdio>

// This text is written after every usage error, and CliRunner writes it for --help.
const char *CliContext::usageText()
{
    return "usage: parcelon-cli [--data-dir DIR] [--demo] COMMAND ...\n"
           "  --demo: run on the demo shop, with the local TOP stand-in\n"
           "commands:\n"
           "  init                              create, or open and upgrade, the store\n"
           "  list bought|sold --account NAME [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
           "       [--status 1,2,...|none] [--keyword TEXT] [--association 0..4] [--join]\n"
           "  account list\n"
           "  account add --type buyer|seller --name NAME [--remark TEXT] [--session S|-]\n"
           "       [--refresh-token T|-] [--appkey a|b]\n"
           "       (password: first line of stdin; a key given as - : the next lines)\n"
           "  account remove --type buyer|seller --name NAME\n"
           "  export bought|sold FILE --account NAME [filters as for list]\n"
           "  template bought|sold FILE\n"
           "  import bought|sold FILE --account NAME [--append]\n"
           "  logistics list [--search TEXT]\n"
           "  logistics export FILE\n"
           "  logistics import FILE\n"
           "  api download --account NAME [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
           "       [--all-statuses] [--ignore-errors]\n"
           "  api ship --account NAME [filters as for list sold] [--ignore-errors]\n"
           "       [--resend] [--no-flag]\n"
           "  web login bought|sold --account NAME   (in an offscreen browser)\n"
           "  web download bought|sold --account NAME [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
           "       [--status LIST]\n"
           "  web ship --account NAME [filters as for list sold] [--ignore-errors]\n"
           "  parse-detail FILE --side bought|sold [--account NAME]\n"
           "  backup FILE                       write a consistent copy of the store\n";
}

QString cliErrorLine(const QString &message)
{
    return consoleErrorLine(QStringLiteral("parcelon-cli"), message);
}

QString tableLine(const QStringList &cells)
{
    // The expression is compiled once and shared by every call. Tabs and line breaks inside a cell
    // become blanks, so each row stays on one line. Cells "x" and "a<tab>b" give "x<tab>a b".
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]"));
    QStringList clean;
    clean.reserve(cells.size());
    for (const QString &cell : cells)
        clean.append(QString(cell).replace(breaks, QStringLiteral(" ")));
    return clean.join(QLatin1Char('\t'));
}

// The clock starts as the system clock. setClock must come before startWorkspace, because
// startWorkspace hands the clock to the store and the OperationContext.
CliContext::CliContext(QTextStream &out, QTextStream &err, const QString &programFolder,
                       const QString &dataDir)
    : m_out(out), m_err(err), m_programFolder(programFolder), m_dataDir(dataDir),
      m_prompt(std::make_unique<ConsolePrompt>(out, err, QStringLiteral("parcelon-cli"))),
      m_clock(&SystemClock::instance())
{}

// What a command's workflows share besides the store and the prompt.
struct CliContext::Seams
{
    // The context owns these members, so the references that OperationContext keeps to them stay
    // valid for as long as the context lives.
    SessionState state;
    SilentProgress progress;
    DebugLog log;
};

// The destructor is defined here, where Seams and Workspace are complete types, because unique_ptr
// needs that to destroy them.
CliContext::~CliContext() = default;

int CliContext::usage(const QString &message)
{
    // The stream is flushed right away so that the error appears before anything the command
    // writes to out later.
    m_err << cliErrorLine(message) << '\n' << usageText();
    m_err.flush();
    return Usage;
}

int CliContext::fail(const QString &message)
{
    m_err << cliErrorLine(message) << '\n';
    m_err.flush();
    return Failed;
}

// Checks run in a fixed order: parse error first, then a stray positional word, then a missing
// --account. Only the first problem is reported.
int CliContext::checkAccountLine(const CommandLine &line, const QString &command)
{
    if (!line.isValid())
        return usage(line.error());
    if (!line.positionals().isEmpty())
        return usage(QStringLiteral("unexpected argument %1").arg(line.positionals().first()));
    if (!line.has(QStringLiteral("account")))
        return usage(QStringLiteral("%1 needs --account NAME").arg(command));
    return Done;
}

bool CliContext::startWorkspace(StoreAccess access)
{
    // A new workspace replaces any earlier one. If start fails, m_seams and m_operation stay
    // unset, so the caller must stop.
    m_workspace = std::make_unique<Workspace>();
    if (!m_workspace->start(m_dataDir, m_programFolder, *m_prompt, access))
        return false;
    m_seams = std::make_unique<Seams>();
    m_state = &m_seams->state;
    // The store gets the same clock as the workflows, so both use the same "today".
    m_workspace->db().setClock(*m_clock);
    // Seams is created first because OperationContext keeps references to its state, progress and
    // log, as well as to the store, settings, prompt and clock.
    m_operation.reset(new OperationContext{m_workspace->db(), m_workspace->settings(),
                                           m_seams->state, *m_prompt, m_seams->progress,
                                           m_seams->log, *m_clock});
    return true;
}

QString CliContext::readInputLine()
{
    QString line;
    // Each call takes text up to the first newline and keeps the rest. Text with no newline is
    // returned whole and the buffer is emptied. "pw\nkey" gives "pw", then "key", then empty
    // lines.
    if (m_hasInput) {
        const qsizetype end = m_input.indexOf(QLatin1Char('\n'));
        line = end < 0 ? m_input : m_input.left(end);
        m_input = end < 0 ? QString() : m_input.mid(end + 1);
    } else {
        // The stdin stream is created on first use and kept, so that input it has already buffered
        // is not lost between calls.
        if (!m_standardInput) {
            m_standardInput = std::make_unique<QTextStream>(stdin);
            m_standardInput->setEncoding(QStringConverter::Utf8);
        }
        line = m_standardInput->readLine();
    }
    // Drops the carriage return of a CRLF line end.
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}
