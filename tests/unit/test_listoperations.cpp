/*
 * Tests ListOperations, the delete, copy, link and mobile clean-up actions on the order lists,
 * against a real store opened in a temporary folder. The fixture inserts rows into
 * TB_Order_Object, then builds OrderRow cells for them so that the OrderListModel shows them in
 * uniqid order; tests pass row indexes of that model as the selection. A RecordingPrompt records
 * each message and question shown and returns the answer set by setNextAnswer; without one, a
 * fresh prompt lets deletion go ahead. Results are checked by reading the tables back.
 */
#include "orders/listoperations.h"
#include "orders/orderlistmodel.h"
#include "recordingprompt.h"
#include "store/database.h"
#include "store/storeopener.h"
#include "testfolder.h"

#include <gtest/gtest.h>

namespace {

class ListOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed open stops the test before db is used.
        ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
    }

    // Stores sold rows S1..Sn of the shop and lists them in store order, the
    // first `checked` rows checked.
    void storeAndList(int count, int checked = 0)
    {
        // Row i gets order number Si and mobile 139 followed by i, under seller 'shop'.
        for (int i = 1; i <= count; ++i)
            db.exec(QStringLiteral("insert into TB_Order_Object (seller_nick, bizOrderId, "
                                   "receiver_mobile) values ('shop', ?, ?)"),
                    {QStringLiteral("S%1").arg(i), QStringLiteral("139%1").arg(i)});
        Statement rows = db.prepare(
            QStringLiteral("select uniqid, bizOrderId from TB_Order_Object order by uniqid"));
        QVector<OrderRow> listed;
        OrderRow::Builder builder;
        while (rows.next()) {
            // Each row needs one cell per column of the sold layout; cells sit one past their
            // SubItem value, so only the order number and uniqid cells are filled and the rest
            // stay empty.
            for (int c = 0; c < ListLayout::of(OrderSide::Object).cellCount(); ++c) {
                if (c == SubItem::OwnOrder + 1)
                    builder.add(rows.text(1));
                else if (c == SubItem::Uniqid + 1)
                    builder.add(rows.text(0));
                else
                    builder.add(QStringView());
            }
            OrderRow row = builder.take();
            // Marks the first `checked` rows; the delete cases check four of five rows to show
            // that checks do not change which rows go.
            row.checked = listed.size() < checked;
            listed.append(std::move(row));
        }
        model.appendRows(std::move(listed));
    }

    // uniqid order is insertion order, which the expected lists follow.
    QStringList storedOrders()
    {
        QStringList orders;
        Statement rows =
            db.prepare(QStringLiteral("select bizOrderId from TB_Order_Object order by uniqid"));
        while (rows.next())
            orders.append(rows.text(0));
        return orders;
    }

    bool deleteSelected(const QList<int> &selected)
    {
        // Rows are deleted by their uniqid cell, and the question names an order by its OwnOrder
        // cell after the given label.
        return ListOperations::Exec_DeleteItem(db, prompt, QStringLiteral("TB_Order_Object"),
                                               QStringLiteral("订单号"), SubItem::Uniqid,
                                               SubItem::OwnOrder, model, selected);
    }

    TestFolder folder;
    Database db;
    RecordingPrompt prompt;
    // Shows the sold side, matching the TB_Order_Object rows that storeAndList inserts.
    OrderListModel model{OrderSide::Object};
};

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

TEST_F(ListOperationsTest, DeleteWithoutSelectionOnlyWarns)
{
    storeAndList(2, 2);
    // An empty selection brings just a warning: no question, no deletion, even with rows checked.
    EXPECT_FALSE(deleteSelected({}));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("请选择要删除的项"));
    EXPECT_EQ(prompt.shown[0].icon, Prompt::Icon::Warning);
    EXPECT_FALSE(prompt.shown[0].question);
    EXPECT_EQ(storedOrders(), list({"S1", "S2"}));
}

// The question names the one order or counts the rows; "No" keeps
// everything and "Yes" deletes exactly the selected rows, whatever is checked.
TEST_F(ListOperationsTest, DeleteSelectedRowsAfterAsking)
{
    struct Case
    {
        QList<int> selected;
        bool yes;
        QString question;
        QStringList remaining;
    };
    // Selecting {1} names S2 in the question; {4, 0, 2} counts 3 rows and removes S5, S1 and S3,
    // leaving S2 and S4.
    const QList<Case> cases = {
        {{1}, false, QStringLiteral("是否要删除 订单号: S2"), list({"S1", "S2", "S3", "S4", "S5"})},
        {{1}, true, QStringLiteral("是否要删除 订单号: S2"), list({"S1", "S3", "S4", "S5"})},
        {{4, 0, 2},
         false,
         QStringLiteral("是否要删除选中的 3 个项?"),
         list({"S1", "S2", "S3", "S4", "S5"})},
        {{4, 0, 2}, true, QStringLiteral("是否要删除选中的 3 个项?"), list({"S2", "S4"})},
    };
    for (const Case &c : cases) {
        // Table, model and prompt are reset so each case starts from S1 to S5 with rows 0 to 3
        // checked and one recorded prompt.
        db.exec(QStringLiteral("delete from TB_Order_Object"));
        model.clear();
        prompt = RecordingPrompt();
        storeAndList(5, 4);
        prompt.setNextAnswer(c.yes);
        // The return value follows the answer: true only when rows were deleted.
        EXPECT_EQ(deleteSelected(c.selected), c.yes) << c.question.toStdString();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, c.question);
        EXPECT_TRUE(prompt.shown[0].question);
        EXPECT_EQ(storedOrders(), c.remaining) << c.question.toStdString() << ' ' << c.yes;
    }
}

// Delete all removes the rows of the account's shop (what its list shows)
// and those stored under the whole account name, letter case and trailing
// blanks aside; a name may hold a quote.
TEST_F(ListOperationsTest, DeleteAllOfAnAccount)
{
    // The quote in the name checks that deleteAll still matches such names.
    const QString account = QStringLiteral("O'Brien:店");
    const std::pair<OrderSide, QString> sides[] = {
        {OrderSide::Source, QStringLiteral("是否要删除[已买到宝贝]列表中的所有项?")},
        {OrderSide::Object, QStringLiteral("是否要删除[已卖出的宝贝]列表中的所有项?")},
    };
    for (const auto &[side, question] : sides) {
        const QString table = ListOperations::tableOf(side);
        const QString owner =
            side == OrderSide::Source ? QStringLiteral("nick") : QStringLiteral("seller_nick");
        const QString other =
            side == OrderSide::Source ? QStringLiteral("seller_nick") : QStringLiteral("nick");
        // Six rows per table: two under the exact account, one under the shop part before the
        // colon, one differing only in letter case, one in upper case with a trailing blank, and
        // O'Brien2, which must survive; the other column always holds the account.
        for (const QString &name :
             {account, account, QStringLiteral("O'Brien"), QStringLiteral("o'brien:店"),
              QStringLiteral("O'BRIEN "), QStringLiteral("O'Brien2")})
            db.exec(
                QStringLiteral("insert into %1 (%2, %3) values (?, ?)").arg(table, owner, other),
                {name, account});
        const QString remaining = QStringLiteral("select count(*) from ") + table;

        prompt = RecordingPrompt();
        prompt.setNextAnswer(false);
        // Answering no keeps all six rows and shows only the question.
        EXPECT_FALSE(ListOperations::deleteAll(db, prompt, side, account));
        EXPECT_EQ(db.scalar(remaining).toInt(), 6);
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, question);

        prompt = RecordingPrompt();
        // Afterwards only O'Brien2 remains, so the shop name is not matched as a prefix; a
        // confirmation then follows as an information message.
        EXPECT_TRUE(ListOperations::deleteAll(db, prompt, side, account));
        EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(%1, '|') from"
                                           " (select %1 from %2 order by uniqid)")
                                .arg(owner, table))
                      .toString(),
                  QStringLiteral("O'Brien2"));
        ASSERT_EQ(prompt.shown.size(), 2);
        EXPECT_EQ(prompt.shown[0].text, question);
        EXPECT_EQ(prompt.shown[1].text, QStringLiteral("完成删除所有项,请确认."));
        EXPECT_EQ(prompt.shown[1].icon, Prompt::Icon::Information);
        EXPECT_FALSE(prompt.shown[1].question);
    }
}

TEST(ListOperations, CopyTextJoinsCellsFromTheFirstFilledOne)
{
    OrderListModel model(OrderSide::Source);
    QVector<OrderRow> rows;
    for (const char *waybill : {"", "", "SF1", "", "SF2", ""}) {
        OrderRow::Builder builder;
        for (int c = 0; c < ListLayout::of(OrderSide::Source).cellCount(); ++c)
            builder.add(c == SubItem::Waybill + 1 ? QString::fromUtf8(waybill)
                                                  : QStringLiteral("x"));
        rows.append(builder.take());
    }
    model.appendRows(std::move(rows));
    // Rows 0, 1, 3 and 5 have empty waybills. Empty cells before the first filled one are dropped,
    // later ones stay as empty lines, and lines join with CR LF in selection order: {2, 5} ends in
    // CR LF, and a selection with no filled cell gives an empty string.
    const std::pair<QList<int>, QString> cases[] = {
        {{0, 2, 4}, QStringLiteral("SF1\r\nSF2")},
        {{2, 3, 4}, QStringLiteral("SF1\r\n\r\nSF2")},
        {{4, 2}, QStringLiteral("SF2\r\nSF1")},
        {{2, 5}, QStringLiteral("SF1\r\n")},
        {{0, 1}, QString()},
        {{}, QString()},
    };
    for (const auto &[selected, text] : cases)
        EXPECT_EQ(ListOperations::copyText(model, selected, SubItem::Waybill), text)
            << text.toStdString();
}

TEST(ListOperations, OrderDetailUrl)
{
    // The result always uses http, the fixed detail path and bizOrderId; https and a trailing
    // slash are normalised away, a port is kept, and an empty order number gives an invalid URL.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"http://trade.taobao.com", "123",
         "http://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=123"},
        {"https://trade.taobao.com/", "123",
         "http://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=123"},
        {"http://127.0.0.1:8080", "9",
         "http://127.0.0.1:8080/trade/detail/trade_item_detail.htm?bizOrderId=9"},
    };
    for (const auto &[host, order, url] : cases) {
        const QUrl result =
            ListOperations::orderDetailUrl(QString::fromUtf8(host), QString::fromUtf8(order));
        EXPECT_TRUE(result.isValid()) << host;
        EXPECT_EQ(result.toString(), QString::fromUtf8(url)) << host;
    }
    EXPECT_FALSE(
        ListOperations::orderDetailUrl(QStringLiteral("http://trade.taobao.com"), QString())
            .isValid());
}

// Only a leading "86-" is removed, in both tables.
TEST_F(ListOperationsTest, RemoveMobilePrefix86)
{
    // Each row stores the expected mobile as bizOrderId, so afterwards both columns must be equal:
    // '86-' alone becomes empty, while '86' without a hyphen, '+86-' and '86-' inside the number
    // stay.
    const std::pair<const char *, const char *> cases[] = {
        {"86-13800000000", "13800000000"},
        {"8613800000000", "8613800000000"},
        {"+86-13800000000", "+86-13800000000"},
        {"13886-000000", "13886-000000"},
        {"86-", ""},
    };
    const QStringList tables = {QStringLiteral("TB_Order_Source"),
                                QStringLiteral("TB_Order_Object")};
    for (const QString &table : tables)
        for (const auto &[before, after] : cases)
            db.exec(QStringLiteral("insert into %1 (bizOrderId, receiver_mobile) values (?, ?)")
                        .arg(table),
                    {QString::fromUtf8(after), QString::fromUtf8(before)});
    ListOperations::removeMobilePrefix86(db);
    for (const QString &table : tables) {
        Statement rows =
            db.prepare(QStringLiteral("select bizOrderId, receiver_mobile from %1").arg(table));
        int count = 0;
        while (rows.next()) {
            EXPECT_EQ(rows.text(1), rows.text(0)) << table.toStdString();
            ++count;
        }
        // Rows are only updated, so each table still holds all five.
        EXPECT_EQ(count, int(std::size(cases)));
    }
}

} // namespace
