// parcelon-bench: tools for timing Parcelon on large data sets.
//
// The first argument names a subcommand; each subcommand is one entry in
// the table below and one run function taking the remaining arguments.
// Exit codes: 0 done, 1 the work failed, 2 wrong command line.

#include "datasetgenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <cstring>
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
};

int runGenerate(const QStringList &arguments);

const Subcommand subcommands[] = {
    {"generate", "generate --orders N [--seed S] --out DIR", runGenerate},
};

void printError(const QString &message)
{
    std::fprintf(stderr, "parcelon-bench: %s\n", qPrintable(message));
}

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
    printError(message);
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
        printError(error);
        return exitFailure;
    }
    const DataSetGenerator::Summary summary = generator.summary();
    std::printf("generated %d bought and %d sold orders in %s (%lld ms)\n", summary.boughtOrders,
                summary.soldOrders, qPrintable(QDir::toNativeSeparators(options->outputFolder)),
                static_cast<long long>(timer.elapsed()));
    return exitOk;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
        if (command == QLatin1String(subcommand.name))
            return subcommand.run(arguments.mid(1));
    }
    return usageError(QStringLiteral("unknown command \"%1\"").arg(command), nullptr);
}
