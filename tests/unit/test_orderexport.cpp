/*
 * Tests for exporting order lists to CSV and for downloading import templates. Each test fills the
 * store through the context's db, builds an OrderListModel for one side, fills it with
 * OrderListRefresh, and calls OrderExport. The recording prompt supplies the save-file name and
 * collects every dialog title and message. Written files are read back as bytes and compared with
 * GBK text that has CR LF after each line. The template and round-trip tests feed files back
 * through OrderImport, so export and import must agree on captions and quoting.
 */
#include "orders/orderexport.h"
#include "orders/orderimport.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "testcontext.h"
#include "text/csvfile.h"
#include "text/gbk.h"

#include <QFileInfo>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Used as the account name and the shop name of both sides, and as the list filter's shop, so
// imported rows and the refreshed list match.
const QString Shop = QStringLiteral("shop");

// Turns UTF-8 literals into a QStringList, so Chinese captions can be written as plain char
// literals.
QStringList texts(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

// The bytes a file of these lines holds: GBK, CR LF after every line.
QByteArray fileBytes(const QStringList &lines)
{
    // The CR LF is appended after the join, so a single header line becomes "header\r\n" and the
    // last line is terminated too.
    return Gbk::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

class ExportTest : public ::testing::Test, protected TestContext
{
protected:
    void SetUp() override
    {
        // Name and shop are both set for each side, so rows an import stores and the shop that
        // refresh filters on are the same value.
        state.TLOGIN.SourceName = state.TLOGIN.SourceShop = Shop;
        state.TLOGIN.ObjectName = state.TLOGIN.ObjectShop = Shop;
    }

    // The list of a side as the window shows it: every status, every day
    // from 2000 to today.
    void refresh(OrderListModel &model)
    {
        // An ASSERT inside this void helper returns only from refresh; the calling test goes on
        // with whatever the model holds.
        ListFilter filter;
        filter.side = model.side();
        filter.shop = Shop;
        filter.from = QDate(2000, 1, 1);
        filter.to = clock.today();
        filter.statuses = {1, 2, 3, 4, 5};
        OrderListRefresh refresher(operation());
        ASSERT_FALSE(refresher.RefreshData(filter, model).failed());
    }

    QString uniqidOf(const QString &table)
    {
        // max(uniqid) is the newest row's id; with a single inserted row it is that row's hidden
        // uniqid, which the export writes under the empty caption.
        return db.scalar(QStringLiteral("select max(uniqid) from ") + table).toString();
    }
};

// The sold list writes every column after the check box column, the hidden
// uniqid column under an empty caption, texts as the list shows them.
TEST_F(ExportTest, SoldListAsItShows)
{
    // The flag is stored as ' 红色 ' and the expected line has 红色, so exported text is trimmed; 20.5
    // and 5 come out as 20.50 and 5.00, and sold-side status 2 shows as 买家已付款.
    db.exec(QStringLiteral(
        "insert into TB_Order_Object(doctype, seller_nick, nick, trade_status, dealtime,"
        " bizOrderId, bizOrderId_fk, real_price, post_fee, logistics_type, logistics_company,"
        " logistics_id, addr, receiver_name, receiver_mobile, receiver_phone, identcode,"
        " tag_color, tag_memo) values (2, 'shop', 'customer', 2, '2024-05-10 08:00:00', 'S1',"
        " 'fk', 20.5, 5, '快递', '顺丰', 'SF1', '杭州', '张三', '139', '021', 'ID', ' 红色 ',"
        " '先发')"));
    OrderListModel model(OrderSide::Object);
    refresh(model);
    const QString file = folder.file(QStringLiteral("sold.csv"));
    prompt.setNextFileName(file);
    // The proposed name is prefix + "csv" + the given date as yyyyMMdd, so 2024-05-10 with "已卖_"
    // gives 已卖_csv20240510; the date argument decides it, not the clock.
    EXPECT_TRUE(OrderExport::ExportCSV(model, QStringLiteral("已卖_"), prompt, QDate(2024, 5, 10)));

    EXPECT_EQ(prompt.proposedNames, QStringList{QStringLiteral("已卖_csv20240510")});
    EXPECT_EQ(prompt.dialogTitles, QStringList{QStringLiteral("导出数据")});
    EXPECT_EQ(folder.read(QStringLiteral("sold.csv")),
              fileBytes({QStringLiteral("交易状态,成交日期,订单号(卖),订单号(买),金额-含运费,运费,"
                                        "发货时间,发货方式,物流公司,运单号码,收货地址,收货人,手机,"
                                        "电话,卖家昵称,下单旺旺,,识别码,交易备注旗帜,交易备注"),
                         QStringLiteral("买家已付款,2024-05-10 08:00:00,S1,fk,20.50,5.00,,快递,"
                                        "顺丰,SF1,杭州,张三,139,021,shop,customer,") +
                             uniqidOf(QStringLiteral("TB_Order_Object")) +
                             QStringLiteral(",ID,红色,先发")}));
    // Exactly one message: the success box after the write.
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.lastText(), QStringLiteral("完成数据导出,请确认."));
    EXPECT_EQ(prompt.shown.last().icon, Prompt::Icon::Information);
}

// The bought list has no column for its uniqid, so the file has 16 fields;
// a value with a "," is quoted so that it stays one field.
TEST_F(ExportTest, BoughtListQuotesAValueWithAComma)
{
    // On the bought side status 1 shows as 卖家已发货, and nick fills the last column 下单旺旺, so the line
    // ends with five empty fields before shop.
    db.exec(QStringLiteral(
        "insert into TB_Order_Source(doctype, nick, trade_status, dealtime, bizOrderId,"
        " real_price, post_fee, addr) values (2, 'shop', 1, '2024-05-10 08:00:00', 'B1', 9.6, 0,"
        " '杭州,西湖')"));
    OrderListModel model(OrderSide::Source);
    refresh(model);
    // exportLines builds the lines without a dialog or file, header first, one line per listed
    // row.
    const QStringList lines = OrderExport::exportLines(model);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("交易状态,成交日期,订单号(买),订单号(卖),金额-含运费,运费,"
                                       "发货时间,发货方式,物流公司,运单号码,收货地址,收货人,手机,"
                                       "电话,卖家昵称,下单旺旺"));
    EXPECT_EQ(lines[1], QStringLiteral("卖家已发货,2024-05-10 08:00:00,B1,,9.60,0.00,,,,,"
                                       "\"杭州,西湖\",,,,,shop"));
}

TEST_F(ExportTest, EmptyListWritesTheHeaderAlone)
{
    // An empty prefix leaves the proposed name as "csv" plus the date.
    const std::tuple<OrderSide, const char *, const char *> cases[] = {
        {OrderSide::Source, "已买_", "已买_csv20261231"},
        {OrderSide::Object, "", "csv20261231"},
    };
    for (const auto &[side, prefix, proposed] : cases) {
        OrderListModel model(side);
        const QString file = folder.file(QStringLiteral("empty.csv"));
        prompt.setNextFileName(file);
        EXPECT_TRUE(
            OrderExport::ExportCSV(model, QString::fromUtf8(prefix), prompt, QDate(2026, 12, 31)));
        EXPECT_EQ(prompt.proposedNames.last(), QString::fromUtf8(proposed));
        // The expected header comes from the layout's own exportHeader, so the check follows the
        // model's captions rather than a copy of them.
        EXPECT_EQ(folder.read(QStringLiteral("empty.csv")),
                  fileBytes({model.layout().exportHeader().join(QLatin1Char(','))}));
    }
}

TEST_F(ExportTest, CancelledDialogWritesNothing)
{
    // No file name is queued, so the dialogs return none, which acts as a cancel: both calls
    // return false and show no message, though both dialog titles are recorded.
    OrderListModel model(OrderSide::Source);
    EXPECT_FALSE(OrderExport::ExportCSV(model, QStringLiteral("已买_"), prompt, clock.today()));
    EXPECT_FALSE(OrderExport::DownloadTemplate(OrderSide::Object, prompt));
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(prompt.dialogTitles, texts({"导出数据", "下载导入模版"}));
}

// A file that cannot be written shows the reason in an error box.
TEST_F(ExportTest, WriteFailureIsShown)
{
    OrderListModel model(OrderSide::Object);
    // A path under folders that do not exist, so opening it for writing fails.
    const QString file = folder.file(QStringLiteral("no/such/folder/x.csv"));
    prompt.setNextFileName(file);
    EXPECT_FALSE(OrderExport::ExportCSV(model, QString(), prompt, clock.today()));
    // The name is queued again for the second dialog.
    prompt.setNextFileName(file);
    EXPECT_FALSE(OrderExport::DownloadTemplate(OrderSide::Source, prompt));
    ASSERT_EQ(prompt.shown.size(), 2);
    for (const RecordingPrompt::Shown &shown : prompt.shown) {
        EXPECT_EQ(shown.icon, Prompt::Icon::Error);
        EXPECT_EQ(shown.caption, QStringLiteral("Parcelon"));
        EXPECT_TRUE(shown.text.contains(file)) << shown.text.toStdString();
    }
    // Neither failed call left a file behind.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ExportTest, TemplatesNameTheImportFields)
{
    // Template captions follow the import's field order, each side's own order number first; the
    // sold side adds three columns after the nine shared ones.
    const std::tuple<OrderSide, const char *, QStringList> cases[] = {
        {OrderSide::Source, "已买到宝贝_导入模版.csv",
         texts({"订单号(买)", "订单号(卖)", "发货方式", "物流公司", "运单号码", "收货地址",
                "收货人", "手机", "电话"})},
        {OrderSide::Object, "已卖出宝贝_导入模版.csv",
         texts({"订单号(卖)", "订单号(买)", "发货方式", "物流公司", "运单号码", "收货地址",
                "收货人", "手机", "电话", "识别码", "交易备注旗帜", "交易备注"})},
    };
    for (const auto &[side, name, captions] : cases) {
        EXPECT_EQ(OrderExport::templateCaptions(side), captions);
        const QString file = folder.file(QStringLiteral("template.csv"));
        prompt.setNextFileName(file);
        EXPECT_TRUE(OrderExport::DownloadTemplate(side, prompt));
        EXPECT_EQ(prompt.proposedNames.last(), QString::fromUtf8(name));
        EXPECT_EQ(prompt.dialogTitles.last(), QStringLiteral("下载导入模版"));
        EXPECT_EQ(folder.read(QStringLiteral("template.csv")),
                  fileBytes({captions.join(QLatin1Char(','))}));
        // This message uses a full-width comma, unlike the export's success message.
        EXPECT_EQ(prompt.lastText(), QStringLiteral("完成下载导入模版，请确认."));
        EXPECT_EQ(prompt.shown.last().icon, Prompt::Icon::Information);

        // A filled-in template imports as it is.
        QStringList lines;
        QString error;
        ASSERT_TRUE(CsvFile::readLines(file, &lines, &error));
        QStringList values;
        // One value per caption (v1 to v9 bought, v1 to v12 sold) makes a data line whose field
        // count the import accepts.
        for (int i = 1; i <= captions.size(); ++i)
            values.append(QStringLiteral("v%1").arg(i));
        lines.append(values.join(QLatin1Char(',')));
        ASSERT_TRUE(CsvFile::writeLines(file, lines, &error));
        prompt.setNextFileName(file);
        // ImportData takes its file from the name queued just above; false runs it in replace
        // mode.
        OrderImport import(operation());
        const OperationOutcome result = import.ImportData(side, false);
        EXPECT_EQ(result.status, OperationOutcome::Status::Done);
        EXPECT_EQ(result.count, 1);
    }
}

// Importing a file, listing it and exporting the list gives back every
// imported cell under its template caption, also cells that hold commas,
// double quotes and line breaks (written quoted on both ways).
TEST_F(ExportTest, ImportedCellsComeBackInTheExport)
{
    // Rows are already ordered by their first cell, matching the sort applied to the exported rows
    // below, and include commas, doubled quotes, an apostrophe and CR LF or LF inside cells.
    const std::pair<OrderSide, QList<QStringList>> cases[] = {
        {OrderSide::Source,
         {texts(
              {"B1", "S1", "快递", "顺丰", "SF1", "杭州市西湖区", "张三", "13800000001", "0571-1"}),
          texts({"B2", "S2", "虚拟物品", "", "", "上海市", "李四", "13800000002", ""}),
          texts({"B3", "S3", "快递", "中通,快递", "ZT\"3\"", "杭州市,西湖区\r\n文三路", "王\"五\"",
                 "139", "\""})}},
        {OrderSide::Object,
         {texts({"S1", "B1", "快递", "顺丰", "SF1", "杭州市西湖区", "张三", "13800000001", "0571-1",
                 "ID1", "红色", "先发"}),
          texts({"S2", "", "", "", "", "上海市", "O'Neil", "13800000002", "", "", "", ""}),
          texts({"S3", "B3", "", "", "", "北京市,朝阳区", "赵六", "137", "", "ID,3", "红色",
                 "第一行\r\n第二行,\"加急\"\n第三行"})}},
    };
    // Joins cells with commas and lets CsvFile::appendField write each cell, so cells with commas,
    // quotes or line breaks are written quoted.
    const auto csvLine = [](const QStringList &cells) {
        QString line;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                line += QLatin1Char(',');
            CsvFile::appendField(line, cells.at(i));
        }
        return line;
    };
    for (const auto &[side, rows] : cases) {
        const QStringList captions = OrderExport::templateCaptions(side);
        const QString file = folder.file(QStringLiteral("roundtrip.csv"));
        QStringList lines{captions.join(QLatin1Char(','))};
        for (const QStringList &cells : rows)
            lines.append(csvLine(cells));
        QString error;
        ASSERT_TRUE(CsvFile::writeLines(file, lines, &error));
        prompt.setNextFileName(file);
        OrderImport import(operation());
        // Every row must import, or the export below would not have them all.
        ASSERT_EQ(import.ImportData(side, false).count, rows.size());

        OrderListModel model(side);
        refresh(model);
        const QString exportFile = folder.file(QStringLiteral("export.csv"));
        // writeExportFile writes straight to the path, without a dialog or message box.
        ASSERT_TRUE(OrderExport::writeExportFile(model, exportFile, &error));
        QStringList records;
        // readRecords instead of readLines, because a quoted cell with a line break spans several
        // physical lines; header plus one record per row is expected.
        ASSERT_TRUE(CsvFile::readRecords(exportFile, &records, &error));
        ASSERT_EQ(records.size(), rows.size() + 1);
        const QStringList header = CsvFile::splitFields(records.first());
        QList<QStringList> projected;
        for (const QString &record : records.mid(1)) {
            const QStringList fields = CsvFile::splitFields(record);
            ASSERT_EQ(fields.size(), header.size());
            QStringList picked;
            for (const QString &caption : captions)
                picked.append(fields.value(header.indexOf(caption)));
            projected.append(picked);
        }
        // The list's row order is not relied on; sorting by the own order number, unique in each
        // case, lines rows up with the input.
        std::sort(projected.begin(), projected.end(),
                  [](const QStringList &a, const QStringList &b) { return a.first() < b.first(); });
        EXPECT_EQ(projected, rows);
    }
}

} // namespace
