#include "clirunner.h"

#include "commandline.h"
#include "consoleprompt.h"
#include "listfilteroptions.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/sessionstate.h"
#include "session/workspace.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const char *const UsageText =
    "usage: parcelon-cli [--data-dir DIR] COMMAND ...\n"
    "commands:\n"
    "  init                              create, or open and upgrade, the store\n"
    "  list bought|sold --account NAME [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "       [--status 1,2,...|none] [--keyword TEXT] [--association 0..4] [--join]\n";

} // namespace

QString tableLine(const QStringList &cells)
{
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]"));
    QStringList clean;
    clean.reserve(cells.size());
    for (const QString &cell : cells)
        clean.append(QString(cell).replace(breaks, QStringLiteral(" ")));
    return clean.join(QLatin1Char('\t'));
}

CliRunner::CliRunner(QTextStream &out, QTextStream &err, const QString &programFolder)
    : m_out(out), m_err(err), m_programFolder(programFolder)
{
}

CliRunner::~CliRunner() = default;

int CliRunner::usage(const QString &message)
{
    m_err << cliErrorLine(message) << '\n' << UsageText;
    m_err.flush();
    return Usage;
}

bool CliRunner::startWorkspace()
{
    m_prompt = std::make_unique<ConsolePrompt>(m_out, m_err);
    m_workspace = std::make_unique<Workspace>();
    return m_workspace->start(m_dataDir, m_programFolder, *m_prompt);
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
    if (command == QLatin1String("list"))
        return runList(rest);
    return usage(QStringLiteral("unknown command %1").arg(command));
}

int CliRunner::runInit(const QStringList &arguments)
{
    const CommandLine line(arguments, {}, {});
    if (!line.isValid())
        return usage(line.error());
    if (!line.positionals().isEmpty())
        return usage(QStringLiteral("init takes no arguments"));
    if (!startWorkspace())
        return Failed;
    m_out << QDir::toNativeSeparators(m_workspace->folder().storeFile()) << '\n';
    m_out.flush();
    return m_prompt->failed() ? Failed : Done;
}

int CliRunner::runList(const QStringList &arguments)
{
    OrderSide side = OrderSide::Source;
    if (arguments.isEmpty() || !ListFilterOptions::parseSide(arguments.first(), &side))
        return usage(QStringLiteral("list needs bought or sold"));
    const CommandLine line(arguments.mid(1), ListFilterOptions::valueOptions(side),
                           ListFilterOptions::flags(side));
    if (!line.isValid())
        return usage(line.error());
    if (!line.positionals().isEmpty())
        return usage(QStringLiteral("unexpected argument %1").arg(line.positionals().first()));
    if (!line.has(QStringLiteral("account")))
        return usage(QStringLiteral("list needs --account NAME"));
    if (!startWorkspace())
        return Failed;

    ListFilter filter;
    QString accountName;
    QString error;
    if (!ListFilterOptions::read(line, side, m_workspace->db(), &filter, &accountName, &error))
        return usage(error);

    SessionState state;
    SilentProgress progress;
    DebugLog log;
    OrderListModel model(side);
    OrderListRefresh refresh(m_workspace->db(), state, progress, log, *m_prompt);
    const OrderListRefresh::Result result = refresh.RefreshData(filter, model);
    if (result.failed)
        return Failed;

    m_out << tableLine(QStringList{QStringLiteral("checked")} + model.layout().exportHeader())
          << '\n';
    const int columns = model.columnCount();
    for (int r = 0; r < model.size(); ++r) {
        const OrderRow &row = model.row(r);
        QStringList cells{row.checked ? QStringLiteral("1") : QStringLiteral("0")};
        for (int c = 1; c < columns; ++c)
            cells.append(row.cellText(c));
        m_out << tableLine(cells) << '\n';
    }
    m_out.flush();
    return Done;
}
