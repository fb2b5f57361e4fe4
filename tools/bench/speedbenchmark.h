#pragma once

#include "benchsupport.h"

#include <QString>
#include <QStringList>

#include <optional>

// Every speed figure of the program in one run, each beside what it is
// measured against: the list refresh in every association mode against the
// sqlcipher shell's same SELECT written as CSV, the CSV export through
// parcelon-cli against the shell's CSV output, the export from a filled list,
// the desktop program's start and the test suite. On a shared machine the
// ratios are what counts.
class SpeedBenchmark
{
public:
    // The words of "speed [--orders N] [--seed S] [--work DIR] [--runs R]
    // [--suite yes|no]" after "speed".
    struct Options : BenchSupport::DataSetOptions
    {
        int runs = 3;      // each figure is the best of this many runs
        bool suite = true; // also time scripts/test.sh on the built tree
    };

    static std::optional<Options> parseArguments(const QStringList &arguments,
                                                 QString *errorMessage);

    // Returns 0 when the figures were measured (whether or not they meet the
    // targets), 1 when the work failed.
    static int run(const Options &options);
    // The desktop program's start only, on the same kind of store.
    static int runStartupOnly(const Options &options);
};
