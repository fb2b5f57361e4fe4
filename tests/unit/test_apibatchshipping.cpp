// The API-mode batch: pruning, the seller account's authorization, the memo
// step, the three shipping methods, refusals, cancel, and the store update;
// and marking rows as virtual goods. TOP answers come from a script.

#include "config/appsettings.h"
#include "faketoptransport.h"
#include "orders/orderlistmodel.h"
#include "orders/orderlistrefresh.h"
#include "shipping/apishippingstep.h"
#include "shipping/batchshipping.h"
#include "shipping/virtualgoods.h"
#include "top/sellerauthorization.h"
#include "top/topclient.h"
#include "topshopcontext.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QVariantMap>

#include "coreapplicationsuite.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Tests the API-mode batch shipping against a scripted TOP transport. Each case stores sold orders
// in TB_Order_Object, loads them into the object-side list through OrderListRefresh, runs
// BatchShipping with an ApiShippingStep, and then inspects the posted requests, prompts, progress
// captions, check marks, row status texts and the stored trade_status. The database, transport,
// prompt, progress panel, log, settings and state come from TopShopContext and live as long as the
// fixture. Table-driven tests therefore call nextCase before each row so earlier orders, posts and
// messages do not leak into the next one. These constants are the status texts and the final
// message that the assertions compare against.
const QString Paid = QStringLiteral("买家已付款");
const QString Shipped = QStringLiteral("卖家已发货");
const QString Virtual = QStringLiteral("虚拟物品");
const QString Done = QStringLiteral("完成批量发货，请确认.");

// One sold order as stored; what is not given keeps a shippable default
// (paid, waybill "W-" + order number, a listed company).
struct Sold
{
    // A trade status of 2 is the paid state these tests ship from; the pruning cases treat 1 as
    // shipped and 3 as not yet paid. Passing std::nullopt gives the waybill "W-" plus the order
    // number, while an explicit QString() keeps the row without a waybill. For example, Sold("S1")
    // stores waybill "W-S1", but Sold("S1", 2, QString()) stores an empty one.
    Sold(const QString &orderNumber, int tradeStatus = 2,
         const std::optional<QString> &waybillNumber = std::nullopt,
         const QString &shippingMethod = QStringLiteral("快递"))
        : order(orderNumber), status(tradeStatus),
          waybill(waybillNumber.value_or(QStringLiteral("W-") + orderNumber)),
          method(shippingMethod)
    {}

    QString order;
    int status;
    QString waybill;
    QString method;
    // Matches the company inserted in SetUp, so a default order finds its company code ZTO.
    QString company = QStringLiteral("中通快递");
    // Stored as tag_color, and memo as tag_memo; together they decide whether the memo step sends
    // a request before shipping.
    QString colour;
    QString memo;
};

// The gateway's answer when it fails itself.
TopHttpReply internalServerError()
{
    // An HTTP 500 with a plain-text body rather than a TOP XML answer; the batch reports it as a
    // communication error and never skips it, even when errors are ignored.
    TopHttpReply reply;
    reply.httpStatus = 500;
    reply.body = "Internal Server Error";
    return reply;
}

// The fixture owns the list model and the batch under test, wires the batch to a TopClient through
// ApiShippingStep, and records how each batch ended.
class ApiShippingTest : public ::testing::Test, protected TopShopContext
{
protected:
    // The batch is driven by the shipping timer and waits on events, so a core application must
    // exist for the whole suite.
    static void SetUpTestSuite() { CoreApplicationSuite::start(); }
    static void TearDownTestSuite() { CoreApplicationSuite::end(); }

    void SetUp() override
    {
        // ButtonID is stored with blanks on both sides so the tests can check that the company
        // code sent to TOP is trimmed. This adds 中通快递 to whatever company list the store already
        // has.
        db.exec(QStringLiteral("insert into TB_Logistics(Company_ID, company_name, ButtonID)"
                               " values ('500', '中通快递', ' ZTO ')"));
        // The rows follow each other at once instead of a tick apart.
        shipping.timer()->setInterval(0);
    }

    // A table's next case starts afresh: no sold orders, posts or messages.
    void nextCase()
    {
        // Only the sold orders are removed; the logistics companies inserted in SetUp stay for the
        // next case.
        db.exec(QStringLiteral("delete from TB_Order_Object"));
        transport.posts.clear();
        prompt.shown.clear();
    }

    // Stores the orders, newest first in the list, and loads the sold list;
    // the refresh checks the rows that are ready to ship.
    void load(const QList<Sold> &orders)
    {
        // Each order gets a deal time one second earlier than the one before, and the list is
        // sorted newest first, so the list order equals the given order. For example, three orders
        // get :59, :58 and :57.
        for (int i = 0; i < orders.size(); ++i) {
            const Sold &o = orders.at(i);
            db.exec(QStringLiteral(
                        "insert into TB_Order_Object(doctype, seller_nick, trade_status,"
                        " bizOrderId, dealtime, logistics_type, logistics_company, logistics_id,"
                        " tag_color, tag_memo, addr) values (1, 'shop', ?, ?, ?, ?, ?, ?, ?, ?,"
                        " 'addr')"),
                    {o.status, o.order,
                     QStringLiteral("2024-05-10 12:00:%1").arg(59 - i, 2, 10, QLatin1Char('0')),
                     o.method, o.company, o.waybill, o.colour, o.memo});
        }
        // The filter spans all of May 2024 and statuses 1 to 5 for the shop 'shop', so every
        // inserted row, whatever its status, appears in the list.
        ListFilter filter;
        filter.side = OrderSide::Object;
        filter.shop = QStringLiteral("shop");
        filter.from = QDate(2024, 5, 1);
        filter.to = QDate(2024, 5, 31);
        filter.statuses = {1, 2, 3, 4, 5};
        OrderListRefresh(operation()).RefreshData(filter, model);
        // Captions recorded while loading are dropped, so tests see only the batch's own captions.
        progress.captions.clear();
        progress.sides.clear();
    }

    // Starts the batch and, when it started, waits for its end.
    OperationOutcome::Status run(const ShippingOptions &options = ShippingOptions())
    {
        // Options must be set before start, because start already decides whether to refuse, ask
        // or run.
        shipping.setOptions(options);
        const OperationOutcome::Status start = shipping.start().status;
        // A guard against a batch that never ends, not a time limit.
        EXPECT_TRUE(shipping.waitUntilFinished(60000));
        // Returns how the start went (Refused, Declined or Running); how the batch ended is in
        // outcome, set by the finished signal.
        return start;
    }

    // Finds the list row of an order number; with duplicate numbers it returns the first match,
    // and a missing order fails the test and yields -1.
    int row(const QString &order) const
    {
        for (int r = 0; r < model.size(); ++r) {
            if (model.row(r).subItem(SubItem::OwnOrder) == order)
                return r;
        }
        ADD_FAILURE() << "no row " << order.toStdString();
        return -1;
    }
    QString status(const QString &order) const
    {
        return model.row(row(order)).subItem(SubItem::Status).toString();
    }
    bool checked(const QString &order) const { return model.isChecked(row(order)); }
    // Orders by uniqid so that, with duplicate order numbers, the first stored row answers.
    int storedStatus(const QString &order)
    {
        return db
            .scalar(QStringLiteral("select trade_status from TB_Order_Object"
                                   " where bizOrderId=? order by uniqid"),
                    {order})
            .toInt();
    }
    // Drops the questions, such as the start confirmation, leaving only the messages the batch
    // shows afterwards.
    QList<RecordingPrompt::Shown> messages() const
    {
        QList<RecordingPrompt::Shown> result;
        for (const auto &shown : prompt.shown) {
            if (!shown.question)
                result.append(shown);
        }
        return result;
    }

    const TopSettings &top = settings.top;
    OrderListModel model{OrderSide::Object};
    // The batch works on the same model the tests check and uncheck, so changes made during a post
    // are seen by the next step.
    BatchShipping shipping{operation(), model,
                           std::make_unique<ApiShippingStep>(operation(), client)};
    // How the last batch ended, and its rows.
    OperationOutcome outcome;
    // Declared after outcome, so the lambda writes to an already constructed member. Using the
    // batch as context ties the connection's lifetime to the batch.
    QMetaObject::Connection keep =
        QObject::connect(&shipping, &BatchShipping::finished, &shipping,
                         [this](const OperationOutcome &o) { outcome = o; });
    // Tests read this after run for the last batch's shipped, skipped and already-shipped counts
    // and its per-row outcomes.
    const ShippingReport &result = shipping.report();
};

// --- Before the batch -----------------------------------------------------

TEST_F(ApiShippingTest, PruningKeepsOnlyPaidRowsWithAWaybillOrVirtualGoods)
{
    // Only a paid row (status 2) survives pruning, and only if it has a waybill or virtual goods
    // as its method. Shipped or unpaid rows go even with a waybill, and virtual goods already
    // shipped go as well.
    const struct
    {
        Sold order;
        bool kept;
    } cases[] = {
        {{QStringLiteral("WAYBILL"), 2}, true},
        {{QStringLiteral("NOWAYBILL"), 2, QString()}, false},
        {{QStringLiteral("VIRTUAL"), 2, QString(), Virtual}, true},
        {{QStringLiteral("SHIPPED"), 1}, false},
        {{QStringLiteral("UNPAID"), 3}, false},
        {{QStringLiteral("VIRTUALSHIPPED"), 1, QString(), Virtual}, false},
    };
    QList<Sold> orders;
    for (const auto &c : cases)
        orders.append(c.order);
    load(orders);
    // Checking every row first makes pruning the only thing that decides what stays checked.
    model.setAllChecked(true);
    BatchShipping::pruneCheckedRows(model);
    for (const auto &c : cases)
        EXPECT_EQ(checked(c.order.order), c.kept) << c.order.order.toStdString();
}

TEST_F(ApiShippingTest, NothingLeftAfterPruningWarnsWithoutAsking)
{
    // S1 is shipped and S2 has no waybill, so pruning leaves nothing to ship.
    load({{QStringLiteral("S1"), 1}, {QStringLiteral("S2"), 2, QString()}});
    model.setAllChecked(true);
    EXPECT_EQ(run(), OperationOutcome::Status::Refused);
    // Only the warning is shown; the start confirmation is never asked when no row is left.
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown.at(0).text, QStringLiteral("请勾选要批量发货的订单."));
    EXPECT_EQ(prompt.shown.at(0).icon, Prompt::Icon::Warning);
    EXPECT_EQ(model.GetItemCount(), 0);
    EXPECT_TRUE(transport.posts.isEmpty());
    EXPECT_FALSE(progress.visible);
}

TEST_F(ApiShippingTest, IncompleteAuthorizationWarnsAndSendsNothing)
{
    // Each case leaves one part of the account's authorization missing. A refresh token of blanks
    // counts as missing, because values are trimmed before the check.
    const struct
    {
        const char *name;
        QString session, refreshToken, appkey;
    } cases[] = {
        {"no session", QString(), QStringLiteral("r"), QStringLiteral("59463185")},
        {"blank refresh token", Session, QStringLiteral("  "), QStringLiteral("59463185")},
        {"no app key", Session, QStringLiteral("r"), QString()},
    };
    load({{QStringLiteral("S1")}});
    for (const auto &c : cases) {
        // The warning names the account as shop:seller; the refusal comes before any request, so
        // the row stays checked.
        setAccount(c.session, c.refreshToken, c.appkey);
        prompt.shown.clear();
        EXPECT_EQ(run(), OperationOutcome::Status::Refused) << c.name;
        ASSERT_EQ(prompt.shown.size(), 1) << c.name;
        EXPECT_EQ(prompt.shown.at(0).text,
                  QStringLiteral("shop:seller 的淘宝店铺授权未配置，请至[账号管理]配置."));
        EXPECT_EQ(prompt.shown.at(0).icon, Prompt::Icon::Warning);
    }
    // An account name that matches no seller account at all.
    setAccount(Session, QStringLiteral("r"), QStringLiteral("59463185"));
    // With complete credentials but an object name that matches no seller account, the warning
    // names that object name instead.
    state.TLOGIN.ObjectName = QStringLiteral("someone else");
    prompt.shown.clear();
    EXPECT_EQ(run(), OperationOutcome::Status::Refused);
    EXPECT_EQ(prompt.lastText(),
              QStringLiteral("someone else 的淘宝店铺授权未配置，请至[账号管理]配置."));
    EXPECT_TRUE(transport.posts.isEmpty());
    EXPECT_TRUE(checked(QStringLiteral("S1")));
}

// Without the application secret of the account's key every request would be
// refused as "Invalid signature": the batch says which setting is missing
// and sends nothing.
TEST_F(ApiShippingTest, MissingSecretIsNamedBeforeAnyRequest)
{
    load({{QStringLiteral("S1")}});
    // Each app key has its own secret setting: 59463185 is reported as secret_a and 73941602 as
    // secret_b.
    const struct
    {
        QString appkey;
        QString settingKey;
    } cases[] = {{QStringLiteral("59463185"), QStringLiteral("secret_a")},
                 {QStringLiteral("73941602"), QStringLiteral("secret_b")}};
    // Both secrets are cleared so each key's case hits a missing secret.
    settings.top.secretA.clear();
    settings.top.secretB.clear();
    for (const auto &c : cases) {
        setAccount(Session, QStringLiteral("r"), c.appkey);
        prompt.shown.clear();
        EXPECT_EQ(run(), OperationOutcome::Status::Refused);
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown.at(0).text,
                  QStringLiteral("淘宝应用的密钥未设置，请在 parcelon.ini 的 [top] 中填写 ") +
                      c.settingKey + QLatin1Char('.'));
        EXPECT_EQ(prompt.shown.at(0).icon, Prompt::Icon::Warning);
    }
    EXPECT_TRUE(transport.posts.isEmpty());
}

TEST_F(ApiShippingTest, AuthorizationIsTrimmedAndPicksTheSecretOfItsKey)
{
    // The app key is trimmed before the secret is chosen, so " 73941602 " picks SecretB. A key
    // that is neither known key, such as "12345", falls back to SecretA.
    const struct
    {
        QString appkey;
        QString secret;
    } cases[] = {
        {QStringLiteral(" 73941602 "), SecretB},
        {QStringLiteral("59463185"), SecretA},
        {QStringLiteral("12345"), SecretA},
    };
    for (const auto &c : cases) {
        setAccount(QStringLiteral(" ") + Session + QStringLiteral("\t"),
                   QStringLiteral(" refresh "), c.appkey);
        TopCredentials credentials;
        QString warning;
        // read writes the trimmed session, refresh token and app key back into the login state and
        // fills the credentials used for signing.
        ASSERT_TRUE(SellerAuthorization::read(db, top, state.TLOGIN, credentials, &warning));
        EXPECT_EQ(state.TLOGIN.AccountSession, Session);
        EXPECT_EQ(state.TLOGIN.AccountRefreshToken, QStringLiteral("refresh"));
        EXPECT_EQ(state.TLOGIN.AccountAppKey, c.appkey.trimmed());
        EXPECT_EQ(credentials.session, Session);
        EXPECT_EQ(credentials.appKey, c.appkey.trimmed());
        EXPECT_EQ(credentials.secret, c.secret) << c.appkey.toStdString();
        EXPECT_TRUE(warning.isEmpty());
    }
}

TEST_F(ApiShippingTest, DeclinedQuestionStartsNothing)
{
    load({{QStringLiteral("S1")}, {QStringLiteral("S2")}});
    // The next question is answered no, so the confirmation ends the batch as Declined before
    // anything is posted.
    prompt.setNextAnswer(false);
    EXPECT_EQ(run(), OperationOutcome::Status::Declined);
    EXPECT_EQ(prompt.lastText(), QStringLiteral("是否开始执行批量发货?  (订单数:2)"));
    EXPECT_TRUE(prompt.shown.constLast().question);
    EXPECT_TRUE(transport.posts.isEmpty());
    EXPECT_FALSE(progress.visible);
}

// --- The batch ----------------------------------------------------------------

TEST_F(ApiShippingTest, ShipsEveryCheckedRowInListOrderCountingInTheCaption)
{
    load({{QStringLiteral("S1")}, {QStringLiteral("S2")}, {QStringLiteral("S3")}});
    ASSERT_EQ(run(), OperationOutcome::Status::Running);

    // The first prompt is the start confirmation, which counts the checked rows.
    EXPECT_EQ(prompt.shown.at(0).text, QStringLiteral("是否开始执行批量发货?  (订单数:3)"));
    // The counter shows how many rows are done before the current one: 0/3 while S1 is sent and
    // 2/3 while S3 is sent. The final caption follows the last row.
    const QStringList expected = {
        QStringLiteral("正在发货中...0/3 (订单号:S1)\r\n快递，物流公司:中通快递，运单号：W-S1"),
        QStringLiteral("正在发货中...1/3 (订单号:S2)\r\n快递，物流公司:中通快递，运单号：W-S2"),
        QStringLiteral("正在发货中...2/3 (订单号:S3)\r\n快递，物流公司:中通快递，运单号：W-S3"),
        QStringLiteral("完成批量发货.")};
    EXPECT_EQ(progress.captions, expected);
    EXPECT_EQ(progress.sides, QList<int>{1});
    EXPECT_FALSE(progress.visible);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().at(0).text, Done);
    EXPECT_EQ(messages().at(0).icon, Prompt::Icon::Information);

    // One offline-send request per row, in list order, each with the row's order number as tid and
    // its waybill as out_sid.
    ASSERT_EQ(transport.posts.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto params = transport.params(i);
        const QString order = QStringLiteral("S%1").arg(i + 1);
        EXPECT_EQ(params.value(QStringLiteral("tid")), order);
        EXPECT_EQ(params.value(QStringLiteral("method")),
                  QStringLiteral("taobao.logistics.offline.send"));
        EXPECT_EQ(params.value(QStringLiteral("out_sid")), QStringLiteral("W-") + order);
        // The code is the company's ButtonID, trimmed.
        EXPECT_EQ(params.value(QStringLiteral("company_code")), QStringLiteral("ZTO"));
        EXPECT_EQ(params.value(QStringLiteral("session")), Session);
        EXPECT_EQ(params.value(QStringLiteral("app_key")), QStringLiteral("59463185"));
        // A shipped row gets the shipped status text, loses its check mark and is stored with
        // trade_status 1.
        EXPECT_EQ(status(order), Shipped);
        EXPECT_FALSE(checked(order));
        EXPECT_EQ(storedStatus(order), 1);
    }
    // Only the status is stored: the logistics columns stay as they were.
    EXPECT_EQ(db.scalar(QStringLiteral("select logistics_id from TB_Order_Object"
                                       " where bizOrderId='S2'"))
                  .toString(),
              QStringLiteral("W-S2"));
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("发货方式:快递,物流代码ZTO ,物流公司名中通快递")));

    // With no refusals, every row counts as shipped and none as skipped, and the batch ends
    // without failing.
    EXPECT_EQ(result.shipped, 3);
    EXPECT_EQ(result.skipped, 0);
    EXPECT_FALSE(outcome.failed());
    ASSERT_EQ(result.rows.size(), 3);
    EXPECT_EQ(result.rows.at(2).orderNumber, QStringLiteral("S3"));
    EXPECT_EQ(result.rows.at(2).outcome, ShippedRow::Outcome::Shipped);
}

TEST_F(ApiShippingTest, MemoStepRunsForAColourOrForATextWhileFlagsAreOn)
{
    // The memo step first tries memo.add. When that is refused, it tries memo.update with the same
    // values, and only after the memo step succeeds does the offline send follow.
    const QString add = QStringLiteral("taobao.trade.memo.add");
    const QString update = QStringLiteral("taobao.trade.memo.update");
    const QString send = QStringLiteral("taobao.logistics.offline.send");
    const QString refusal =
        FakeTopTransport::errorXml(QStringLiteral("Remote service error"),
                                   QStringLiteral("isv.memo-exists"), QStringLiteral("备注已存在"));
    // The flag follows the colour: 绿色 sends 3, 红色 1, 粉红色 5, and an unknown colour or no colour
    // sends 0. With noFlag on, a colour still triggers the memo step but a text alone does not. A
    // row with neither colour nor text goes straight to sending.
    const struct
    {
        const char *name;
        QString colour, memo;
        bool noFlag;
        QStringList replies; // answers before the default success
        QStringList methods;
        QString flag, memoValue; // of the first memo request
        bool shipped;
    } cases[] = {
        {"colour without text, no-flag on",
         QStringLiteral("绿色"),
         QString(),
         true,
         {},
         {add, send},
         QStringLiteral("3"),
         QString(),
         true},
        {"text only, no-flag on",
         QString(),
         QStringLiteral("先发"),
         true,
         {},
         {send},
         {},
         {},
         true},
        {"neither", QString(), QString(), false, {}, {send}, {}, {}, true},
        {"text only, flags on",
         QString(),
         QStringLiteral("发货"),
         false,
         {},
         {add, send},
         QStringLiteral("0"),
         QStringLiteral("发货"),
         true},
        {"unknown colour",
         QStringLiteral("紫色"),
         QStringLiteral("a b"),
         false,
         {},
         {add, send},
         QStringLiteral("0"),
         QStringLiteral("a b"),
         true},
        {"pink",
         QStringLiteral("粉红色"),
         QString(),
         false,
         {},
         {add, send},
         QStringLiteral("5"),
         QString(),
         true},
        {"add refused, update accepted",
         QStringLiteral("红色"),
         QStringLiteral("x"),
         false,
         {refusal},
         {add, update, send},
         QStringLiteral("1"),
         QStringLiteral("x"),
         true},
        {"add and update refused",
         QStringLiteral("红色"),
         QString(),
         false,
         {refusal, refusal},
         {add, update},
         QStringLiteral("1"),
         QString(),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        // Scripted answers are used first, in order; every later request gets the default success.
        for (const QString &reply : c.replies)
            transport.answer(reply);
        Sold order{QStringLiteral("S1")};
        order.colour = c.colour;
        order.memo = c.memo;
        load({order});

        ShippingOptions options;
        options.noFlag = c.noFlag;
        ASSERT_EQ(run(options), OperationOutcome::Status::Running);
        EXPECT_EQ(transport.methods(), c.methods);
        // Only the memo requests are checked here; the send request carries no flag or memo.
        for (int i = 0; i < transport.posts.size(); ++i) {
            const auto params = transport.params(i);
            EXPECT_EQ(params.value(QStringLiteral("tid")), QStringLiteral("S1"));
            if (params.value(QStringLiteral("method")) == send)
                continue;
            EXPECT_EQ(params.value(QStringLiteral("flag")), c.flag);
            // A memo without text is left out of the request, not sent empty.
            EXPECT_EQ(params.contains(QStringLiteral("memo")), !c.memoValue.isEmpty());
            EXPECT_EQ(params.value(QStringLiteral("memo")), c.memoValue);
            // 发货 goes out in the form as its UTF-8 bytes, escaped.
            if (c.memoValue == QStringLiteral("发货")) {
                EXPECT_TRUE(transport.posts.at(i).body.contains("memo=%E5%8F%91%E8%B4%A7"));
            }
        }
        // When both memo requests are refused, the send is never posted. The row stays paid,
        // stored as 2 and checked, and the refusal reason is shown.
        EXPECT_EQ(status(QStringLiteral("S1")), c.shipped ? Shipped : Paid);
        EXPECT_EQ(storedStatus(QStringLiteral("S1")), c.shipped ? 1 : 2);
        EXPECT_EQ(checked(QStringLiteral("S1")), !c.shipped);
        if (!c.shipped) {
            EXPECT_EQ(prompt.lastText(),
                      QStringLiteral("发货失败.\r\n错误原因: Remote service error,isv.memo-exists,"
                                     "备注已存在"));
        }
    }
}

TEST_F(ApiShippingTest, ShippingMethodFollowsVirtualGoodsAndResend)
{
    // Express rows use offline.send, or consign.resend when the resend option is on. Virtual goods
    // always use dummy.send, which takes only the tid.
    const struct
    {
        const char *name;
        QString method, company;
        bool resend;
        QString topMethod;
        QStringList ownKeys; // parameters besides the common ones
        QString companyCode;
    } cases[] = {
        {"offline",
         QStringLiteral("快递"),
         QStringLiteral("中通快递"),
         false,
         QStringLiteral("taobao.logistics.offline.send"),
         {QStringLiteral("company_code"), QStringLiteral("out_sid"), QStringLiteral("tid")},
         QStringLiteral("ZTO")},
        {"resend",
         QStringLiteral("快递"),
         QStringLiteral("中通快递"),
         true,
         QStringLiteral("taobao.logistics.consign.resend"),
         {QStringLiteral("company_code"), QStringLiteral("out_sid"), QStringLiteral("tid")},
         QStringLiteral("ZTO")},
        {"virtual goods ignore resend",
         Virtual,
         QString(),
         true,
         QStringLiteral("taobao.logistics.dummy.send"),
         {QStringLiteral("tid")},
         QString()},
        // The company is found with trailing blanks aside.
        {"company name with trailing blanks",
         QStringLiteral("快递"),
         QStringLiteral("中通快递  "),
         false,
         QStringLiteral("taobao.logistics.offline.send"),
         {QStringLiteral("company_code"), QStringLiteral("out_sid"), QStringLiteral("tid")},
         QStringLiteral("ZTO")},
        // A company of the list every new store starts with.
        {"company of the default list",
         QStringLiteral("快递"),
         QStringLiteral("顺丰速运"),
         false,
         QStringLiteral("taobao.logistics.offline.send"),
         {QStringLiteral("company_code"), QStringLiteral("out_sid"), QStringLiteral("tid")},
         QStringLiteral("SF")},
    };
    // Every request carries these system parameters; each method adds only its own keys.
    const QStringList common = {QStringLiteral("app_key"),   QStringLiteral("format"),
                                QStringLiteral("method"),    QStringLiteral("session"),
                                QStringLiteral("sign"),      QStringLiteral("sign_method"),
                                QStringLiteral("timestamp"), QStringLiteral("v")};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        Sold order{QStringLiteral("S1")};
        order.method = c.method;
        order.company = c.company;
        load({order});

        ShippingOptions options;
        options.resend = c.resend;
        ASSERT_EQ(run(options), OperationOutcome::Status::Running);
        ASSERT_EQ(transport.posts.size(), 1);
        const auto params = transport.params(0);
        EXPECT_EQ(params.value(QStringLiteral("method")), c.topMethod);
        // The expected keys are sorted so they can be compared with the request's keys in sorted
        // order.
        QStringList keys = common + c.ownKeys;
        keys.sort();
        EXPECT_EQ(params.keys(), keys);
        if (params.contains(QStringLiteral("company_code"))) {
            EXPECT_EQ(params.value(QStringLiteral("company_code")), c.companyCode);
        }
        // The sign line is the last one of the body.
        EXPECT_TRUE(transport.posts.at(0).body.contains("&sign="));
        // Nothing after "&sign=" contains another '&', which shows sign is the last parameter of
        // the body.
        EXPECT_FALSE(transport.posts.at(0)
                         .body.mid(transport.posts.at(0).body.indexOf("&sign=") + 1)
                         .contains('&'));
    }
}

// A row whose company is not listed is named before the batch and skipped;
// one the user checks while the batch runs gets no company code.
TEST_F(ApiShippingTest, UnknownCompanySendsNoCode)
{
    // S2 and S3 share a company that TB_Logistics does not list. S2 is checked at load, so the
    // check before the batch names it and skips it. S3 is unchecked at load and only checked
    // during the first post, so it escapes that check.
    Sold listed{QStringLiteral("S1")};
    Sold unknown{QStringLiteral("S2")};
    unknown.company = QStringLiteral("无名快递");
    Sold later{QStringLiteral("S3")};
    later.company = unknown.company;
    load({listed, unknown, later});
    model.setChecked(row(QStringLiteral("S3")), false);
    // Runs while request number 0 (S1) is being posted, before the batch picks its next row.
    transport.duringPost = [this](int index) {
        if (index == 0)
            model.setChecked(row(QStringLiteral("S3")), true);
    };

    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    ASSERT_EQ(transport.posts.size(), 2);
    EXPECT_EQ(transport.params(0).value(QStringLiteral("tid")), QStringLiteral("S1"));
    EXPECT_EQ(transport.params(1).value(QStringLiteral("tid")), QStringLiteral("S3"));
    // An empty company code is left out of the request.
    EXPECT_FALSE(transport.params(1).contains(QStringLiteral("company_code")));
    EXPECT_TRUE(prompt.shown.at(0).text.startsWith(QStringLiteral("物流公司不在快递公司列表中:")));
    // The skipped row is unchecked but neither sent nor stored as shipped.
    EXPECT_FALSE(checked(QStringLiteral("S2")));
    EXPECT_EQ(storedStatus(QStringLiteral("S2")), 2);
    EXPECT_EQ(result.skipped, 1);
}

TEST_F(ApiShippingTest, RefusedRowStopsTheBatchOrIsSkipped)
{
    // A refusal about the order itself; with errors ignored, this kind of refusal only skips the
    // row.
    const QString business = FakeTopTransport::errorXml(
        QStringLiteral("Remote service error"),
        QStringLiteral("isv.logistics-offline-service-error"), QStringLiteral("订单状态不对"));
    // A refusal that echoes the credentials must not show them.
    const QString echoing = FakeTopTransport::errorXml(
        QStringLiteral("Invalid session"), QStringLiteral("invalid-sessionkey"),
        QStringLiteral("bad ") + Session + QStringLiteral(" / ") + SecretA);
    // Each case answers S1 with success and S2 with the case's reply; S3, if reached, gets the
    // default success.
    const TopHttpReply http500 = internalServerError();

    const struct
    {
        const char *name;
        TopHttpReply reply;
        bool ignoreErrors;
        QString message; // empty: skipped without a message
        Prompt::Icon icon;
    } cases[] = {
        {"business refusal", FakeTopTransport::ok(business), false,
         QStringLiteral("发货失败.\r\n错误原因: Remote service error,"
                        "isv.logistics-offline-service-error,订单状态不对"),
         Prompt::Icon::Error},
        {"http error", http500, false,
         QStringLiteral("发货失败.\r\n错误原因: 与淘宝网络通讯错误，请稍后重试.,,"),
         Prompt::Icon::Error},
        {"credentials in the reason", FakeTopTransport::ok(echoing), false,
         QStringLiteral(
             "发货失败.\r\n错误原因: Invalid session,invalid-sessionkey,bad 6102**** / ****"),
         Prompt::Icon::Error},
        {"business refusal ignored", FakeTopTransport::ok(business), true, QString(),
         Prompt::Icon::Information},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        transport.answer(
            FakeTopTransport::successXml(QStringLiteral("taobao.logistics.offline.send")));
        transport.answer(c.reply);
        load({{QStringLiteral("S1")}, {QStringLiteral("S2")}, {QStringLiteral("S3")}});

        ShippingOptions options;
        options.ignoreErrors = c.ignoreErrors;
        ASSERT_EQ(run(options), OperationOutcome::Status::Running);

        EXPECT_EQ(status(QStringLiteral("S1")), Shipped);
        // The refused row keeps its status text and its stored status.
        EXPECT_EQ(status(QStringLiteral("S2")), Paid);
        EXPECT_EQ(storedStatus(QStringLiteral("S2")), 2);
        EXPECT_FALSE(progress.visible);
        // Without ignoring errors the batch stops at S2, so only S1 and S2 are reported; with
        // errors ignored, S3 is reported too.
        ASSERT_EQ(result.rows.size(), c.ignoreErrors ? 3 : 2);
        EXPECT_EQ(result.rows.at(1).orderNumber, QStringLiteral("S2"));
        ASSERT_EQ(messages().size(), 1);
        if (c.message.isEmpty()) {
            // The final message counts 2 shipped, 1 skipped and 0 already shipped.
            EXPECT_EQ(messages().at(0).text,
                      Done + QStringLiteral("\r\n已发货 2 项，跳过 1 项，此前已发货 0 项"));
            EXPECT_FALSE(checked(QStringLiteral("S2")));
            // The skipped row keeps Taobao's reason as its tooltip.
            EXPECT_EQ(model.index(row(QStringLiteral("S2")), 0).data(Qt::ToolTipRole).toString(),
                      QStringLiteral("Remote service error,isv.logistics-offline-service-error,"
                                     "订单状态不对"));
            EXPECT_EQ(status(QStringLiteral("S3")), Shipped);
            EXPECT_EQ(result.rows.at(1).outcome, ShippedRow::Outcome::Skipped);
            EXPECT_EQ(result.shipped, 2);
            EXPECT_EQ(result.skipped, 1);
            EXPECT_FALSE(outcome.failed());
        } else {
            EXPECT_EQ(messages().at(0).text, c.message);
            EXPECT_EQ(messages().at(0).icon, c.icon);
            // The batch stopped at S2, so S2 and S3 keep their check marks and only two requests
            // were posted.
            EXPECT_TRUE(checked(QStringLiteral("S2")));
            EXPECT_TRUE(checked(QStringLiteral("S3")));
            EXPECT_EQ(transport.posts.size(), 2);
            EXPECT_EQ(result.rows.at(1).outcome, ShippedRow::Outcome::Failed);
            // The expected messages show the echoed session and secret masked with asterisks, and
            // the row's reason must not contain the session either.
            EXPECT_FALSE(result.rows.at(1).reason.contains(Session));
            EXPECT_TRUE(outcome.failed());
        }
    }
}

// Errors of the platform, not of the row, are never skipped: an invalid
// session or no answer at all stops the batch even with "忽略发货错误".
TEST_F(ApiShippingTest, PlatformErrorsStopTheBatchEvenWhenIgnoringErrors)
{
    const TopHttpReply http500 = internalServerError();
    const struct
    {
        const char *name;
        TopHttpReply reply;
        QString message;
    } cases[] = {
        {"invalid session",
         FakeTopTransport::ok(
             QStringLiteral("<error_response><code>27</code><msg>Invalid session</msg>"
                            "<sub_code>invalid-sessionkey</sub_code></error_response>")),
         QStringLiteral("发货失败.\r\n错误原因: Invalid session,invalid-sessionkey,")},
        {"no answer", http500,
         QStringLiteral("发货失败.\r\n错误原因: 与淘宝网络通讯错误，请稍后重试.,,")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        nextCase();
        transport.answer(c.reply);
        load({{QStringLiteral("S1")}, {QStringLiteral("S2")}});
        // With errors ignored, an invalid session or an HTTP 500 for the first row still stops the
        // batch after one request, leaving both rows checked.
        ASSERT_EQ(run({true, false, false}), OperationOutcome::Status::Running);
        EXPECT_EQ(transport.posts.size(), 1);
        EXPECT_EQ(prompt.lastText(), c.message);
        EXPECT_TRUE(checked(QStringLiteral("S1")));
        EXPECT_TRUE(checked(QStringLiteral("S2")));
        EXPECT_TRUE(outcome.failed());
    }
}

// A rate limit is waited out, counting down, and the same row tried again.
TEST_F(ApiShippingTest, BanIsWaitedOutAndTheSameRowTriedAgain)
{
    load({{QStringLiteral("S1")}, {QStringLiteral("S2")}});
    transport.answer(FakeTopTransport::successXml(QStringLiteral("taobao.logistics.offline.send")));
    // S2's first answer is a rate-limit ban of one second. The batch waits it out, shows the
    // countdown caption, and posts S2 again, which then gets the default success.
    transport.answer(QStringLiteral(
        "<error_response><code>7</code><msg>App Call Limited</msg>"
        "<sub_code>accesscontrol.limited-by-app-access-count</sub_code>"
        "<sub_msg>This ban will last for 1 more seconds</sub_msg></error_response>"));
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    QStringList tids;
    for (int i = 0; i < transport.posts.size(); ++i)
        tids.append(transport.params(i).value(QStringLiteral("tid")));
    EXPECT_EQ(tids,
              (QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S2")}));
    EXPECT_EQ(status(QStringLiteral("S2")), Shipped);
    EXPECT_TRUE(
        progress.captions.contains(QStringLiteral("淘宝接口调用受限，1 秒后重试...(订单号:S2)")));
    // A wait for a ban does not make the batch fail; it ends as Done once every row is shipped.
    EXPECT_EQ(outcome.status, OperationOutcome::Status::Done);
}

// A shipment Taobao took but whose answer was lost: the next batch is told
// the trade is shipped already, records it as shipped and goes on; a closed
// trade is reported as closed.
TEST_F(ApiShippingTest, TradeShippedBeforeIsRecordedAndAClosedOneReported)
{
    // Builds a B04 refusal whose text carries the trade state. WAIT_BUYER_CONFIRM_GOODS is treated
    // as already shipped, and TRADE_CLOSED_BY_TAOBAO as a closed trade.
    const auto refusal = [](const QString &state) {
        return FakeTopTransport::errorXml(QStringLiteral("Remote service error"),
                                          QStringLiteral("isv.logistics-offline-service-error:B04"),
                                          QStringLiteral("交易状态为%1,不能发货").arg(state));
    };
    load({{QStringLiteral("S1")}, {QStringLiteral("S2")}, {QStringLiteral("S3")}});
    transport.answer(refusal(QStringLiteral("WAIT_BUYER_CONFIRM_GOODS")));
    transport.answer(refusal(QStringLiteral("TRADE_CLOSED_BY_TAOBAO")));
    // With errors ignored, S1 is recorded as shipped (status 1) and counted as already shipped, S2
    // is skipped as closed and stays paid, and S3 ships normally. So shipped counts only S3.
    ASSERT_EQ(run({true, false, false}), OperationOutcome::Status::Running);

    EXPECT_EQ(status(QStringLiteral("S1")), Shipped);
    EXPECT_EQ(storedStatus(QStringLiteral("S1")), 1);
    EXPECT_EQ(status(QStringLiteral("S2")), Paid);
    EXPECT_EQ(status(QStringLiteral("S3")), Shipped);
    EXPECT_EQ(result.shipped, 1);
    EXPECT_EQ(result.alreadyShipped, 1);
    EXPECT_EQ(result.skipped, 1);
    ASSERT_EQ(result.rows.size(), 3);
    EXPECT_EQ(result.rows.at(0).reason, QStringLiteral("already shipped"));
    EXPECT_TRUE(result.rows.at(1).reason.startsWith(QStringLiteral("交易已关闭: ")))
        << result.rows.at(1).reason.toStdString();
}

TEST_F(ApiShippingTest, ChecksChangedDuringTheBatchDecideWhatIsShippedNext)
{
    // S4 is unchecked at load. During S1's post, S2 is unchecked and S4 checked, so the batch
    // sends S1, S3 and S4 and leaves S2 paid.
    load({{QStringLiteral("S1")},
          {QStringLiteral("S2")},
          {QStringLiteral("S3")},
          {QStringLiteral("S4")}});
    model.setChecked(row(QStringLiteral("S4")), false);
    transport.duringPost = [this](int index) {
        if (index == 0) {
            model.setChecked(row(QStringLiteral("S2")), false);
            model.setChecked(row(QStringLiteral("S4")), true);
        }
    };
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    QStringList tids;
    for (int i = 0; i < transport.posts.size(); ++i)
        tids.append(transport.params(i).value(QStringLiteral("tid")));
    EXPECT_EQ(tids,
              (QStringList{QStringLiteral("S1"), QStringLiteral("S3"), QStringLiteral("S4")}));
    EXPECT_EQ(status(QStringLiteral("S2")), Paid);
    // Three row captions plus the final one. The total stays 3 because one row was unchecked and
    // one checked, so S4 is shown as 2/3.
    ASSERT_EQ(progress.captions.size(), 4);
    EXPECT_TRUE(progress.captions.at(2).startsWith(QStringLiteral("正在发货中...2/3 (订单号:S4)")));
}

TEST_F(ApiShippingTest, CancelEndsTheBatchAtTheNextRow)
{
    load({{QStringLiteral("S1")}, {QStringLiteral("S2")}, {QStringLiteral("S3")}});
    // A cancel left from an earlier operation does not stop the new batch.
    state.CancelRequested = true;
    // Hiding the panel and raising the cancel flag during S1's post makes the batch stop before
    // S2, with no final message and a Cancelled outcome.
    transport.duringPost = [this](int) {
        // What the panel's cancel button does.
        progress.hide();
        state.CancelRequested = true;
    };
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    EXPECT_EQ(transport.posts.size(), 1);
    EXPECT_EQ(status(QStringLiteral("S1")), Shipped);
    EXPECT_TRUE(checked(QStringLiteral("S2")));
    EXPECT_TRUE(checked(QStringLiteral("S3")));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(outcome.status == OperationOutcome::Status::Cancelled);
    EXPECT_EQ(result.shipped, 1);
    EXPECT_FALSE(shipping.isRunning());
}

TEST_F(ApiShippingTest, StoreIsUpdatedByTheRowsOwnKey)
{
    // Two stored rows with the same order number: only the shipped one changes.
    load({{QStringLiteral("S1")}, {QStringLiteral("S1")}});
    // The two stored rows share order number S1 but have different uniqid values; only the first
    // row stays checked.
    ASSERT_EQ(model.size(), 2);
    const qint64 first = model.row(0).subItem(SubItem::Uniqid).toLongLong();
    model.setChecked(1, false);
    // With the log visible, the request and the update statement are written to its lines.
    log.setVisible(true);
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    Statement rows = db.prepare(
        QStringLiteral("select uniqid, trade_status from TB_Order_Object order by uniqid"));
    int shipped = 0;
    // Only the row whose uniqid is first turns to status 1; the duplicate keeps 2.
    while (rows.next()) {
        EXPECT_EQ(rows.integer(1), rows.integer(0) == first ? 1 : 2);
        shipped += rows.integer(1) == 1 ? 1 : 0;
    }
    EXPECT_EQ(shipped, 1);
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("update TB_Order_Object set trade_status=1\r\nwhere uniqid=%1").arg(first)));
    // The visible log shows the request with the session masked.
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(Session)) << line.toStdString();
}

// --- Virtual goods ------------------------------------------------------------

TEST_F(ApiShippingTest, MarkingVirtualGoodsChecksPaidRowsAndShipsThemWithoutWaybill)
{
    // None of the three is ready to ship: S1 and S3 have no waybill and S2 is shipped, so the
    // refresh checks none of them.
    load({{QStringLiteral("S1"), 2, QString()},
          {QStringLiteral("S2"), 1},
          {QStringLiteral("S3"), 2, QString()}});
    EXPECT_EQ(model.GetItemCount(), 0);

    // An empty selection changes no row.
    markVirtualGoods(model, {});
    EXPECT_EQ(model.row(0).subItem(SubItem::Method), QStringLiteral("快递"));

    // Both selected rows get virtual goods as their method, but only paid S1 is checked; S3 was
    // not selected and keeps its express method.
    markVirtualGoods(model, {row(QStringLiteral("S1")), row(QStringLiteral("S2"))});
    EXPECT_EQ(model.row(row(QStringLiteral("S1"))).subItem(SubItem::Method), Virtual);
    EXPECT_TRUE(checked(QStringLiteral("S1")));
    // A shipped row gets the method but no check mark.
    EXPECT_EQ(model.row(row(QStringLiteral("S2"))).subItem(SubItem::Method), Virtual);
    EXPECT_FALSE(checked(QStringLiteral("S2")));
    EXPECT_EQ(model.row(row(QStringLiteral("S3"))).subItem(SubItem::Method),
              QStringLiteral("快递"));
    // Only the list changes.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TB_Order_Object"
                                       " where logistics_type=?"),
                        {Virtual})
                  .toInt(),
              0);

    // Only S1 is checked, and as virtual goods it ships by dummy.send without a waybill.
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    ASSERT_EQ(transport.posts.size(), 1);
    EXPECT_EQ(transport.params(0).value(QStringLiteral("method")),
              QStringLiteral("taobao.logistics.dummy.send"));
    EXPECT_EQ(transport.params(0).value(QStringLiteral("tid")), QStringLiteral("S1"));
    EXPECT_EQ(status(QStringLiteral("S1")), Shipped);
}

} // namespace
