// parcelon-bench: tools for timing Parcelon on large data sets.
//
// The first argument names a subcommand; each subcommand is one entry in
// the table below and one run function taking the remaining arguments.
// Exit codes: 0 done, 1 the work failed, 2 wrong command line.

#include "benchsupport.h"
#include "csvbenchmark.h"
#include "datasetgenerator.h"
#include "pagefuzzbenchmark.h"
#include "refreshbenchmark.h"
#include "speedbenchmark.h"
#include "startupbenchmark.h"
#include "storeloader.h"
#include "webloginbenchmark.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Exit codes of the program. The refresh, import, speed and startup paths turn any nonzero
// benchmark result into exitFailure, while startup-window, weblogin and pagefuzz return whatever
// their own run function returns.
constexpr int exitOk = 0;
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

using RunFunction = int (*)(const QStringList &arguments);

// One row of the dispatch table: main compares the first word with name exactly, case included,
// and hands run the words that follow it.
struct Subcommand
{
    const char *name;
    const char *usage; // the command line after the program name
    RunFunction run;
    // Left null by rows with no longer description, such as refresh or import; --help then prints
    // the usage line alone.
    const char *about = nullptr; // printed by --help after the usage line
};

// Declared ahead because the table below stores their addresses before their definitions appear.
int runGenerate(const QStringList &arguments);
int runLoad(const QStringList &arguments);
int runRefresh(const QStringList &arguments);
int runImport(const QStringList &arguments);
int runSpeed(const QStringList &arguments);
int runStartup(const QStringList &arguments);

// Rows are searched in order and the first whose name equals the command runs; the same order is
// used for the full usage listing.
const Subcommand subcommands[] = {
    {"speed", "speed [--orders N] [--seed S] [--work DIR] [--runs R] [--suite yes|no]", runSpeed,
     "Every speed figure in one run, each the best of R runs (default 3) on a store of N\n"
     "orders a side (default 100000): the list refresh in every association mode against\n"
     "the sqlcipher shell's same SELECT written as CSV (its start and key taken off), the\n"
     "CSV export through parcelon-cli against the shell's CSV output (both with their\n"
     "process start), the export from a filled list, the desktop program's start and,\n"
     "unless --suite no, the README's test command on this build tree."},
    {"generate", "generate --orders N [--seed S] --out DIR", runGenerate,
     "Writes DIR/bought.csv and DIR/sold.csv, N orders each, in the import format (GBK,\n"
     "CR LF, a header line); the same seed gives the same files. The files name no\n"
     "account: \"load\" adds them to a store under the buyer account buyer1 and the\n"
     "seller account seller1, which it creates (password \"demo1234\") when missing."},
    {"load",
     "load --data-dir DIR --in GENDIR [--account-buyer NAME] [--account-seller NAME] "
     "[--days N] [--association M]",
     runLoad,
     "Adds a generated data set to the store of the data folder DIR, under the accounts\n"
     "buyer1 and seller1 (or those named), creating them when missing."},
    {"refresh", "refresh [--orders N] [--seed S] [--work DIR] [--mode M]", runRefresh},
    {"import", "import [--orders N] [--seed S] [--work DIR]", runImport},
    {"startup", "startup [--orders N] [--seed S] [--work DIR] [--runs R]", runStartup,
     "Times the desktop program's start on a store of N orders a side: process start to\n"
     "the main window shown, and to both lists filled after the interface choice, which\n"
     "is answered at once. Runs offscreen unless QT_QPA_PLATFORM says otherwise."},
    {"startup-window", "startup-window --data-dir DIR", StartupBenchmark::runWindow,
     "The timed program of \"startup\": starts the desktop program on DIR, prints when its\n"
     "window was shown, the choice asked and the lists filled, and ends."},
    {"weblogin", "weblogin [--runs N]", WebLoginBenchmark::run},
    {"pagefuzz", "pagefuzz [--pages N] [--seed S]", PageFuzzBenchmark::run},
};

// Prints the usage of one subcommand, or of all when name is null.
void printUsage(std::FILE *stream, const char *name)
{
    // With a name given, only the row of that exact name prints; a name not in the table prints
    // nothing.
    for (const Subcommand &subcommand : subcommands) {
        if (name == nullptr || std::strcmp(name, subcommand.name) == 0)
            std::fprintf(stream, "usage: parcelon-bench %s\n", subcommand.usage);
    }
}

// Prints the message, then the usage of the named subcommand (all of them when name is null) to
// stderr, and returns exitUsage so callers can return its result at once.
int usageError(const QString &message, const char *name)
{
    BenchSupport::printError(message);
    printUsage(stderr, name);
    return exitUsage;
}

// Writes bought.csv and sold.csv into the output folder and reports the
// time taken, which includes writing the files.
int runGenerate(const QStringList &arguments)
{
    QString error;
    const std::optional<DataSetGenerator::Options> options =
        DataSetGenerator::parseArguments(arguments, &error);
    if (!options)
        return usageError(error, "generate");

    // The timer starts before the generator exists, so the reported milliseconds cover rendering
    // in memory as well as creating the folder and writing both files.
    QElapsedTimer timer;
    timer.start();
    DataSetGenerator generator(options->orderCount, options->seed);
    if (!generator.writeFiles(options->outputFolder, &error)) {
        BenchSupport::printError(error);
        return exitFailure;
    }
    // The printed counts come from the generator's summary, not from the requested order count.
    const DataSetGenerator::Summary summary = generator.summary();
    std::printf("generated %d bought and %d sold orders in %s (%lld ms)\n", summary.boughtOrders,
                summary.soldOrders, qPrintable(QDir::toNativeSeparators(options->outputFolder)),
                static_cast<long long>(timer.elapsed()));
    return exitOk;
}

// Adds a generated data set to a data folder's store, for the window and the
// screenshots.
int runLoad(const QStringList &arguments)
{
    QString error;
    const std::optional<StoreLoader::Options> options =
        StoreLoader::parseArguments(arguments, &error);
    if (!options)
        return usageError(error, "load");
    // The time printed is the loader's own elapsedMs, measured inside load rather than here.
    StoreLoader::Result result;
    if (!StoreLoader::load(*options, &result, &error)) {
        BenchSupport::printError(error);
        return exitFailure;
    }
    std::printf("loaded %d bought and %d sold orders into %s (%lld ms)\n", result.boughtRows,
                result.soldRows, qPrintable(QDir::toNativeSeparators(result.storeFile)),
                static_cast<long long>(result.elapsedMs));
    return exitOk;
}

int runRefresh(const QStringList &arguments)
{
    QString error;
    const std::optional<RefreshBenchmark::Options> options =
        RefreshBenchmark::parseArguments(arguments, &error);
    if (!options)
        return usageError(error, "refresh");
    // Any nonzero benchmark result becomes exitFailure, so this path returns only 0, 1 or, from
    // the parsing above, 2.
    return RefreshBenchmark::run(*options) == 0 ? exitOk : exitFailure;
}

// Times the sold list's CSV import against the sqlcipher shell's .import.
int runImport(const QStringList &arguments)
{
    QString error;
    const std::optional<CsvBenchmark::Options> options =
        CsvBenchmark::parseArguments(arguments, &error);
    if (!options)
        return usageError(error, "import");
    return CsvBenchmark::runImport(*options) == 0 ? exitOk : exitFailure;
}

int runSpeed(const QStringList &arguments)
{
    QString error;
    const std::optional<SpeedBenchmark::Options> options =
        SpeedBenchmark::parseArguments(arguments, &error);
    if (!options)
        return usageError(error, "speed");
    return SpeedBenchmark::run(*options) == 0 ? exitOk : exitFailure;
}

int runStartup(const QStringList &arguments)
{
    // Uses the shared data-set parser with --runs allowed as an extra option; parsed receives the
    // parsed words so that --runs can be read afterwards.
    std::optional<BenchOptions> parsed;
    QString error;
    const std::optional<BenchSupport::DataSetOptions> dataSet =
        BenchSupport::parseDataSetOptions(arguments, {QStringLiteral("--runs")}, &error, &parsed);
    // Read only when the data-set options parsed; otherwise runs stays empty and error already
    // holds the parser's message, so one check covers both failures. --runs defaults to 3 and must
    // lie in 1..100, so --runs 0 is a usage error.
    const std::optional<int> runs =
        dataSet ? parsed->integer(QStringLiteral("--runs"), 3, 1, 100, &error) : std::nullopt;
    if (!runs)
        return usageError(error, "startup");
    SpeedBenchmark::Options options;
    // Assigning through a reference to the DataSetOptions base copies only the shared data-set
    // fields and leaves the other SpeedBenchmark options at their defaults, apart from runs, set
    // next.
    static_cast<BenchSupport::DataSetOptions &>(options) = *dataSet;
    options.runs = *runs;
    return SpeedBenchmark::runStartupOnly(options) == 0 ? exitOk : exitFailure;
}

} // namespace

int main(int argc, char *argv[])
{
    // The web login runs the browser engine, which needs a graphical
    // application object; offscreen, nothing is shown. The start-up run is
    // the desktop program itself, with its widgets.
    const bool browsers = argc > 1 && std::strcmp(argv[1], "weblogin") == 0;
    // Both flags are read from raw argv because the kind of application object must be chosen, and
    // the platform and attribute set, before any application object exists.
    const bool window = argc > 1 && std::strcmp(argv[1], "startup-window") == 0;
    if (browsers) {
        // A platform already named in QT_QPA_PLATFORM is kept; only an unset or empty one becomes
        // offscreen. Qt needs the OpenGL sharing attribute set before the application object is
        // constructed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    // Held through the base-class pointer so that whichever of the three types was built lives
    // until main returns.
    std::unique_ptr<QCoreApplication> app;
    if (window)
        app = std::make_unique<QApplication>(argc, argv);
    else if (browsers)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return usageError(QStringLiteral("no command given"), nullptr);

    const QString &command = arguments.first();
    // These help words count only as the first word; later on, --help and -h are handled per
    // subcommand below.
    if (command == QLatin1String("help") || command == QLatin1String("--help") ||
        command == QLatin1String("-h")) {
        printUsage(stdout, nullptr);
        return exitOk;
    }
    for (const Subcommand &subcommand : subcommands) {
        if (command != QLatin1String(subcommand.name))
            continue;
        // --help or -h anywhere among the words shows this subcommand's usage and its about text
        // instead of running it.
        if (arguments.contains(QLatin1String("--help")) ||
            arguments.contains(QLatin1String("-h"))) {
            printUsage(stdout, subcommand.name);
            if (subcommand.about)
                std::printf("%s\n", subcommand.about);
            return exitOk;
        }
        // The run function gets the words after the subcommand name, and its return value becomes
        // the exit code.
        return subcommand.run(arguments.mid(1));
    }
    // Reached only when no row's name equals the command; the full usage listing follows the
    // message.
    return usageError(QStringLiteral("unknown command \"%1\"").arg(command), nullptr);
}
