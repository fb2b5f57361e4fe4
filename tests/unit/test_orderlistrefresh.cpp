/*
 * Tests OrderListRefresh::RefreshData, which reads one shop's orders from the bought table
 * TB_Order_Source or the sold table TB_Order_Object according to a ListFilter, and loads them into
 * an OrderListModel. RefreshTest takes db, state, progress, prompt, log and operation() from
 * TestContext. Its bought and sold helpers fill in the shop as owner, status 2 and a mid-May deal
 * time, so each test writes only the columns it varies. The tests cover the cells of each side,
 * the progress panel and refusal while busy, owner, day and status filters, pre-checking and flag
 * images, the four associations that join a bought row to a sold one, keyword search, cancelling,
 * store errors, and rows read ahead by ListPrefetch.
 */
#include "orders/listprefetch.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "store/storeopener.h"
#include "storerows.h"
#include "testcontext.h"

#include <QVariantMap>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString Shop = QStringLiteral("shop");
const QString Paid = QStringLiteral("买家已付款");
const QString Virtual = QStringLiteral("虚拟物品");

class RefreshTest : public ::testing::Test, protected TestContext
{
protected:
    // Inserts one order row; columns not named keep the table's defaults.
    void insert(const QString &table, const QVariantMap &values) { insertRow(db, table, values); }

    // A bought row of the shop, paid, in the middle of the filter's range.
    void bought(QVariantMap values)
    {
        // The bought list's owner is the nick column. Status 2 is shown as the paid text, as the
        // sold-row test confirms.
        const QVariantMap defaults = {
            {QStringLiteral("nick"), Shop},
            {QStringLiteral("trade_status"), 2},
            {QStringLiteral("dealtime"), QStringLiteral("2024-05-10 12:00:00")}};
        // Only keys the caller left out are filled in, so a value the caller gives always wins,
        // even a null QVariant.
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            if (!values.contains(it.key()))
                values.insert(it.key(), it.value());
        }
        insert(QStringLiteral("TB_Order_Source"), values);
    }

    // A sold row of the shop, paid, in the middle of the filter's range.
    void sold(QVariantMap values)
    {
        // The sold list's owner is seller_nick rather than nick; OwnerOrderAndDayRange relies on
        // that difference.
        const QVariantMap defaults = {
            {QStringLiteral("seller_nick"), Shop},
            {QStringLiteral("trade_status"), 2},
            {QStringLiteral("dealtime"), QStringLiteral("2024-05-10 12:00:00")}};
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            if (!values.contains(it.key()))
                values.insert(it.key(), it.value());
        }
        insert(QStringLiteral("TB_Order_Object"), values);
    }

    // The filter covers the whole of May 2024 and statuses 1 to 5. Association 0 joins nothing and
    // shows the sold row's own supplier cells; joinOnly drops sold rows that no bought row
    // matched.
    static ListFilter filter(OrderSide side, int association = 0, bool joinOnly = false)
    {
        ListFilter f;
        f.side = side;
        f.shop = Shop;
        f.from = QDate(2024, 5, 1);
        f.to = QDate(2024, 5, 31);
        f.statuses = {1, 2, 3, 4, 5};
        f.association = association;
        f.joinOnly = joinOnly;
        return f;
    }

    OperationOutcome refresh(const ListFilter &f, OrderListModel &model)
    {
        // A new refresher is built from the context's operation() for each call, so nothing
        // carries over from one refresh to the next.
        OrderListRefresh refresher(operation());
        return refresher.RefreshData(f, model);
    }

    // One sub-item of every row, in list order.
    static QStringList column(const OrderListModel &model, int subItem)
    {
        QStringList cells;
        for (int r = 0; r < model.size(); ++r)
            cells.append(model.row(r).subItem(subItem).toString());
        return cells;
    }

    // Returns every cell text of a row, including those past the listed sub-items such as uniqid,
    // so a test can compare a whole row at once.
    static QStringList cells(const OrderRow &row)
    {
        QStringList all;
        for (int c = 0; c < row.cellCount(); ++c)
            all.append(row.cellText(c));
        return all;
    }
};

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result.append(QString::fromUtf8(text));
    return result;
}

TEST_F(RefreshTest, BoughtRowCells)
{
    // The values show the formatting: real_price 12.5 becomes "12.50", the text post_fee "3"
    // becomes "3.00", and status 1 is shown as the shipped text.
    bought({{QStringLiteral("doctype"), 3},
            {QStringLiteral("trade_status"), 1},
            {QStringLiteral("dealtime"), QStringLiteral("2024-05-10 08:09:10")},
            {QStringLiteral("bizOrderId"), QStringLiteral("B100")},
            {QStringLiteral("bizOrderId_fk"), QStringLiteral("S100")},
            {QStringLiteral("real_price"), 12.5},
            {QStringLiteral("post_fee"), QStringLiteral("3")},
            {QStringLiteral("consign_time"), QStringLiteral("2024-05-11 09:00:00")},
            {QStringLiteral("logistics_type"), QStringLiteral("快递")},
            {QStringLiteral("logistics_company"), QStringLiteral("顺丰")},
            {QStringLiteral("logistics_id"), QStringLiteral("SF100")},
            {QStringLiteral("addr"), QStringLiteral("北京市 朝阳区")},
            {QStringLiteral("receiver_name"), QStringLiteral("张三")},
            {QStringLiteral("receiver_mobile"), QStringLiteral("13800000000")},
            {QStringLiteral("receiver_phone"), QStringLiteral("010-1234")},
            {QStringLiteral("seller_nick"), QStringLiteral("supplier")}});
    OrderListModel model(OrderSide::Source);
    const OperationOutcome result = refresh(filter(OrderSide::Source), model);
    ASSERT_TRUE(result.ran());
    EXPECT_FALSE(result.failed());
    EXPECT_FALSE(result.status == OperationOutcome::Status::Cancelled);
    ASSERT_EQ(result.count, 1);
    ASSERT_EQ(model.size(), 1);
    // uniqid is assigned by the store, so it is read back rather than written. It follows the shop
    // as the last cell.
    const QString uniqid =
        db.scalar(QStringLiteral("select uniqid from TB_Order_Source")).toString();
    EXPECT_EQ(cells(model.row(0)),
              list({"3", "卖家已发货", "2024-05-10 08:09:10", "B100", "S100", "12.50", "3.00",
                    "2024-05-11 09:00:00", "快递", "顺丰", "SF100", "北京市 朝阳区", "张三",
                    "13800000000", "010-1234", "supplier", "shop"}) +
                  QStringList{uniqid});
    // Status 1 is not paid, so the row is not pre-checked, and no association was requested for
    // the bought list.
    EXPECT_FALSE(model.isChecked(0));
    EXPECT_FALSE(model.associationInUse());
}

TEST_F(RefreshTest, SoldRowCellsWithAndWithoutAssociation)
{
    // post_fee 0.456 shows as "0.46", and tag_color " 黄色 " shows trimmed and gives image 42. The
    // sold row's own waybill is empty, so without a join the row shows none.
    const QVariantMap soldRow = {
        {QStringLiteral("doctype"), 1},
        {QStringLiteral("nick"), QStringLiteral("customer")},
        {QStringLiteral("dealtime"), QStringLiteral("2024-05-10 08:09:10")},
        {QStringLiteral("bizOrderId"), QStringLiteral("S200")},
        {QStringLiteral("bizOrderId_fk"), QStringLiteral("own-fk")},
        {QStringLiteral("real_price"), 99},
        {QStringLiteral("post_fee"), 0.456},
        {QStringLiteral("logistics_type"), QStringLiteral("own-type")},
        {QStringLiteral("logistics_company"), QStringLiteral("own-co")},
        {QStringLiteral("logistics_id"), QString()},
        {QStringLiteral("addr"), QStringLiteral("上海")},
        {QStringLiteral("receiver_name"), QStringLiteral("李四")},
        {QStringLiteral("receiver_mobile"), QStringLiteral("139")},
        {QStringLiteral("receiver_phone"), QStringLiteral("021")},
        {QStringLiteral("identcode"), QStringLiteral("ID-7")},
        {QStringLiteral("tag_color"), QStringLiteral(" 黄色 ")},
        {QStringLiteral("tag_memo"), QStringLiteral("备注")}};
    sold(soldRow);
    // Joined by address; its partner number tells it from the sold row's own.
    bought({{QStringLiteral("bizOrderId"), QStringLiteral("B200")},
            {QStringLiteral("bizOrderId_fk"), QStringLiteral("fk-of-bought")},
            {QStringLiteral("addr"), QStringLiteral("上海")},
            {QStringLiteral("logistics_type"), QStringLiteral("快递")},
            {QStringLiteral("logistics_company"), QStringLiteral("顺丰")},
            {QStringLiteral("logistics_id"), QStringLiteral("SF200")}});
    const QString uniqid =
        db.scalar(QStringLiteral("select uniqid from TB_Order_Object")).toString();

    struct Case
    {
        int association;
        QStringList supplier; // cells 4, 8, 9, 10
        bool checked;
    };
    // With association 0, cells 4, 8, 9 and 10 show the sold row's own partner number, method,
    // company and empty waybill. With association 1 they come from the bought row at the same
    // address, whose waybill SF200 makes the paid row checked.
    const QList<Case> cases = {
        {0, list({"own-fk", "own-type", "own-co", ""}), false},
        {1, list({"fk-of-bought", "快递", "顺丰", "SF200"}), true},
    };
    for (const Case &c : cases) {
        OrderListModel model(OrderSide::Object);
        ASSERT_EQ(refresh(filter(OrderSide::Object, c.association), model).count, 1);
        QStringList expected =
            list({"1", "买家已付款", "2024-05-10 08:09:10", "S200", "", "99.00", "0.46", "", "", "",
                  "", "上海", "李四", "139", "021", "shop", "customer"});
        expected[4] = c.supplier[0];
        expected[8] = c.supplier[1];
        expected[9] = c.supplier[2];
        expected[10] = c.supplier[3];
        // Sold rows carry four cells after the shop and buyer: uniqid, identcode, the trimmed
        // colour and the memo.
        expected << uniqid << QStringLiteral("ID-7") << QStringLiteral("黄色")
                 << QStringLiteral("备注");
        EXPECT_EQ(cells(model.row(0)), expected) << "association " << c.association;
        EXPECT_EQ(model.isChecked(0), c.checked) << "association " << c.association;
        EXPECT_EQ(model.row(0).imageIndex, 42);
        // associationInUse follows the filter: on for association 1, off for 0.
        EXPECT_EQ(model.associationInUse(), c.association != 0);
    }
}

// The panel is shown with the reading caption and hidden at the end; a
// running operation (panel visible) blocks the refresh.
TEST_F(RefreshTest, ProgressPanelAndBusyRefusal)
{
    sold({{QStringLiteral("bizOrderId"), QStringLiteral("S1")}});
    OrderListModel model(OrderSide::Object);
    // The flag is cleared first so the later check shows the refresh leaves it false.
    state.CancelRequested = false;
    ASSERT_TRUE(refresh(filter(OrderSide::Object), model).ran());
    // The panel is set up, shown and hidden around the read, once each and in that order.
    EXPECT_EQ(progress.calls, (QStringList{QStringLiteral("panel 1"), QStringLiteral("show"),
                                           QStringLiteral("hide")}));
    ASSERT_FALSE(progress.captions.isEmpty());
    EXPECT_EQ(progress.captions.first(), QStringLiteral("正在读取数据中，请稍候..."));
    EXPECT_FALSE(progress.visible);
    EXPECT_FALSE(state.CancelRequested);
    // totalCaption is static; given a checked count, it appends a second part after two blanks.
    EXPECT_EQ(OrderListRefresh::totalCaption(3), QStringLiteral("当前显示: 共 3 项"));
    EXPECT_EQ(OrderListRefresh::totalCaption(3, 1),
              QStringLiteral("当前显示: 共 3 项  已勾选 1 项"));

    // S2 is added so a refresh that did run would list two rows; the size staying at 1 shows the
    // model was untouched.
    sold({{QStringLiteral("bizOrderId"), QStringLiteral("S2")}});
    // A visible panel stands for an operation in progress. The refresh refuses before touching the
    // panel, the model or the cancel flag, which stays set.
    progress.visible = true;
    progress.calls.clear();
    state.CancelRequested = true;
    const OperationOutcome busy = refresh(filter(OrderSide::Object), model);
    EXPECT_FALSE(busy.ran());
    EXPECT_EQ(model.size(), 1);
    EXPECT_TRUE(progress.calls.isEmpty());
    EXPECT_TRUE(state.CancelRequested);
}

// Only the shop's rows (by each table's owner column), newest first, within
// whole days.
TEST_F(RefreshTest, OwnerOrderAndDayRange)
{
    // The filter takes May 1 to May 31 as whole days: the first and last second of the range are
    // in, while one second before and the first second after are out.
    const std::pair<const char *, const char *> times[] = {
        {"in-first", "2024-05-01 00:00:00"}, {"in-last", "2024-05-31 23:59:59"},
        {"in-mid", "2024-05-15 10:00:00"},   {"before", "2024-04-30 23:59:59"},
        {"after", "2024-06-01 00:00:00"},
    };
    for (const auto &[order, time] : times) {
        bought({{QStringLiteral("bizOrderId"), QString::fromUtf8(order)},
                {QStringLiteral("dealtime"), QString::fromUtf8(time)}});
        sold({{QStringLiteral("bizOrderId"), QString::fromUtf8(order)},
              {QStringLiteral("dealtime"), QString::fromUtf8(time)}});
    }
    // Rows of other owners, some naming the shop in the other owner column.
    bought({{QStringLiteral("bizOrderId"), QStringLiteral("other")},
            {QStringLiteral("nick"), QStringLiteral("other")},
            {QStringLiteral("seller_nick"), Shop}});
    sold({{QStringLiteral("bizOrderId"), QStringLiteral("other")},
          {QStringLiteral("seller_nick"), QStringLiteral("other")},
          {QStringLiteral("nick"), Shop}});

    // The expected order in-last, in-mid, in-first shows newest first. Neither "other" row
    // appears, so each side selects by its own owner column and ignores the other.
    for (OrderSide side : {OrderSide::Source, OrderSide::Object}) {
        OrderListModel model(side);
        refresh(filter(side), model);
        EXPECT_EQ(column(model, SubItem::OwnOrder), list({"in-last", "in-mid", "in-first"}))
            << int(side);
    }
}

TEST_F(RefreshTest, StatusFilter)
{
    // Status -1 is outside every status set in the filter, yet it is listed in every case, even
    // with none chosen; each chosen status adds its own rows.
    for (int status : {-1, 1, 2, 3, 4, 5}) {
        const QString order = QStringLiteral("s%1").arg(status);
        bought({{QStringLiteral("bizOrderId"), order}, {QStringLiteral("trade_status"), status}});
        sold({{QStringLiteral("bizOrderId"), order}, {QStringLiteral("trade_status"), status}});
    }
    const std::pair<QList<int>, QStringList> cases[] = {
        {{}, list({"s-1"})},
        {{2}, list({"s-1", "s2"})},
        {{5, 1}, list({"s-1", "s1", "s5"})},
        {{1, 2, 3, 4, 5}, list({"s-1", "s1", "s2", "s3", "s4", "s5"})},
    };
    for (OrderSide side : {OrderSide::Source, OrderSide::Object}) {
        for (const auto &[statuses, orders] : cases) {
            ListFilter f = filter(side);
            f.statuses = statuses;
            OrderListModel model(side);
            refresh(f, model);
            QStringList shown = column(model, SubItem::OwnOrder);
            shown.sort();
            EXPECT_EQ(shown, orders)
                << int(side) << ' ' << orders.join(QLatin1Char(' ')).toStdString();
        }
    }
    OrderListModel model(OrderSide::Source);
    ListFilter f = filter(OrderSide::Source);
    f.statuses = {};
    refresh(f, model);
    ASSERT_EQ(model.size(), 1);
    // A row of status -1 shows the unknown-status text.
    EXPECT_EQ(model.row(0).subItem(SubItem::Status), QStringLiteral("未知"));
}

// Paid rows with a waybill or virtual goods are checked; sold rows carry the
// memo flag's image.
TEST_F(RefreshTest, PreCheckAndFlagImage)
{
    struct Case
    {
        const char *order;
        int status;
        const char *method;
        const char *waybill;
        const char *colour;
        bool checked;
        int image;
    };
    // Pre-checking needs status 2 plus either a waybill or the virtual-goods method. Shipped,
    // closed and finished rows stay unchecked whatever they carry, and a null method or waybill
    // counts as neither. The memo colour picks the image: 红色 gives 41, up through 粉红色 at 45, while
    // 紫色 and an empty colour give 0.
    const Case cases[] = {
        {"paid-waybill", 2, "快递", "SF1", "红色", true, 41},
        {"paid-virtual", 2, "虚拟物品", "", "黄色", true, 42},
        {"paid-nothing", 2, "快递", "", "绿色", false, 43},
        {"paid-null", 2, nullptr, nullptr, "蓝色", false, 44},
        {"shipped", 1, "快递", "SF2", "粉红色", false, 45},
        {"closed-virtual", 4, "虚拟物品", "", "紫色", false, 0},
        {"finished", 5, "快递", "SF3", "", false, 0},
    };
    auto nullable = [](const char *text) {
        return text ? QVariant(QString::fromUtf8(text)) : QVariant();
    };
    for (const Case &c : cases) {
        const QVariantMap row = {{QStringLiteral("bizOrderId"), QString::fromUtf8(c.order)},
                                 {QStringLiteral("trade_status"), c.status},
                                 {QStringLiteral("logistics_type"), nullable(c.method)},
                                 {QStringLiteral("logistics_id"), nullable(c.waybill)}};
        bought(row);
        QVariantMap soldValues = row;
        // The colour goes only into the sold copy of the row.
        soldValues.insert(QStringLiteral("tag_color"), QString::fromUtf8(c.colour));
        sold(soldValues);
    }
    for (OrderSide side : {OrderSide::Source, OrderSide::Object}) {
        OrderListModel model(side);
        refresh(filter(side), model);
        // All seven rows are listed because every status is in the filter. Rows are matched back
        // by order number since they share one deal time, so the test does not rely on their
        // order.
        ASSERT_EQ(model.size(), int(std::size(cases)));
        for (int r = 0; r < model.size(); ++r) {
            const QString order = model.row(r).subItem(SubItem::OwnOrder).toString();
            const auto c =
                std::find_if(std::begin(cases), std::end(cases), [&order](const Case &x) {
                    return order == QString::fromUtf8(x.order);
                });
            ASSERT_NE(c, std::end(cases));
            EXPECT_EQ(model.isChecked(r), c->checked) << c->order << " side " << int(side);
            // Only sold rows are checked for a flag image.
            if (side == OrderSide::Object) {
                EXPECT_EQ(model.row(r).imageIndex, c->image) << c->order;
            }
        }
    }
}

// The owner names the list selects by compare with the chosen account's shop
// name as the store compares names: letter case and trailing blanks aside, on
// either side. A blank in front still makes another name.
TEST_F(RefreshTest, OwnerIgnoresCaseAndTrailingBlanks)
{
    const struct
    {
        const char *stored; // the row's owner column
        const char *shop;   // the chosen account's shop name
        bool listed;
    } cases[] = {
        {"shop", "SHOP", true},    {"SHOP", "shop", true},   {"Shop  ", "shop", true},
        {"shop", "sHoP   ", true}, {"shop1", "shop", false}, {" shop", "shop", false},
        {"sh op", "shop", false},
    };
    for (const auto &c : cases) {
        // Both tables are emptied for each case, so every case sees exactly one row per side.
        db.exec(QStringLiteral("delete from TB_Order_Source"));
        db.exec(QStringLiteral("delete from TB_Order_Object"));
        bought({{QStringLiteral("nick"), QString::fromUtf8(c.stored)}});
        sold({{QStringLiteral("seller_nick"), QString::fromUtf8(c.stored)}});
        for (OrderSide side : {OrderSide::Source, OrderSide::Object}) {
            ListFilter f = filter(side);
            f.shop = QString::fromUtf8(c.shop);
            OrderListModel model(side);
            refresh(f, model);
            EXPECT_EQ(model.size(), c.listed ? 1 : 0)
                << "stored \"" << c.stored << "\", shop \"" << c.shop << "\", side " << int(side);
        }
    }
}

// Each association compares its keys with letter case and trailing blanks
// aside; a receiver name of blanks only counts as empty and matches nothing.
TEST_F(RefreshTest, AssociationKeysIgnoreCaseAndTrailingBlanks)
{
    struct Case
    {
        const char *what;
        int mode;
        QVariantMap soldKeys;
        QVariantMap boughtKeys;
        bool matches;
    };
    const QString addr = QStringLiteral("addr");
    const QString order = QStringLiteral("bizOrderId");
    const QString forOrder = QStringLiteral("bizOrderId_fk");
    const QString name = QStringLiteral("receiver_name");
    const QString mobile = QStringLiteral("receiver_mobile");
    const QString phone = QStringLiteral("receiver_phone");
    const auto t = [](const char *text) { return QString::fromUtf8(text); };
    // The modes as used here: 1 joins on address, 2 on the sold order number against the bought
    // partner number, 3 on receiver name and mobile, and 4 on name, mobile and phone. The cases
    // vary only letter case and blanks around the keys.
    const QList<Case> cases = {
        {"address, case",
         1,
         {{addr, t("Room 5A 上海")}, {name, t("王五")}},
         {{addr, t("room 5a 上海")}},
         true},
        {"address, trailing blanks",
         1,
         {{addr, t("上海  ")}, {name, t("王五")}},
         {{addr, t("上海")}},
         true},
        {"address, leading blank",
         1,
         {{addr, t(" 上海")}, {name, t("王五")}},
         {{addr, t("上海")}},
         false},
        {"address, blank receiver",
         1,
         {{addr, t("上海")}, {name, t("   ")}},
         {{addr, t("上海")}},
         false},
        {"order number, case and blanks",
         2,
         {{order, t("tb100")}},
         {{forOrder, t("TB100  ")}},
         true},
        {"order number, another", 2, {{order, t("TB100")}}, {{forOrder, t("TB1000")}}, false},
        {"receiver, case and blanks",
         3,
         {{name, t("Alice ")}, {mobile, t("139")}},
         {{name, t("ALICE")}, {mobile, t("139  ")}},
         true},
        {"receiver, another mobile",
         3,
         {{name, t("alice")}, {mobile, t("139")}},
         {{name, t("alice")}, {mobile, t("138")}},
         false},
        {"receiver, blank names",
         3,
         {{name, t("  ")}, {mobile, t("139")}},
         {{name, t(" ")}, {mobile, t("139")}},
         false},
        {"receiver and phone, case and blanks",
         4,
         {{name, t("alice")}, {mobile, t("139")}, {phone, t("010-ext")}},
         {{name, t("Alice  ")}, {mobile, t("139")}, {phone, t("010-EXT ")}},
         true},
        {"receiver and phone, another phone",
         4,
         {{name, t("alice")}, {mobile, t("139")}, {phone, t("010")}},
         {{name, t("alice")}, {mobile, t("139")}, {phone, t("020")}},
         false},
    };
    for (const Case &c : cases) {
        db.exec(QStringLiteral("delete from TB_Order_Source"));
        db.exec(QStringLiteral("delete from TB_Order_Object"));
        sold(c.soldKeys);
        QVariantMap boughtValues = c.boughtKeys;
        // The bought row gets waybill SF1, so a match shows SF1 and, since the sold row is paid by
        // default, is pre-checked.
        boughtValues.insert(QStringLiteral("logistics_id"), QStringLiteral("SF1"));
        bought(boughtValues);

        OrderListModel model(OrderSide::Object);
        // joinOnly is on, so an unmatched sold row is dropped and the row count alone tells
        // whether the keys matched.
        refresh(filter(OrderSide::Object, c.mode, true), model);
        ASSERT_EQ(model.size(), c.matches ? 1 : 0) << c.what;
        if (c.matches) {
            EXPECT_EQ(model.row(0).subItem(SubItem::Waybill), QStringLiteral("SF1")) << c.what;
            EXPECT_TRUE(model.isChecked(0)) << c.what;
        }
    }
}

// Receiver-based associations never match a sold order without a receiver
// name; the order-number association does.
TEST_F(RefreshTest, EmptyReceiverMatchesOnlyByOrderNumber)
{
    // Both rows share address, mobile and phone but have a null receiver name. The bought row also
    // names S1 as its partner, so only mode 2 has a key that can match.
    const QVariantMap common = {{QStringLiteral("addr"), QStringLiteral("同一地址")},
                                {QStringLiteral("receiver_name"), QString()},
                                {QStringLiteral("receiver_mobile"), QStringLiteral("139")},
                                {QStringLiteral("receiver_phone"), QStringLiteral("021")}};
    QVariantMap soldValues = common;
    soldValues.insert(QStringLiteral("bizOrderId"), QStringLiteral("S1"));
    sold(soldValues);
    QVariantMap boughtValues = common;
    boughtValues.insert(QStringLiteral("bizOrderId"), QStringLiteral("B1"));
    boughtValues.insert(QStringLiteral("bizOrderId_fk"), QStringLiteral("S1"));
    boughtValues.insert(QStringLiteral("logistics_id"), QStringLiteral("SF1"));
    bought(boughtValues);

    for (int mode = 1; mode <= 4; ++mode) {
        OrderListModel joined(OrderSide::Object);
        refresh(filter(OrderSide::Object, mode, true), joined);
        // With joinOnly, only mode 2 lists the row. Without it, the row is listed in every mode
        // but has the supplier waybill and the check mark only under mode 2.
        EXPECT_EQ(joined.size(), mode == 2 ? 1 : 0) << "mode " << mode;

        OrderListModel all(OrderSide::Object);
        refresh(filter(OrderSide::Object, mode, false), all);
        ASSERT_EQ(all.size(), 1) << "mode " << mode;
        EXPECT_EQ(all.row(0).subItem(SubItem::Waybill),
                  mode == 2 ? QStringLiteral("SF1") : QString())
            << "mode " << mode;
        EXPECT_EQ(all.isChecked(0), mode == 2) << "mode " << mode;
    }
}

// Each association matches on exactly its own columns.
TEST_F(RefreshTest, AssociationConditions)
{
    sold({{QStringLiteral("bizOrderId"), QStringLiteral("S1")},
          {QStringLiteral("addr"), QStringLiteral("地址A")},
          {QStringLiteral("receiver_name"), QStringLiteral("王五")},
          {QStringLiteral("receiver_mobile"), QStringLiteral("139")},
          {QStringLiteral("receiver_phone"), QStringLiteral("021")}});
    // Each bought row matches some modes; the waybill says which row joined.
    struct Supplier
    {
        const char *waybill;
        const char *forOrder;
        const char *addr;
        const char *name;
        const char *mobile;
        const char *phone;
    };
    // Each supplier is built to meet chosen modes. by-addr shares only the address, by-order only
    // the partner number, and by-mobile the name and mobile; by-phone shares name, mobile and
    // phone, so it meets both mode 3 and mode 4.
    const Supplier suppliers[] = {
        {"by-addr", "x", "地址A", "别人", "000", "000"},
        {"by-order", "S1", "地址B", "别人", "000", "000"},
        {"by-mobile", "x", "地址B", "王五", "139", "000"},
        {"by-phone", "x", "地址B", "王五", "139", "021"},
    };
    for (const Supplier &s : suppliers)
        bought({{QStringLiteral("bizOrderId"), QStringLiteral("B")},
                {QStringLiteral("logistics_id"), QString::fromUtf8(s.waybill)},
                {QStringLiteral("bizOrderId_fk"), QString::fromUtf8(s.forOrder)},
                {QStringLiteral("addr"), QString::fromUtf8(s.addr)},
                {QStringLiteral("receiver_name"), QString::fromUtf8(s.name)},
                {QStringLiteral("receiver_mobile"), QString::fromUtf8(s.mobile)},
                {QStringLiteral("receiver_phone"), QString::fromUtf8(s.phone)}});
    // Mode 3 lists two rows because by-phone also matches on name and mobile; the waybill column
    // shows which suppliers joined.
    const std::pair<int, QStringList> cases[] = {
        {1, list({"by-addr"})},
        {2, list({"by-order"})},
        {3, list({"by-mobile", "by-phone"})},
        {4, list({"by-phone"})},
    };
    for (const auto &[mode, waybills] : cases) {
        OrderListModel model(OrderSide::Object);
        refresh(filter(OrderSide::Object, mode, true), model);
        QStringList shown = column(model, SubItem::Waybill);
        shown.sort();
        EXPECT_EQ(shown, waybills) << "mode " << mode;
    }
}

// Two suppliers at one address show the sold order once per supplier; an
// unmatched sold order shows only without "join only", with empty supplier
// cells and unchecked.
TEST_F(RefreshTest, AddressAssociationDuplicatesAndUnmatchedRows)
{
    // S1 is dated later than S2's default, so it comes first. Two bought rows share its address.
    sold({{QStringLiteral("bizOrderId"), QStringLiteral("S1")},
          {QStringLiteral("dealtime"), QStringLiteral("2024-05-20 00:00:00")},
          {QStringLiteral("addr"), QStringLiteral("地址A")},
          {QStringLiteral("receiver_name"), QStringLiteral("王五")}});
    sold({{QStringLiteral("bizOrderId"), QStringLiteral("S2")},
          {QStringLiteral("addr"), QStringLiteral("地址Z")},
          {QStringLiteral("receiver_name"), QStringLiteral("赵六")},
          {QStringLiteral("bizOrderId_fk"), QStringLiteral("own")},
          {QStringLiteral("logistics_id"), QStringLiteral("own-waybill")}});
    for (const char *waybill : {"SF1", "SF2"})
        bought({{QStringLiteral("bizOrderId"), QString::fromUtf8(waybill)},
                {QStringLiteral("addr"), QStringLiteral("地址A")},
                {QStringLiteral("logistics_id"), QString::fromUtf8(waybill)}});

    // With joinOnly, S1 appears once per matching supplier and each copy is checked; S2 has no
    // match and is dropped.
    OrderListModel joined(OrderSide::Object);
    refresh(filter(OrderSide::Object, 1, true), joined);
    QStringList waybills = column(joined, SubItem::Waybill);
    waybills.sort();
    EXPECT_EQ(waybills, list({"SF1", "SF2"}));
    EXPECT_EQ(column(joined, SubItem::OwnOrder), list({"S1", "S1"}));
    EXPECT_EQ(joined.GetItemCount(), 2);

    OrderListModel all(OrderSide::Object);
    // Without joinOnly, S2 is added as the last row because it is older. Its supplier cells stay
    // empty even though it has its own partner number and waybill, because under association 1
    // they come only from a joined row.
    refresh(filter(OrderSide::Object, 1, false), all);
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.row(2).subItem(SubItem::OwnOrder), QStringLiteral("S2"));
    for (int k : {SubItem::OtherOrder, SubItem::Method, SubItem::Company, SubItem::Waybill})
        EXPECT_TRUE(all.row(2).subItem(k).isEmpty()) << k;
    EXPECT_FALSE(all.isChecked(2));
}

// The join takes any bought row, whatever its account and status, and
// virtual goods without a waybill check a paid sold order.
TEST_F(RefreshTest, JoinIgnoresBoughtAccountAndStatus)
{
    // The bought row has another account, status 5 and a 2020 deal time, all outside the filter,
    // and it still joins by partner number; the filter's statuses apply to the sold row.
    sold({{QStringLiteral("bizOrderId"), QStringLiteral("S1")}});
    bought({{QStringLiteral("bizOrderId"), QStringLiteral("B1")},
            {QStringLiteral("bizOrderId_fk"), QStringLiteral("S1")},
            {QStringLiteral("nick"), QStringLiteral("another-buyer")},
            {QStringLiteral("trade_status"), 5},
            {QStringLiteral("dealtime"), QStringLiteral("2020-01-01 00:00:00")},
            {QStringLiteral("logistics_type"), Virtual}});
    OrderListModel model(OrderSide::Object);
    ListFilter f = filter(OrderSide::Object, 2, true);
    f.statuses = {2};
    // The virtual-goods method alone, with no waybill, is enough to pre-check the paid sold row.
    refresh(f, model);
    ASSERT_EQ(model.size(), 1);
    EXPECT_EQ(model.row(0).subItem(SubItem::Method), Virtual);
    EXPECT_TRUE(model.row(0).subItem(SubItem::Waybill).isEmpty());
    EXPECT_TRUE(model.isChecked(0));
}

// The keyword is searched in order number, waybill and address; a quote in it
// is data, "%" matches anything.
TEST_F(RefreshTest, KeywordSearch)
{
    const char *const fields[] = {"bizOrderId", "logistics_id", "addr"};
    for (const char *field : fields) {
        // Each row holds the keyword text in one searched field. The "none" rows hold it only in
        // receiver_name, which is not searched.
        const QVariantMap values = {
            {QStringLiteral("bizOrderId"), QString::fromUtf8(field)},
            {QString::fromUtf8(field), QStringLiteral("x O'Neil y ") + QString::fromUtf8(field)}};
        bought(values);
        sold(values);
    }
    bought({{QStringLiteral("bizOrderId"), QStringLiteral("none")},
            {QStringLiteral("receiver_name"), QStringLiteral("O'Neil")}});
    sold({{QStringLiteral("bizOrderId"), QStringLiteral("none")},
          {QStringLiteral("receiver_name"), QStringLiteral("O'Neil")}});

    // O'Neil, padded O'Neil and a lone quote each find the three rows; "%" and the empty keyword
    // find all four; "addr" finds one and "nobody" finds none. The quote causes no error.
    const std::pair<const char *, int> cases[] = {
        {"O'Neil", 3}, {" O'Neil ", 3}, {"'", 3}, {"%", 4}, {"addr", 1}, {"nobody", 0}, {"", 4},
    };
    for (OrderSide side : {OrderSide::Source, OrderSide::Object}) {
        for (const auto &[keyword, rows] : cases) {
            ListFilter f = filter(side);
            f.keyword = QString::fromUtf8(keyword);
            OrderListModel model(side);
            const OperationOutcome result = refresh(f, model);
            EXPECT_FALSE(result.failed()) << keyword;
            EXPECT_EQ(model.size(), rows) << keyword << " side " << int(side);
        }
    }
    // No error prompt was shown for any keyword, so none of the searches broke the statement.
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// On the sold list the keyword searches the sold row's own waybill, not the
// supplier's that the list shows.
TEST_F(RefreshTest, SoldKeywordSearchesOwnWaybill)
{
    sold({{QStringLiteral("bizOrderId"), QStringLiteral("S1")},
          {QStringLiteral("logistics_id"), QStringLiteral("OWN-1")}});
    bought({{QStringLiteral("bizOrderId"), QStringLiteral("B1")},
            {QStringLiteral("bizOrderId_fk"), QStringLiteral("S1")},
            {QStringLiteral("logistics_id"), QStringLiteral("SUP-1")}});
    // The sold row's own waybill OWN-1 finds it; the supplier's SUP-1, which the list shows under
    // association 2, finds nothing.
    const std::pair<const char *, int> cases[] = {{"OWN-1", 1}, {"SUP-1", 0}};
    for (const auto &[keyword, rows] : cases) {
        ListFilter f = filter(OrderSide::Object, 2, false);
        f.keyword = QString::fromUtf8(keyword);
        OrderListModel model(OrderSide::Object);
        refresh(f, model);
        EXPECT_EQ(model.size(), rows) << keyword;
    }
}

// Cancel stops the read; the rows read so far stay and the flag is cleared.
TEST_F(RefreshTest, CancelKeepsRowsReadSoFar)
{
    // Enough rows that the read is still running when cancel is requested.
    constexpr int inserted = 200000;
    db.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < %1)\r\n"
                           "insert into TB_Order_Object (seller_nick, trade_status, dealtime, "
                           "bizOrderId, addr, logistics_id)\r\n"
                           "select 'shop', 2, '2024-05-10 12:00:00', 'S' || i, "
                           "'一个很长的收货地址' || i, 'SF' || i from n")
                .arg(inserted));
    // Cancel is requested as soon as the panel is shown, so the refresh sees it partway through
    // the read.
    progress.onShow = [this] { state.CancelRequested = true; };
    OrderListModel model(OrderSide::Object);
    const OperationOutcome result = refresh(filter(OrderSide::Object), model);
    EXPECT_TRUE(result.ran());
    EXPECT_FALSE(result.failed());
    // A cancel is not a failure: ran() is true, failed() is false, the status is Cancelled, and
    // count equals the rows kept.
    EXPECT_TRUE(result.status == OperationOutcome::Status::Cancelled);
    EXPECT_GT(model.size(), 0);
    EXPECT_LT(model.size(), inserted);
    EXPECT_EQ(result.count, model.size());
    EXPECT_FALSE(state.CancelRequested);
    EXPECT_FALSE(progress.visible);
}

// A store error is shown, logged with its statement, and ends the refresh.
TEST_F(RefreshTest, StoreErrorIsShownAndLogged)
{
    // With the sold table dropped, the refresh statement fails at the store.
    db.exec(QStringLiteral("drop table TB_Order_Object"));
    log.setVisible(true);
    OrderListModel model(OrderSide::Object);
    const ListFilter f = filter(OrderSide::Object, 3, true);
    const OperationOutcome result = refresh(f, model);
    EXPECT_TRUE(result.ran());
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.count, 0);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(prompt.shown[0].icon, Prompt::Icon::Error);
    EXPECT_FALSE(prompt.shown[0].question);
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("TB_Order_Object")))
        << prompt.shown[0].text.toStdString();
    // The log line is "ERR:" followed by the exact statement RefreshQuery::build makes for this
    // filter.
    EXPECT_TRUE(log.lines().contains(QStringLiteral("ERR:") + RefreshQuery::build(f)));
    EXPECT_FALSE(progress.visible);
    // The panel is hidden after the error, and hiding is its last call.
    EXPECT_EQ(progress.calls.last(), QStringLiteral("hide"));
}

// Rows read ahead (on a connection of their own) are shown only when the
// refresh would run the same statement and nothing was written since: the
// list then reads as a refresh of its own would, with every cell and check
// mark; otherwise the refresh reads the store itself.
TEST_F(RefreshTest, RowsReadAheadAreShownOnlyWhileTheyStandForTheStore)
{
    // The sold row has values that need formatting (a 0.125 price and a padded colour), so the
    // read-ahead and the direct read must format alike for the rows to compare equal.
    sold({{QStringLiteral("bizOrderId"), QStringLiteral("S1")},
          {QStringLiteral("logistics_id"), QStringLiteral("W1")},
          {QStringLiteral("logistics_type"), QStringLiteral("快递")},
          {QStringLiteral("real_price"), 0.125},
          {QStringLiteral("tag_color"), QStringLiteral(" 1 ")}});
    bought({{QStringLiteral("bizOrderId"), QStringLiteral("B1")},
            {QStringLiteral("bizOrderId_fk"), QStringLiteral("S1")}});
    // Each row is taken as its cell texts plus its check mark and image index, so two models
    // compare on everything the list shows.
    const auto rowsOf = [](const OrderListModel &model) {
        QList<QStringList> rows;
        for (int r = 0; r < model.size(); ++r)
            rows.append(cells(model.row(r)) << QString::number(model.isChecked(r))
                                            << QString::number(model.row(r).imageIndex));
        return rows;
    };

    // servedAhead marks the cases whose read-ahead matches the store: the same statement, with no
    // write since.
    const struct
    {
        const char *name;
        ListFilter readAhead;
        ListFilter shown;
        bool writeMeanwhile;
        bool servedAhead;
    } cases[] = {
        {"same list", filter(OrderSide::Object, 2), filter(OrderSide::Object, 2), false, true},
        {"bought list", filter(OrderSide::Source), filter(OrderSide::Source), false, true},
        {"another association", filter(OrderSide::Object, 0), filter(OrderSide::Object, 2), false,
         false},
        {"a write meanwhile", filter(OrderSide::Object, 2), filter(OrderSide::Object, 2), true,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OrderListModel expected(c.shown.side);
        // A plain refresh of the shown filter gives the rows the list must end up with.
        ASSERT_FALSE(refresh(c.shown, expected).failed());

        ListPrefetch prefetch(db, defaultStorePassword(), c.readAhead);
        if (c.writeMeanwhile)
            sold({{QStringLiteral("bizOrderId"), QStringLiteral("S2")}});
        // The write after the read-ahead is what makes storeUnchanged false.
        EXPECT_EQ(prefetch.storeUnchanged(), !c.writeMeanwhile);
        // serves looks at the statement only, so it stays true after a write; storeUnchanged is
        // what keeps those rows from being handed over.
        EXPECT_EQ(prefetch.serves(c.shown), c.servedAhead || c.writeMeanwhile);

        OrderListModel model(c.shown.side);
        OrderListRefresh refresher(operation());
        // The read-ahead is passed only while the store is unchanged; otherwise nullptr makes the
        // refresh read the store itself.
        ASSERT_FALSE(
            refresher.RefreshData(c.shown, model, prefetch.storeUnchanged() ? &prefetch : nullptr)
                .failed());
        if (c.writeMeanwhile) {
            // Here the refresh read the store itself, so it also lists the newly written S2. S2 is
            // then deleted so later cases start from the same data.
            EXPECT_EQ(model.size(), expected.size() + 1);
            db.exec(QStringLiteral("delete from TB_Order_Object where bizOrderId = 'S2'"));
        } else {
            EXPECT_EQ(rowsOf(model), rowsOf(expected));
        }
    }
}

// A read ahead that fails (here: a wrong key) hands nothing over; the
// refresh reads the store itself.
TEST_F(RefreshTest, FailedReadAheadLeavesTheReadToTheRefresh)
{
    sold({{QStringLiteral("bizOrderId"), QStringLiteral("S1")}});
    // A wrong store key makes the read-ahead fail, so takeRows returns false.
    ListPrefetch prefetch(db, QStringLiteral("not the key"), filter(OrderSide::Object));
    QVector<OrderRow> rows;
    EXPECT_FALSE(prefetch.takeRows(&rows));

    // A second failed read-ahead is handed to RefreshData, which then reads the store itself,
    // lists S1 and shows no prompt.
    ListPrefetch failed(db, QStringLiteral("not the key"), filter(OrderSide::Object));
    OrderListModel model(OrderSide::Object);
    OrderListRefresh refresher(operation());
    const OperationOutcome result =
        refresher.RefreshData(filter(OrderSide::Object), model, &failed);
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(model.size(), 1);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

} // namespace
