/*
 * Runs one timed sold-list refresh on a freshly loaded store and sets it against the sqlcipher
 * shell running the same SELECT. parseArguments reads the shared data-set options plus the
 * association mode. run generates the data set, wipes and reloads the data folder with that mode,
 * then times RefreshData into an empty model on a new connection. After that it runs the shell
 * twice, once bare and once with the program's page cache, and prints each figure with its
 * verdict. Any failed step prints the error and returns 1.
 */
#include "refreshbenchmark.h"

#include "benchoptions.h"
#include "benchsupport.h"
#include "datasetgenerator.h"
#include "storeloader.h"

#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "orders/refreshquery.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/sessionstate.h"
#include "store/database.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// The sold list as the window shows it at start with every status box ticked.
ListFilter soldListFilter(int association)
{
    ListFilter filter;
    filter.side = OrderSide::Object;
    filter.shop = shopNameOf(StoreLoader::defaultSellerAccount());
    filter.to = QDate::currentDate();
    // The range always ends at the day the benchmark runs, with from set seven days earlier.
    filter.from = filter.to.addDays(-7);
    filter.statuses = {1, 2, 3, 4, 5};
    filter.association = association;
    return filter;
}

} // namespace

// The shared parser handles the data-set words and is told to accept "--mode" as well. It hands
// back what it parsed through the last argument, so --mode can be checked here against the range
// 0..4. When --mode is absent, the mode stays at the Options default.
std::optional<RefreshBenchmark::Options>
RefreshBenchmark::parseArguments(const QStringList &arguments, QString *errorMessage)
{
    std::optional<BenchOptions> parsed;
    const std::optional<BenchSupport::DataSetOptions> dataSet = BenchSupport::parseDataSetOptions(
        arguments, {QStringLiteral("--mode")}, errorMessage, &parsed);
    if (!dataSet)
        return std::nullopt;
    Options options;
    // Only the base part is assigned, so association keeps its default of 3 until --mode replaces
    // it.
    static_cast<BenchSupport::DataSetOptions &>(options) = *dataSet;
    const std::optional<int> mode =
        parsed->integer(QStringLiteral("--mode"), options.association, 0, 4, errorMessage);
    if (!mode)
        return std::nullopt;
    options.association = *mode;
    return options;
}

int RefreshBenchmark::run(const Options &options)
{
    const BenchSupport::WorkFolder work(options.workFolder);
    QString error;
    QString dataSet;
    if (!BenchSupport::generateDataSet(work, options, &dataSet, &error)) {
        BenchSupport::printError(error);
        return 1;
    }
    StoreLoader::Options load;
    load.dataFolder = work.file(QStringLiteral("data"));
    load.inputFolder = dataSet;
    load.association = options.association;
    StoreLoader::Result loaded;
    // The short-circuit means the load only runs after the old data folder is gone. Each run
    // therefore starts from an empty store rather than adding to rows left by an earlier run.
    if (!QDir(load.dataFolder).removeRecursively() || !StoreLoader::load(load, &loaded, &error)) {
        BenchSupport::printError(error);
        return 1;
    }
    std::printf("loaded %d bought and %d sold orders (%lld ms)\n", loaded.boughtRows,
                loaded.soldRows, static_cast<long long>(loaded.elapsedMs));

    const ListFilter filter = soldListFilter(options.association);
    qint64 refreshMs = 0;
    int rows = 0;
    double peakMiB = 0;
    StoreLoader::StoreInfo store;
    {
        Database db;
        if (!StoreLoader::openDataStore(db, load.dataFolder, &store, &error)) {
            BenchSupport::printError(error);
            return 1;
        }
        // Reset before the context and model are built, so the peak covers their construction as
        // well as the refresh. The timer covers only RefreshData.
        BenchSupport::resetPeakMemory();
        BenchSupport::BenchContext context(db);
        OrderListModel model(OrderSide::Object);
        OrderListRefresh refresh(context.operation());
        QElapsedTimer timer;
        timer.start();
        const OperationOutcome result = refresh.RefreshData(filter, model);
        refreshMs = timer.elapsed();
        peakMiB = BenchSupport::peakMemoryMiB();
        if (result.failed()) {
            BenchSupport::printError(QStringLiteral("the refresh failed"));
            return 1;
        }
        rows = model.size();
    }

    // A negative result marks a failed shell run, and its reason is written to error.
    const qint64 shellMs = BenchSupport::runSqlcipherShell(
        store.file, store.password, RefreshQuery::build(filter) + QLatin1Char(';'), &error);
    // The same again with the page cache the program sets, for a like-for-like
    // figure.
    const qint64 tunedShellMs =
        shellMs < 0
            ? -1
            : BenchSupport::runSqlcipherShell(store.file, store.password,
                                              QStringLiteral("PRAGMA cache_size = -131072;\n") +
                                                  RefreshQuery::build(filter) + QLatin1Char(';'),
                                              &error);
    if (shellMs < 0 || tunedShellMs < 0) {
        BenchSupport::printError(error);
        return 1;
    }

    // Yields 0.0 instead of dividing when the shell took 0 ms. For example, a 1200 ms refresh
    // against a 900 ms shell run gives 1.33, which meets the 1.5 target.
    const double ratio = shellMs > 0 ? double(refreshMs) / double(shellMs) : 0.0;
    std::printf("sold list refresh, association mode %d, every status: %d rows\n",
                options.association, rows);
    std::printf("  refresh to a filled list: %lld ms (target < 2000 ms: %s)\n",
                static_cast<long long>(refreshMs),
                qPrintable(BenchSupport::verdict(refreshMs < 2000)));
    std::printf("  sqlcipher shell, same SELECT into /dev/null: %lld ms\n",
                static_cast<long long>(shellMs));
    std::printf("  sqlcipher shell with the program's 128 MiB page cache: %lld ms (ratio %.2f)\n",
                static_cast<long long>(tunedShellMs),
                tunedShellMs > 0 ? double(refreshMs) / double(tunedShellMs) : 0.0);
    std::printf("  ratio: %.2f (target <= 1.5: %s)\n", ratio,
                qPrintable(BenchSupport::verdict(ratio <= 1.5)));
    // A negative peak figure is reported as a miss, not a pass.
    std::printf("  peak memory during the refresh: %.0f MiB (target < 400 MiB: %s)\n", peakMiB,
                qPrintable(BenchSupport::verdict(peakMiB >= 0 && peakMiB < 400)));
    // Missed targets are printed as verdicts and still return 0.
    return 0;
}
