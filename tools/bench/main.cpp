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
#include "storeloader.h"
#include "webloginbenchmark.h"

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

constexpr int exitOk = 0;
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

using RunFunction = int (*)(const QStringList &arguments);

struct Subcommand
{
    const char *name;
    const char *usage; // the command line after the program name
    RunFunction run;
    const char *about = nullptr; // printed by --help after the usage line
};

int runGenerate(const QStringList &arguments);
int runLoad(const QStringList &arguments);
int runRefresh(const QStringList &arguments);
int runImport(const QStringList &arguments);
int runExport(const QStringList &arguments);

const Subcommand subcommands[] = {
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
    {"export", "export [--orders N] [--seed S] [--work DIR]", runExport},
    {"weblogin", "weblogin [--runs N]", WebLoginBenchmark::run},
    {"pagefuzz", "pagefuzz [--pages N] [--seed S]", PageFuzzBenchmark::run},
};

// Prints the usage of one subcommand, or of all when name is null.
void printUsage(std::FILE *stream, const char *name)
{
    for (const Subcommand &subcommand : subcommands) {
        if (name == nullptr || std::strcmp(name, subcommand.name) == 0)
            std::fprintf(stream, "usage: parcelon-bench %s\n", subcommand.usage);
    }
}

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

    QElapsedTimer timer;
    timer.start();
    DataSetGenerator generator(options->orderCount, options->seed);
    if (!generator.writeFiles(options->outputFolder, &error)) {
        BenchSupport::printError(error);
        return exitFailure;
    }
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

// Times the CSV export of a large sold list.
int runExport(const QStringList &arguments)
{
    QString error;
    const std::optional<CsvBenchmark::Options> options =
        CsvBenchmark::parseArguments(arguments, &error);
    if (!options)
        return usageError(error, "export");
    return CsvBenchmark::runExport(*options) == 0 ? exitOk : exitFailure;
}

} // namespace

int main(int argc, char *argv[])
{
    // The web login runs the browser engine, which needs a graphical
    // application object; offscreen, nothing is shown.
    const bool browsers = argc > 1 && std::strcmp(argv[1], "weblogin") == 0;
    if (browsers) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    const std::unique_ptr<QCoreApplication> app =
        browsers ? std::make_unique<QGuiApplication>(argc, argv)
                 : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return usageError(QStringLiteral("no command given"), nullptr);

    const QString &command = arguments.first();
    if (command == QLatin1String("help") || command == QLatin1String("--help") ||
        command == QLatin1String("-h")) {
        printUsage(stdout, nullptr);
        return exitOk;
    }
    for (const Subcommand &subcommand : subcommands) {
        if (command != QLatin1String(subcommand.name))
            continue;
        if (arguments.contains(QLatin1String("--help")) ||
            arguments.contains(QLatin1String("-h"))) {
            printUsage(stdout, subcommand.name);
            if (subcommand.about)
                std::printf("%s\n", subcommand.about);
            return exitOk;
        }
        return subcommand.run(arguments.mid(1));
    }
    return usageError(QStringLiteral("unknown command \"%1\"").arg(command), nullptr);
}
