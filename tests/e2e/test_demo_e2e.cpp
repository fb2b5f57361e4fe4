// The demo's whole API workflow without a window: parcelon-cli --demo
// downloads the shop's paid orders from the stand-in, lists them associated
// by receiver and mobile, and ships the ticked ones. The stand-in's record of
// shipments must then hold exactly the orders the demo data says.

#include "clirunner.h"
#include "demolauncher.h"
#include "demoshop.h"
#include "simprocess.h"
#include "testfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// One in-process CLI run's result: the exit status and the text written to each of the two
// streams, kept apart so a test can check each alone.
struct CliRun
{
    int status;
    QString out;
    QString err;
};

// Every command runs with --demo and the given data folder put in front of it, and the runner gets
// the directory that holds the simulator's executable.
CliRun runDemoCli(const QString &dataDir, const QStringList &command)
{
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    CliRunner runner(outStream, errStream, QFileInfo(SimProcess::simPath()).absolutePath());
    const int status = runner.run(
        QStringList{QStringLiteral("--demo"), QStringLiteral("--data-dir"), dataDir} + command);
    // QTextStream buffers its writes, so without these flushes the returned strings could lack the
    // last lines written.
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

// The steps share one data folder and must run in this order: download fills the store, list reads
// it, ship changes it, and the simulator started at the end reads the state the demo left in that
// folder.
TEST(DemoWorkflow, DownloadAssociateAndShipRecordsExactlyTheExpectedShipments)
{
    TestFolder folder;
    const QString dataDir = folder.file(QStringLiteral("demo"));
    // The expected trades, ticked order numbers and virtual orders all come from this DemoShop
    // built on the current time.
    const DemoShop shop(QDateTime::currentDateTime());

    const CliRun download =
        runDemoCli(dataDir, {QStringLiteral("api"), QStringLiteral("download"),
                             QStringLiteral("--account"), DemoShop::sellerAccount()});
    ASSERT_EQ(download.status, 0) << download.err.toStdString();
    EXPECT_EQ(download.out, QStringLiteral("downloaded %1\n").arg(shop.trades().size()));

    // The ticked rows are those served by a bought order with the same
    // receiver and mobile, the refused one among them.
    const CliRun list = runDemoCli(dataDir, {QStringLiteral("list"), QStringLiteral("sold"),
                                             QStringLiteral("--account"), DemoShop::sellerAccount(),
                                             QStringLiteral("--association"), QStringLiteral("3")});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    QStringList ticked;
    // The first line is skipped by mid(1); a row counts as ticked when its first cell is "1", and
    // its fourth cell is taken as the order number, so "1\ta\tb\tT001" gives T001.
    const QStringList lines = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(1)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.value(0) == QLatin1String("1"))
            ticked.append(cells.value(3));
    }
    QStringList expectedTicked = shop.shippedByReceiver() + QStringList{shop.refusedTid()};
    // Both lists are sorted the same way, so the check ignores the order in which the list printed
    // its rows.
    std::sort(expectedTicked.begin(), expectedTicked.end(), std::greater<QString>());
    QStringList tickedSorted = ticked;
    std::sort(tickedSorted.begin(), tickedSorted.end(), std::greater<QString>());
    EXPECT_EQ(tickedSorted, expectedTicked);

    const CliRun ship = runDemoCli(dataDir, {QStringLiteral("api"), QStringLiteral("ship"),
                                             QStringLiteral("--account"), DemoShop::sellerAccount(),
                                             QStringLiteral("--association"), QStringLiteral("3"),
                                             QStringLiteral("--ignore-errors")});
    ASSERT_EQ(ship.status, 0) << ship.err.toStdString();
    // Exactly one order is skipped, the refused one; --ignore-errors is what lets the batch still
    // exit 0.
    EXPECT_TRUE(ship.out.endsWith(
        QStringLiteral("shipped %1, skipped 1\n").arg(shop.shippedByReceiver().size())))
        << ship.out.toStdString();

    // Read the stand-in's record from the shop state the demo keeps.
    SimProcess sim;
    // A second simulator started on the demo's state file shows the shipments the demo recorded.
    SimProcess::Options options;
    options.stateFile = QDir(dataDir).filePath(DemoLauncher::stateFileName());
    ASSERT_TRUE(sim.start(options)) << sim.errorString().toStdString();
    QStringList shipped;
    for (const QJsonValue &value : sim.shipments()) {
        const QJsonObject shipment = value.toObject();
        const QString tid = shipment.value(QStringLiteral("tid")).toString();
        shipped.append(tid);
        // A virtual order must go out through dummy.send and its waybill is not checked; any other
        // must use offline.send with a non-empty out_sid and company_code.
        const bool isVirtual = shop.virtualTids().contains(tid);
        EXPECT_EQ(shipment.value(QStringLiteral("method")).toString(),
                  isVirtual ? QStringLiteral("taobao.logistics.dummy.send")
                            : QStringLiteral("taobao.logistics.offline.send"))
            << tid.toStdString();
        if (!isVirtual) {
            EXPECT_FALSE(shipment.value(QStringLiteral("out_sid")).toString().isEmpty());
            EXPECT_FALSE(shipment.value(QStringLiteral("company_code")).toString().isEmpty());
        }
    }
    // Sorting both lists lets shipments recorded in any order pass, and the refused order must not
    // appear among them.
    QStringList expected = shop.shippedByReceiver();
    std::sort(expected.begin(), expected.end());
    std::sort(shipped.begin(), shipped.end());
    EXPECT_EQ(shipped, expected);

    // A second batch finds nothing left to ship but the refused order.
    const CliRun again = runDemoCli(
        dataDir, {QStringLiteral("api"), QStringLiteral("ship"), QStringLiteral("--account"),
                  DemoShop::sellerAccount(), QStringLiteral("--association"), QStringLiteral("3"),
                  QStringLiteral("--ignore-errors")});
    // A second batch that ships nothing and again skips only the refused order shows the first
    // batch's shipments were stored as shipped.
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.endsWith(QStringLiteral("shipped 0, skipped 1\n")))
        << again.out.toStdString();
}

TEST(DemoWorkflow, RefusesAFolderWithARealStore)
{
    TestFolder folder;
    // With a TBDataQX.db already in the folder, the demo's init must exit 1 and name the problem
    // in its error text.
    folder.write(QStringLiteral("TBDataQX.db"), QByteArray("not demo data"));
    const CliRun run = runDemoCli(folder.path(), {QStringLiteral("init")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("not demo data"))) << run.err.toStdString();
}

} // namespace
