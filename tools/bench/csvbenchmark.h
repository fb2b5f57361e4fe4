#pragma once

#include "benchsupport.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// Times the CSV import of the sold list against the sqlcipher shell's .import
// of the same rows into the same table, and reports the figures with the
// targets they should meet. (The export is timed by "speed".)
class CsvBenchmark
{
public:
    // The words of "import [--orders N] [--seed S] [--work DIR]" after
    // the subcommand.
    using Options = BenchSupport::DataSetOptions;

    static std::optional<Options> parseArguments(const QStringList &arguments,
                                                 QString *errorMessage);

    // Returns 0 when the figures were measured (whether or not they meet the
    // targets), 1 when the work failed.
    static int runImport(const Options &options);
};
