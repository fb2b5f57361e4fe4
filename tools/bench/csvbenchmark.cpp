#include "csvbenchmark.h"

#include "benchoptions.h"
#include "benchsupport.h"
#include "datasetgenerator.h"
#include "storeloader.h"

#include "orders/orderimport.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "text/gbk.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Targets the figures are printed against.
constexpr qint64 ImportTargetMs = 3000;
constexpr double ImportShellRatioTarget = 2.0;
constexpr double PeakTargetMiB = 300;

// A store of its own in a fresh data folder, keyed as the program keys it.
bool freshStore(Database &db, const QString &dataFolder, StoreLoader::StoreInfo *info,
                QString *error)
{
    if (!QDir(dataFolder).removeRecursively()) {
        *error = QStringLiteral("cannot empty %1").arg(QDir::toNativeSeparators(dataFolder));
        return false;
    }
    return StoreLoader::openDataStore(db, dataFolder, info, error);
}

// The shell reads the file's bytes as they are; it gets a UTF-8 copy so that
// it stores the same texts as the program does.
bool writeUtf8Copy(const QString &gbkFile, const QString &utf8File, QString *error)
{
    QFile in(gbkFile);
    QFile out(utf8File);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot copy %1 as UTF-8").arg(QDir::toNativeSeparators(gbkFile));
        return false;
    }
    out.write(Gbk::decode(in.readAll()).toUtf8());
    return true;
}

// The shell's way to the same rows: .import the file into a staging table
// with the file's twelve columns, then one insert…select that gives every row
// what the program's import gives it.
QString shellImportStatements(const QString &file, const QString &seller)
{
    QString columns = QStringLiteral("f1");
    for (int i = 2; i <= 12; ++i)
        columns += QStringLiteral(",f%1").arg(i);
    return QStringLiteral("PRAGMA synchronous = NORMAL;\n"
                          "CREATE TEMP TABLE staging(%1);\n"
                          ".mode csv\n"
                          ".import \"%2\" staging\n"
                          "INSERT INTO TB_Order_Object(dealtime,doctype,seller_nick,trade_status,"
                          "bizOrderId,bizOrderId_fk,logistics_type,logistics_company,logistics_id,"
                          "addr,receiver_name,receiver_mobile,receiver_phone,identcode,tag_color,"
                          "tag_memo)\n"
                          " SELECT datetime('now','localtime'),2,'%3',2,%4 FROM staging"
                          " WHERE rowid > 1;\n")
        .arg(columns, file, seller, columns);
}

} // namespace

std::optional<CsvBenchmark::Options> CsvBenchmark::parseArguments(const QStringList &arguments,
                                                                  QString *errorMessage)
{
    return BenchSupport::parseDataSetOptions(arguments, {}, errorMessage);
}

int CsvBenchmark::runImport(const Options &options)
{
    const BenchSupport::WorkFolder work(options.workFolder);
    QString error;
    QString dataSet;
    if (!BenchSupport::generateDataSet(work, options, &dataSet, &error)) {
        BenchSupport::printError(error);
        return 1;
    }
    const QString soldFile = QDir(dataSet).filePath(DataSetGenerator::soldFileName());
    const QString seller = StoreLoader::defaultSellerAccount();

    // The program: ImportData of the sold list in replace mode, from the
    // file dialog's answer to the end message, into a fresh store.
    qint64 importMs = 0;
    int imported = 0;
    double peakMiB = 0;
    {
        Database db;
        StoreLoader::StoreInfo store;
        if (!freshStore(db, work.file(QStringLiteral("import-store")), &store, &error)) {
            BenchSupport::printError(error);
            return 1;
        }
        BenchSupport::BenchContext context(db);
        context.state.TLOGIN.ObjectName = seller;
        context.state.TLOGIN.ObjectShop = shopNameOf(seller);
        context.prompt.setFileName(soldFile);
        OrderImport import(context.operation());
        BenchSupport::resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        const OperationOutcome result = import.ImportData(OrderSide::Object, false);
        importMs = timer.elapsed();
        peakMiB = BenchSupport::peakMemoryMiB();
        if (result.status != OperationOutcome::Status::Done) {
            BenchSupport::printError(QStringLiteral("the import failed"));
            return 1;
        }
        imported = result.count;
    }

    // The shell: the same rows into the same table of a second fresh store
    // with the same key and cipher settings. Starting the shell and deriving
    // the key is timed on its own and taken off.
    StoreLoader::StoreInfo shellStore;
    {
        Database db;
        if (!freshStore(db, work.file(QStringLiteral("shell-store")), &shellStore, &error)) {
            BenchSupport::printError(error);
            return 1;
        }
    }
    const QString utf8File = work.file(QStringLiteral("sold-utf8.csv"));
    if (!writeUtf8Copy(soldFile, utf8File, &error)) {
        BenchSupport::printError(error);
        return 1;
    }
    const qint64 shellStartMs = BenchSupport::runSqlcipherShell(
        shellStore.file, shellStore.password, QStringLiteral("SELECT count(*) FROM sqlite_master;"),
        &error);
    const qint64 shellRunMs =
        shellStartMs < 0
            ? -1
            : BenchSupport::runSqlcipherShell(shellStore.file, shellStore.password,
                                              shellImportStatements(utf8File, seller), &error);
    if (shellRunMs < 0) {
        BenchSupport::printError(error);
        return 1;
    }
    const qint64 shellMs = qMax<qint64>(1, shellRunMs - shellStartMs);
    qlonglong shellRows = -1;
    try {
        Database db;
        db.open(shellStore.file, shellStore.password);
        shellRows = db.scalar(QStringLiteral("select count(*) from TB_Order_Object")).toLongLong();
    } catch (const StoreError &storeError) {
        BenchSupport::printError(storeError.message());
        return 1;
    }

    const double ratio = double(importMs) / double(shellMs);
    std::printf("sold list import from %s: %d rows\n", qPrintable(QFileInfo(soldFile).fileName()),
                imported);
    std::printf("  import: %lld ms (target < %lld ms: %s)\n", static_cast<long long>(importMs),
                static_cast<long long>(ImportTargetMs),
                qPrintable(BenchSupport::verdict(importMs < ImportTargetMs)));
    std::printf("  sqlcipher shell .import + insert...select: %lld ms, %lld rows"
                " (%lld ms start and key taken off)\n",
                static_cast<long long>(shellMs), shellRows, static_cast<long long>(shellStartMs));
    std::printf("  ratio: %.2f (target <= %.1f: %s)\n", ratio, ImportShellRatioTarget,
                qPrintable(BenchSupport::verdict(ratio <= ImportShellRatioTarget)));
    std::printf("  peak memory during the import: %.0f MiB (target < %.0f MiB: %s)\n", peakMiB,
                PeakTargetMiB,
                qPrintable(BenchSupport::verdict(peakMiB >= 0 && peakMiB < PeakTargetMiB)));
    return 0;
}
