/*
 * Runs the whole speed suite on one generated store and prints a table of figures with verdicts.
 * prepare generates the data set, reloads the data folder with association 0, and opens the store
 * once to learn its file and password for the shell. run then times a trivial shell query as the
 * shell's start-and-key cost. The stages follow in order: list refreshes against shell CSV output,
 * exports by the command-line program against the shell, startup timing, and optionally the test
 * script. Every stage shares the Bench record: its error text, its running peak memory and the
 * shell start cost taken off refresh figures. The first failing stage stops the chain.
 */
#include "speedbenchmark.h"

#include "benchoptions.h"
#include "startupbenchmark.h"
#include "storeloader.h"

#include "orders/orderexport.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "orders/refreshquery.h"
#include "store/database.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// The targets of the figures.
constexpr double RefreshShellRatio = 1.5;
constexpr double RefreshPeakMiB = 400;
constexpr double ExportShellRatio = 2.0;
// Ratio targets pass at or below their value (printRatioLine uses <=), while millisecond targets
// pass only strictly below theirs (printTargetLine uses <).
constexpr qint64 ExportFromListMs = 150;
constexpr qint64 ShownMs = 500;
constexpr qint64 FilledMs = 1500;
constexpr qint64 SuiteMs = 60000;

// The page cache the program gives its connection; the shell gets the same
// so that both do the same work.
const QString ShellCache = QStringLiteral("PRAGMA cache_size = -131072;\n");
// With headers on and CSV mode, the shell writes a header line and then the rows as CSV. This is
// the output that runExports compares line by line against the command-line export.
const QString ShellCsv = QStringLiteral(".headers on\n.mode csv\n");

// The best (smallest) of `runs` measurements; -1 when one failed.
qint64 best(int runs, const std::function<qint64()> &measure)
{
    // Starts at the largest qint64, so the first measurement always replaces it. For example, runs
    // of 812, 790 and 805 ms give 790, while a -1 on the second run returns -1 at once without a
    // third run.
    qint64 result = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i) {
        const qint64 ms = measure();
        if (ms < 0)
            return -1;
        result = std::min(result, ms);
    }
    return result;
}

double ratio(qint64 program, qint64 reference)
{
    // A reference of zero or less gives 0.0 rather than a division. For example, 1800 ms against
    // 1200 ms gives 1.50.
    return reference > 0 ? double(program) / double(reference) : 0.0;
}

void printHeading(const char *title)
{
    std::printf("\n%s\n", title);
}

// One line of the table: what was measured, the program's figure, the
// reference figure and their ratio, and the verdict against the target.
void printRatioLine(const QString &what, qint64 programMs, qint64 shellMs, double target)
{
    const double r = ratio(programMs, shellMs);
    std::printf("  %-34s %7lld ms  %7lld ms  %5.2f  (<= %.1f: %s)\n", qPrintable(what),
                static_cast<long long>(programMs), static_cast<long long>(shellMs), r, target,
                qPrintable(BenchSupport::verdict(r <= target)));
}

void printTargetLine(const QString &what, qint64 programMs, qint64 targetMs)
{
    // The programMs >= 0 check keeps a -1 failure marker from reading as under the target.
    std::printf("  %-34s %7lld ms  (< %lld ms: %s)\n", qPrintable(what),
                static_cast<long long>(programMs), static_cast<long long>(targetMs),
                qPrintable(BenchSupport::verdict(programMs >= 0 && programMs < targetMs)));
}

// The lists of the loaded data set as the window shows them with every
// status box ticked.
ListFilter listFilter(OrderSide side, const StoreLoader::Options &load)
{
    ListFilter filter;
    filter.side = side;
    filter.shop = shopNameOf(side == OrderSide::Source ? load.buyerAccount : load.sellerAccount);
    filter.to = QDate::currentDate();
    // from lies days + 1 before today. For example, with days at 30, from is 31 days before to.
    filter.from = filter.to.addDays(-load.days - 1);
    filter.statuses = {1, 2, 3, 4, 5};
    return filter;
}

QString filterName(const ListFilter &filter)
{
    if (filter.side == OrderSide::Source)
        return QStringLiteral("bought list");
    // For example, mode 3 with joinOnly set is named "sold list, association 3 + join".
    QString name = QStringLiteral("sold list, association %1").arg(filter.association);
    if (filter.joinOnly)
        name += QStringLiteral(" + join");
    return name;
}

// What the benchmark works on: the loaded data folder and its store.
struct Bench
{
    // A reference, so a Bench must not outlive the Options passed to run or runStartupOnly.
    const SpeedBenchmark::Options &options;
    StoreLoader::Options load;
    StoreLoader::StoreInfo store;
    QString workFolder;
    qint64 shellStartMs = 0; // starting the shell and keying the store
    // Kept as the maximum over every programRefresh call, including the one runExports makes to
    // fill its model.
    double peakMiB = 0;      // the largest peak of any refresh
    QString error;
};

// Refreshes one list on a connection of its own (as the program's first
// refresh after its start) and returns the milliseconds to the filled list.
qint64 programRefresh(Bench &bench, const ListFilter &filter, OrderListModel &model)
{
    // A new connection on every call makes each measurement a first refresh. openDataStore also
    // rewrites bench.store each time.
    Database db;
    if (!StoreLoader::openDataStore(db, bench.load.dataFolder, &bench.store, &bench.error))
        return -1;
    BenchSupport::BenchContext context(db);
    OrderListRefresh refresh(context.operation());
    // Reset after the store is opened and the context is built, so the peak covers the refresh and
    // the model it fills.
    BenchSupport::resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const bool failed = refresh.RefreshData(filter, model).failed();
    const qint64 ms = timer.elapsed();
    // Updated before the failure check, so a failed refresh still counts toward the peak.
    bench.peakMiB = std::max(bench.peakMiB, BenchSupport::peakMemoryMiB());
    if (failed) {
        bench.error = QStringLiteral("the refresh of the %1 failed").arg(filterName(filter));
        return -1;
    }
    return ms;
}

// The shell's run of the same SELECT with its rows written as CSV, with the
// time to start the shell and key the store taken off.
qint64 shellRefresh(Bench &bench, const ListFilter &filter)
{
    const qint64 ms = BenchSupport::runSqlcipherShell(
        bench.store.file, bench.store.password,
        ShellCache + ShellCsv + RefreshQuery::build(filter) + QLatin1Char(';'), &bench.error);
    // Takes off the measured start-and-key cost and clamps the result to at least 1 ms, so ratio
    // never sees zero. For example, a 950 ms run with a 120 ms start gives 830, and a 100 ms run
    // gives 1.
    return ms < 0 ? -1 : std::max<qint64>(1, ms - bench.shellStartMs);
}

bool runRefreshes(Bench &bench)
{
    printHeading("list refresh, every status, to a filled list (best of the runs)\n"
                 "  list                                program   sqlcipher  ratio\n"
                 "                                                shell CSV");
    // Ten lists in all: the bought list, then sold lists for modes 0 to 4 with and without
    // joinOnly, except mode 0 with a join.
    QList<ListFilter> filters{listFilter(OrderSide::Source, bench.load)};
    for (int mode = 0; mode <= 4; ++mode) {
        for (const bool join : {false, true}) {
            if (mode == 0 && join)
                continue; // without an association there is nothing to join
            ListFilter filter = listFilter(OrderSide::Object, bench.load);
            filter.association = mode;
            filter.joinOnly = join;
            filters.append(filter);
        }
    }
    for (const ListFilter &filter : filters) {
        // Each measurement builds a new model, so every run fills an empty list.
        const qint64 programMs = best(bench.options.runs, [&] {
            OrderListModel model(filter.side);
            return programRefresh(bench, filter, model);
        });
        // When the program side failed, the shell is not run. The -1 then ends the stage with the
        // error programRefresh set.
        const qint64 shellMs =
            programMs < 0 ? -1
                          : best(bench.options.runs, [&] { return shellRefresh(bench, filter); });
        if (shellMs < 0)
            return false;
        printRatioLine(filterName(filter), programMs, shellMs, RefreshShellRatio);
    }
    std::printf(
        "  peak memory of a refresh: %.0f MiB (< %.0f MiB: %s)\n", bench.peakMiB, RefreshPeakMiB,
        qPrintable(BenchSupport::verdict(bench.peakMiB >= 0 && bench.peakMiB < RefreshPeakMiB)));
    return true;
}

QString siblingProgram(const QString &name)
{
    // Looks for the program in the folder of the running benchmark executable.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// parcelon-cli's export of the sold list, from the process start to its end.
qint64 cliExport(Bench &bench, const ListFilter &filter, const QString &file)
{
    QProcess cli;
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList arguments{QStringLiteral("--data-dir"),
                                bench.load.dataFolder,
                                QStringLiteral("export"),
                                QStringLiteral("sold"),
                                file,
                                QStringLiteral("--account"),
                                bench.load.sellerAccount,
                                QStringLiteral("--association"),
                                QString::number(filter.association),
                                QStringLiteral("--status"),
                                QStringLiteral("1,2,3,4,5"),
                                QStringLiteral("--from"),
                                filter.from.toString(Qt::ISODate),
                                QStringLiteral("--to"),
                                filter.to.toString(Qt::ISODate)};
    QElapsedTimer timer;
    timer.start();
    // The timer starts before the launch, so process start and keying the store count toward the
    // figure.
    cli.start(siblingProgram(QStringLiteral("parcelon-cli")), arguments);
    // The wait is 300000 ms, or five minutes. A timeout, a crash or a nonzero exit code all give
    // -1.
    if (!cli.waitForFinished(300000) || cli.exitStatus() != QProcess::NormalExit ||
        cli.exitCode() != 0) {
        bench.error = QStringLiteral("parcelon-cli export failed");
        return -1;
    }
    return timer.elapsed();
}

int countLines(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    int lines = 0;
    while (!in.atEnd()) {
        // Counts newline bytes one 1 MiB block at a time, so memory stays bounded for large
        // exports. A last line without a newline is not counted, and a file that cannot be opened
        // gives -1.
        const QByteArray block = in.read(1 << 20);
        lines += int(block.count('\n'));
    }
    return lines;
}

bool runExports(Bench &bench)
{
    printHeading("CSV export of the sold list, every status\n"
                 "  what                                program   sqlcipher  ratio\n"
                 "                                                shell CSV");
    const QString programFile = QDir(bench.workFolder).filePath(QStringLiteral("export-cli.csv"));
    const QString shellFile = QDir(bench.workFolder).filePath(QStringLiteral("export-shell.csv"));
    // Only modes 0 and 3 are exported. Every run overwrites the same two files, so the line check
    // below compares the last run of each side.
    for (const int mode : {0, 3}) {
        ListFilter filter = listFilter(OrderSide::Object, bench.load);
        filter.association = mode;
        const qint64 programMs =
            best(bench.options.runs, [&] { return cliExport(bench, filter, programFile); });
        // Both sides include their process start and keying the store.
        const qint64 shellMs = programMs < 0 ? -1 : best(bench.options.runs, [&] {
            return BenchSupport::runSqlcipherShell(
                bench.store.file, bench.store.password,
                ShellCache + ShellCsv + RefreshQuery::build(filter) + QLatin1Char(';'),
                &bench.error, shellFile);
        });
        if (shellMs < 0)
            return false;
        if (countLines(programFile) != countLines(shellFile)) {
            bench.error = QStringLiteral("parcelon-cli and the shell wrote different line counts");
            return false;
        }
        printRatioLine(QStringLiteral("parcelon-cli export, association %1").arg(mode), programMs,
                       shellMs, ExportShellRatio);
    }

    // The window's export: the list is already filled.
    OrderListModel model(OrderSide::Object);
    // Fills the model once with the filter's default association. The time of this refresh is
    // discarded, but its peak still feeds bench.peakMiB.
    if (programRefresh(bench, listFilter(OrderSide::Object, bench.load), model) < 0)
        return false;
    // Only writing the file from the filled model is timed, and each run rewrites programFile.
    const qint64 fromListMs = best(bench.options.runs, [&] {
        QElapsedTimer timer;
        timer.start();
        return OrderExport::writeExportFile(model, programFile, &bench.error) ? timer.elapsed()
                                                                              : -1;
    });
    if (fromListMs < 0)
        return false;
    printTargetLine(QStringLiteral("export from the filled list"), fromListMs, ExportFromListMs);
    // The size is that of the file left by the last timed write.
    std::printf("  (%d rows, %.1f MiB file)\n", model.size(),
                double(QFileInfo(programFile).size()) / (1024.0 * 1024.0));
    return true;
}

bool runStartup(Bench &bench)
{
    printHeading("desktop program start on this store, interface answered at once");
    StartupBenchmark::Times fastest;
    for (int i = 0; i < bench.options.runs; ++i) {
        StartupBenchmark::Times times;
        if (!StartupBenchmark::measure(bench.load.dataFolder, &times, &bench.error))
            return false;
        // The whole run with the smallest filledMs is kept. The shown and asked times printed
        // below therefore come from that same run, not from their own minima.
        if (fastest.filledMs < 0 || times.filledMs < fastest.filledMs)
            fastest = times;
    }
    printTargetLine(QStringLiteral("process start to window shown"), fastest.shownMs, ShownMs);
    std::printf("  %-34s %7lld ms  (the interface choice waits 500 ms after the window is shown)\n",
                "interface choice asked", static_cast<long long>(fastest.askedMs));
    printTargetLine(QStringLiteral("both lists filled"), fastest.filledMs, FilledMs);
    return true;
}

// Times the README's test command on the tree this program was built in.
bool runSuite(Bench &bench)
{
    printHeading("test suite: scripts/test.sh on the built tree");
    // The source folder comes from a macro fixed at build time, so the script is looked up in the
    // tree the benchmark was built from.
    const QString sourceFolder = QStringLiteral(PARCELON_SOURCE_DIR);
    const QString script = QDir(sourceFolder).filePath(QStringLiteral("scripts/test.sh"));
    // A missing script is reported as skipped and does not fail the run.
    if (!QFileInfo::exists(script)) {
        std::printf("  skipped: %s is not there\n", qPrintable(script));
        return true;
    }
    QProcess suite;
    suite.setProcessChannelMode(QProcess::MergedChannels);
    // Output and errors go together into suite.log in the work folder, where the failure message
    // below points.
    suite.setStandardOutputFile(QDir(bench.workFolder).filePath(QStringLiteral("suite.log")));
    QElapsedTimer timer;
    timer.start();
    // waitForFinished(-1) waits with no time limit.
    suite.start(QStringLiteral("/bin/sh"), {script});
    if (!suite.waitForFinished(-1) || suite.exitStatus() != QProcess::NormalExit ||
        suite.exitCode() != 0) {
        bench.error = QStringLiteral("the test suite failed; see %1")
                          .arg(QDir(bench.workFolder).filePath(QStringLiteral("suite.log")));
        return false;
    }
    printTargetLine(QStringLiteral("scripts/test.sh"), timer.elapsed(), SuiteMs);
    // The core count is printed beside the figure because the suite's time depends on it.
    std::printf("  (%d cores)\n", QThread::idealThreadCount());
    return true;
}

} // namespace

// Besides the data-set words, this accepts --runs, an integer from 1 to 100, and --suite, which
// takes yes or no and defaults to yes. Any other value of --suite sets the error and returns
// nullopt.
std::optional<SpeedBenchmark::Options> SpeedBenchmark::parseArguments(const QStringList &arguments,
                                                                      QString *errorMessage)
{
    std::optional<BenchOptions> parsed;
    const std::optional<BenchSupport::DataSetOptions> dataSet = BenchSupport::parseDataSetOptions(
        arguments, {QStringLiteral("--runs"), QStringLiteral("--suite")}, errorMessage, &parsed);
    if (!dataSet)
        return std::nullopt;
    Options options;
    // Copies only the base part, leaving runs and suite at their defaults until they are read
    // below.
    static_cast<BenchSupport::DataSetOptions &>(options) = *dataSet;
    const std::optional<int> runs =
        parsed->integer(QStringLiteral("--runs"), options.runs, 1, 100, errorMessage);
    if (!runs)
        return std::nullopt;
    options.runs = *runs;
    const QString suite = parsed->text(QStringLiteral("--suite"), QStringLiteral("yes"));
    if (suite != QLatin1String("yes") && suite != QLatin1String("no")) {
        *errorMessage = QStringLiteral("--suite takes yes or no");
        return std::nullopt;
    }
    options.suite = suite == QLatin1String("yes");
    return options;
}

namespace {

// Generates the data set, loads it into a fresh data folder and keys the
// shell's view of the store; false with bench.error set.
bool prepare(Bench &bench, const BenchSupport::WorkFolder &work)
{
    // The generated data set's folder is written straight into bench.load.inputFolder.
    if (!BenchSupport::generateDataSet(work, bench.options, &bench.load.inputFolder, &bench.error))
        return false;
    bench.load.dataFolder = work.file(QStringLiteral("data"));
    // The store is loaded with association 0, and each refresh then sets its own association on
    // the filter.
    bench.load.association = 0;
    StoreLoader::Result loaded;
    if (!QDir(bench.load.dataFolder).removeRecursively() ||
        !StoreLoader::load(bench.load, &loaded, &bench.error))
        return false;
    std::printf("store of %d bought and %d sold orders, loaded in %lld ms; best of %d runs\n",
                loaded.boughtRows, loaded.soldRows, static_cast<long long>(loaded.elapsedMs),
                bench.options.runs);
    // This connection exists only to fill bench.store with the file and password the shell runs
    // need. It is destroyed on return.
    Database db;
    return StoreLoader::openDataStore(db, bench.load.dataFolder, &bench.store, &bench.error);
}

} // namespace

int SpeedBenchmark::run(const Options &options)
{
    const BenchSupport::WorkFolder work(options.workFolder);
    // Aggregate order: options, load, store, workFolder, shellStartMs, peakMiB, error.
    Bench bench{options, {}, {}, work.path(), 0, 0, {}};
    bool done = prepare(bench, work);
    if (done) {
        // A trivial query measures only starting the shell and keying the store, which
        // shellRefresh then takes off.
        bench.shellStartMs = best(options.runs, [&] {
            return BenchSupport::runSqlcipherShell(
                bench.store.file, bench.store.password,
                QStringLiteral("SELECT count(*) FROM sqlite_master;"), &bench.error);
        });
        std::printf("sqlcipher shell start and key: %lld ms (taken off its refresh figures)\n",
                    static_cast<long long>(bench.shellStartMs));
        // Flushed so this line comes out before the child processes write their own output to the
        // same terminal.
        std::fflush(stdout);
        // The && chain runs the stages in order and stops at the first one that fails. The test
        // suite runs only when --suite is yes.
        done = bench.shellStartMs >= 0 && runRefreshes(bench) && runExports(bench) &&
               runStartup(bench) && (!options.suite || runSuite(bench));
    }
    if (!done) {
        BenchSupport::printError(bench.error);
        return 1;
    }
    return 0;
}

// Loads the store the same way as run but measures only the desktop start, without shell, refresh
// or export stages.
int SpeedBenchmark::runStartupOnly(const Options &options)
{
    const BenchSupport::WorkFolder work(options.workFolder);
    Bench bench{options, {}, {}, work.path(), 0, 0, {}};
    if (!prepare(bench, work) || !runStartup(bench)) {
        BenchSupport::printError(bench.error);
        return 1;
    }
    return 0;
}
