#pragma once

#include "benchsupport.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// Times the sold-list refresh on a large data set against the sqlcipher shell
// running the same statement on the same store file, and reports the figures
// with the targets they should meet.
class RefreshBenchmark
{
public:
    // The words of "refresh [--orders N] [--seed S] [--work DIR] [--mode M]"
    // after "refresh".
    struct Options : BenchSupport::DataSetOptions
    {
        int association = 3;
    };

    static std::optional<Options> parseArguments(const QStringList &arguments,
                                                 QString *errorMessage);

    // Returns 0 when the figures were measured (whether or not they meet the
    // targets), 1 when the work failed.
    static int run(const Options &options);
};
