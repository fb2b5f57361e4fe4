/*
 * Unit tests for DataSetGenerator, which builds a pair of GBK-encoded CSV order files, one of
 * bought orders and one of sold orders, from an order count and a seed. Tests either call render()
 * and read boughtCsv() and soldCsv() in memory, or call writeFiles(), whose written bytes must
 * equal those buffers. Rows are decoded and split on CR LF and commas by rowsOf, then indexed by
 * field with indexUnique so that links, addresses and receivers can be cross-checked between the
 * lists and against summary(). The last test covers parseArguments, which turns command-line words
 * into an order count, a seed and an output folder.
 */
#include "datasetgenerator.h"

#include "text/gbk.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// gtest finds this overload by name and uses it to print QString values in failure messages,
// quoted, as standard strings instead of raw bytes.
void PrintTo(const QString &text, std::ostream *stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Field positions; the first nine are the same in both files.
enum Field {
    // In both files column 0 is the row's own order number and column 1 the partner's, which the
    // cross-checks between the lists rely on.
    OrderNumber,
    PartnerNumber,
    ShippingMethod,
    Company,
    Waybill,
    Address,
    ReceiverName,
    Mobile,
    Phone,
    // IdentCode, TagColor and Memo exist only in sold rows; reading them from a bought row would
    // be out of range.
    IdentCode,
    TagColor,
    Memo
};

// Counts include empty fields; every line, header included, must split into exactly this many
// pieces.
const int boughtFieldCount = 9;
const int soldFieldCount = 12;

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The rows after the header line, split into fields.
QList<QStringList> rowsOf(const QByteArray &csv)
{
    // A CSV ending in CR LF splits into one trailing empty piece, which is dropped next; without
    // that ending the last real row would be lost instead. A bare split on commas is enough
    // because the format test forbids quotes in fields.
    QStringList lines = Gbk::decode(csv).split(QStringLiteral("\r\n"));
    lines.removeLast();  // after the final CR LF
    lines.removeFirst(); // header
    QList<QStringList> rows;
    for (const QString &line : std::as_const(lines))
        rows.append(line.split(QLatin1Char(',')));
    return rows;
}

// The third matching rule: receiver name and mobile joined by '/', so a mobile of 13900000001
// yields the name, a slash and 13900000001.
QString receiverKey(const QStringList &row)
{
    return row.at(ReceiverName) + QLatin1Char('/') + row.at(Mobile);
}

// Maps each row's value in one field to its row index and reports values
// that occur twice.
QHash<QString, int> indexUnique(const QList<QStringList> &rows, int field, const char *what)
{
    QHash<QString, int> index;
    for (int i = 0; i < rows.size(); ++i) {
        const QString key = rows.at(i).at(field);
        // Empty values, such as the partner number of an unmatched order, are skipped so that many
        // unlinked rows are not reported as repeats.
        if (key.isEmpty())
            continue;
        EXPECT_FALSE(index.contains(key)) << what << " repeats: " << key.toStdString();
        // On a repeat the failure is recorded, the later row index replaces the earlier one and
        // the test goes on.
        index.insert(key, i);
    }
    return index;
}

TEST(DataSetGeneratorTest, WrittenFilesFollowTheImportFormat)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // The nested path does not exist yet, so success here means writeFiles creates the missing
    // folders.
    const QString folder = temporary.filePath(QStringLiteral("made/by/generator"));
    // With 200 orders each file holds a header and 200 data lines, hence the 201 lines expected
    // below.
    DataSetGenerator generator(200, 7);
    QString error;
    ASSERT_TRUE(generator.writeFiles(folder, &error)) << error.toStdString();

    const struct
    {
        QString fileName;
        QByteArray inMemory;
        const char *header;
        int fieldCount;
    } files[] = {
        {DataSetGenerator::boughtFileName(), generator.boughtCsv(),
         "订单号(买),订单号(卖),发货方式,物流公司,运单号码,收货地址,收货人,手机,电话",
         boughtFieldCount},
        {DataSetGenerator::soldFileName(), generator.soldCsv(),
         "订单号(卖),订单号(买),发货方式,物流公司,运单号码,收货地址,收货人,手机,电话,识别码,"
         "交易备注旗帜,交易备注",
         soldFieldCount},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.fileName.toStdString());
        QFile input(QDir(folder).filePath(file.fileName));
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        // The written bytes must equal the rendered buffers exactly.
        EXPECT_TRUE(bytes == file.inMemory);

        EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        const QString decoded = Gbk::decode(bytes);
        // No replacement characters on decoding, and re-encoding gives back the same bytes, so the
        // file round-trips through GBK.
        EXPECT_FALSE(decoded.contains(QChar::ReplacementCharacter));
        EXPECT_TRUE(Gbk::encode(decoded) == bytes) << "not plain GBK";
        ASSERT_TRUE(bytes.endsWith("\r\n"));

        // The split leaves an empty piece after the final CR LF; it is taken off before counting
        // lines.
        QStringList lines = decoded.split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.takeLast().isEmpty());
        ASSERT_EQ(lines.size(), 201);
        EXPECT_EQ(lines.first(), text(file.header));
        for (const QString &line : std::as_const(lines)) {
            // A CR or LF still inside a line would be a break not written as CR LF.
            EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
                << "lone line break in " << line.toStdString();
            const QStringList fields = line.split(QLatin1Char(','));
            EXPECT_EQ(fields.size(), file.fieldCount) << line.toStdString();
            for (const QString &field : fields) {
                // Fields may not carry blanks, tabs or quote marks, so a plain split on ',' is the
                // whole parse.
                for (const QChar forbidden :
                     {QLatin1Char(' '), QLatin1Char('\t'), QLatin1Char('"'), QLatin1Char('\'')})
                    EXPECT_FALSE(field.contains(forbidden)) << line.toStdString();
            }
        }
    }
}

TEST(DataSetGeneratorTest, SameSeedGivesSameBytesAndOtherSeedOtherBytes)
{
    DataSetGenerator first(300, 42);
    DataSetGenerator again(300, 42);
    DataSetGenerator other(300, 43);
    // render() fills the buffers read by boughtCsv() and soldCsv(), so it runs before any
    // comparison.
    first.render();
    again.render();
    other.render();
    EXPECT_TRUE(first.boughtCsv() == again.boughtCsv());
    EXPECT_TRUE(first.soldCsv() == again.soldCsv());
    // Seeds 42 and 43 differ by one, yet each file must change.
    EXPECT_FALSE(first.boughtCsv() == other.boughtCsv());
    EXPECT_FALSE(first.soldCsv() == other.soldCsv());
}

// Every matched pair agrees on all three rules, and no rule can lead to
// another partner because addresses, receivers and numbers never repeat.
TEST(DataSetGeneratorTest, PairsMatchByEveryRuleAndOnlyWithEachOther)
{
    const int count = 2000;
    DataSetGenerator generator(count, 3);
    generator.render();
    const QList<QStringList> bought = rowsOf(generator.boughtCsv());
    const QList<QStringList> sold = rowsOf(generator.soldCsv());
    ASSERT_EQ(bought.size(), count);
    ASSERT_EQ(sold.size(), count);

    // Besides building lookups, each call fails the test on a repeated non-empty value: own
    // numbers, links and addresses must be unique within a file. The sold link index is built only
    // for that check.
    const QHash<QString, int> boughtByNumber = indexUnique(bought, OrderNumber, "bought number");
    const QHash<QString, int> boughtByPartner = indexUnique(bought, PartnerNumber, "sold link");
    const QHash<QString, int> boughtByAddress = indexUnique(bought, Address, "bought address");
    const QHash<QString, int> soldByNumber = indexUnique(sold, OrderNumber, "sold number");
    const QHash<QString, int> soldByAddress = indexUnique(sold, Address, "sold address");
    indexUnique(sold, PartnerNumber, "bought link");
    // The receiver key joins two fields, which indexUnique cannot take, so it is indexed here;
    // every bought row must give a distinct key.
    QHash<QString, int> boughtByReceiver;
    for (int i = 0; i < bought.size(); ++i) {
        EXPECT_FALSE(boughtByReceiver.contains(receiverKey(bought.at(i))));
        boughtByReceiver.insert(receiverKey(bought.at(i)), i);
    }
    // No number may occur on both sides, or a sold number could be taken for a bought one.
    for (auto it = soldByNumber.cbegin(); it != soldByNumber.cend(); ++it)
        EXPECT_FALSE(boughtByNumber.contains(it.key())) << "number on both sides";

    QSet<int> partnersTaken;
    int unmatchedSold = 0;
    int samePosition = 0;
    for (int i = 0; i < sold.size(); ++i) {
        const QStringList &order = sold.at(i);
        // An unmatched sold order must be unreachable by every rule: no bought row links to its
        // number, shares its address or has its receiver and mobile.
        if (order.at(PartnerNumber).isEmpty()) {
            ++unmatchedSold;
            EXPECT_FALSE(boughtByPartner.contains(order.at(OrderNumber)));
            EXPECT_FALSE(boughtByAddress.contains(order.at(Address)));
            EXPECT_FALSE(boughtByReceiver.contains(receiverKey(order)));
            continue;
        }
        // -1 marks a link to a number absent from the bought list; ASSERT stops the test because
        // partner is used as an index below.
        const int partner = boughtByNumber.value(order.at(PartnerNumber), -1);
        ASSERT_GE(partner, 0) << "links to a missing bought order";
        // partnersTaken keeps the pairing one-to-one: a bought row claimed twice fails here.
        EXPECT_FALSE(partnersTaken.contains(partner)) << "bought order serves two";
        partnersTaken.insert(partner);
        // The link must run both ways, and the address and receiver indexes must point at the same
        // bought row, so all three rules agree on this pair.
        EXPECT_EQ(bought.at(partner).at(PartnerNumber), order.at(OrderNumber));
        EXPECT_EQ(boughtByAddress.value(order.at(Address), -1), partner);
        EXPECT_EQ(boughtByReceiver.value(receiverKey(order), -1), partner);
        // Pairs on the same row number in both files are counted; fewer than 200 of 2000 are
        // allowed, so the sold list cannot just follow the bought order.
        if (partner == i)
            ++samePosition;
    }

    int unmatchedBought = 0;
    for (const QStringList &purchase : bought) {
        if (!purchase.at(PartnerNumber).isEmpty())
            continue;
        ++unmatchedBought;
        EXPECT_FALSE(soldByAddress.contains(purchase.at(Address)));
    }

    // With 2000 orders, 100 to 300 sold rows lack a partner; as both lists have 2000 rows and
    // pairs are one-to-one, the bought side has the same number unmatched.
    EXPECT_GE(unmatchedSold, count * 5 / 100);
    EXPECT_LE(unmatchedSold, count * 15 / 100);
    EXPECT_EQ(unmatchedBought, unmatchedSold);
    EXPECT_LT(samePosition, count / 10) << "sold lines follow the bought lines";

    // Each rule covers every linked pair, so all three match counts equal 2000 minus the unmatched
    // sold rows.
    const DataSetGenerator::Summary summary = generator.summary();
    EXPECT_EQ(summary.boughtOrders, count);
    EXPECT_EQ(summary.soldOrders, count);
    EXPECT_EQ(summary.matchedByAddress, count - unmatchedSold);
    EXPECT_EQ(summary.matchedByOrderNumber, count - unmatchedSold);
    EXPECT_EQ(summary.matchedByReceiver, count - unmatchedSold);
    EXPECT_EQ(summary.unmatchedSold, unmatchedSold);
    EXPECT_EQ(summary.unmatchedBought, unmatchedBought);
}

TEST(DataSetGeneratorTest, FieldsLookLikeRealOrders)
{
    const int count = 2000;
    DataSetGenerator generator(count, 11);
    generator.render();
    const QList<QStringList> bought = rowsOf(generator.boughtCsv());
    const QList<QStringList> sold = rowsOf(generator.soldCsv());

    // Order numbers have 16 to 19 digits and no leading zero; mobiles have 11 digits starting with
    // 1 and one of 3, 5, 7, 8, 9; landlines have a 3- or 4-digit area code starting with 0, a
    // hyphen, then 7 or 8 digits.
    const QRegularExpression orderNumber(QStringLiteral("^[1-9][0-9]{15,18}$"));
    const QRegularExpression mobile(QStringLiteral("^1[35789][0-9]{9}$"));
    const QRegularExpression landline(QStringLiteral("^0[0-9]{2,3}-[0-9]{7,8}$"));
    const QSet<QString> companies = {text("顺丰速运"),    text("中通快递"), text("圆通速递"),
                                     text("申通快递"),    text("韵达快递"), text("EMS"),
                                     text("极兔速递"),    text("京东快递"), text("德邦快递"),
                                     text("邮政快递包裹")};
    // The empty string lets a sold row carry no tag colour.
    const QSet<QString> colors = {QString(),    text("红色"), text("黄色"),
                                  text("绿色"), text("蓝色"), text("粉红色")};

    int landlines = 0;
    // Checks the fields both files share and counts landlines over both lists, so up to 4000 rows
    // feed that one counter.
    const auto checkShared = [&](const QStringList &row) {
        EXPECT_TRUE(orderNumber.match(row.at(OrderNumber)).hasMatch())
            << row.at(OrderNumber).toStdString();
        // Unmatched rows leave the partner number empty, so it is checked only when present.
        if (!row.at(PartnerNumber).isEmpty()) {
            EXPECT_TRUE(orderNumber.match(row.at(PartnerNumber)).hasMatch());
        }
        EXPECT_TRUE(row.at(Address).endsWith(text("室"))) << row.at(Address).toStdString();
        EXPECT_GE(row.at(ReceiverName).size(), 2);
        EXPECT_TRUE(mobile.match(row.at(Mobile)).hasMatch()) << row.at(Mobile).toStdString();
        if (!row.at(Phone).isEmpty()) {
            ++landlines;
            EXPECT_TRUE(landline.match(row.at(Phone)).hasMatch()) << row.at(Phone).toStdString();
        }
    };

    QSet<QString> waybills;
    int virtualGoods = 0;
    for (const QStringList &purchase : bought) {
        checkShared(purchase);
        // Virtual goods rows have no company or waybill and are always linked to a sold order;
        // every other row ships by courier with a listed company and a waybill of at least 12
        // characters that no other row shares.
        if (purchase.at(ShippingMethod) == text("虚拟物品")) {
            ++virtualGoods;
            EXPECT_TRUE(purchase.at(Company).isEmpty());
            EXPECT_TRUE(purchase.at(Waybill).isEmpty());
            EXPECT_FALSE(purchase.at(PartnerNumber).isEmpty()) << "virtual goods serve an order";
            continue;
        }
        EXPECT_EQ(purchase.at(ShippingMethod), text("快递"));
        EXPECT_TRUE(companies.contains(purchase.at(Company))) << purchase.at(Company).toStdString();
        EXPECT_GE(purchase.at(Waybill).size(), 12);
        EXPECT_FALSE(waybills.contains(purchase.at(Waybill))) << "waybill repeats";
        waybills.insert(purchase.at(Waybill));
    }
    EXPECT_GE(virtualGoods, 1);
    // At most 3 in 100, that is 60 of 2000, and equal to the figure summary() reports.
    EXPECT_LE(virtualGoods, count * 3 / 100);
    EXPECT_EQ(virtualGoods, generator.summary().virtualGoods);

    for (const QStringList &order : sold) {
        checkShared(order);
        // Sold rows leave shipping, company and waybill empty but always carry an ident code and a
        // colour from the set, possibly empty.
        EXPECT_TRUE(order.at(ShippingMethod).isEmpty());
        EXPECT_TRUE(order.at(Company).isEmpty());
        EXPECT_TRUE(order.at(Waybill).isEmpty());
        EXPECT_FALSE(order.at(IdentCode).isEmpty());
        EXPECT_TRUE(colors.contains(order.at(TagColor))) << order.at(TagColor).toStdString();
    }
    // Landlines appear now and then, mobiles always.
    EXPECT_GT(landlines, 0);
    // Fewer than 500 landlines over up to 4000 rows.
    EXPECT_LT(landlines, count / 4);
}

TEST(DataSetGeneratorTest, WritingFailsWhenTheFolderCannotBeMade)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    // An ordinary file sits where a folder is needed, so creating the output folder below it must
    // fail, and the error must name that file.
    const QString blocker = temporary.filePath(QStringLiteral("plain-file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    DataSetGenerator generator(10, 1);
    QString error;
    EXPECT_FALSE(generator.writeFiles(blocker + QStringLiteral("/out"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("plain-file"))) << error.toStdString();
}

TEST(DataSetGeneratorTest, ParsesTheGenerateCommandLine)
{
    const struct
    {
        const char *arguments;
        int orderCount;
        quint64 seed;
        const char *folder;
    } accepted[] = {
        {"--orders 200 --seed 9 --out /tmp/x", 200, 9, "/tmp/x"},
        {"--out=dir --orders=5", 5, 1, "dir"},
        {"--orders 1000000 --seed 18446744073709551615 --out d", 1000000, 18446744073709551615ULL,
         "d"},
    };
    // Both --name value and --name=value are accepted, the seed is 1 when --seed is absent, and
    // the largest order count, 1000000, and the largest quint64 seed both parse.
    for (const auto &example : accepted) {
        SCOPED_TRACE(example.arguments);
        QString error;
        const auto options = DataSetGenerator::parseArguments(
            text(example.arguments).split(QLatin1Char(' ')), &error);
        ASSERT_TRUE(options.has_value()) << error.toStdString();
        EXPECT_EQ(options->orderCount, example.orderCount);
        EXPECT_EQ(options->seed, example.seed);
        EXPECT_EQ(options->outputFolder, text(example.folder));
    }

    // Missing --orders or --out, counts outside 1 to 1000000 or not numeric, a flag without its
    // value, a negative seed, an empty --out=, a stray word and an unknown flag are all refused,
    // each with an error message.
    const char *const rejected[] = {
        "",
        "--out d",
        "--orders 5",
        "--orders 0 --out d",
        "--orders 1000001 --out d",
        "--orders many --out d",
        "--orders --out d",
        "--orders 5 --out d --seed -1",
        "--orders 5 --out d --seed",
        "--orders 5 --out=",
        "--orders 5 --out d extra",
        "--order 5 --out d",
    };
    for (const char *arguments : rejected) {
        SCOPED_TRACE(arguments);
        QString error;
        // SkipEmptyParts turns the empty line into no words at all; the accepted lines have no
        // double spaces, so a plain split serves them.
        const QStringList words = text(arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_FALSE(DataSetGenerator::parseArguments(words, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
