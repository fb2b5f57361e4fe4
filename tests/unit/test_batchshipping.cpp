// The batch driver on a scripted shipping step: the check marks as the
// queue, captions, skip or stop, the store failures a step reports, cancel,
// the list changing while a row is shipped, rows whose logistics company is
// not listed, and what the user is told at the end.

#include "orders/listlayout.h"
#include "orders/orderlistmodel.h"
#include "orders/rowrules.h"
#include "shipping/batchshipping.h"
#include "testcontext.h"

#include <QEventLoop>
#include <QTimer>

#include "coreapplicationsuite.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString Paid = QStringLiteral("买家已付款");
const QString Shipped = QStringLiteral("卖家已发货");
const QString Done = QStringLiteral("完成批量发货，请确认.");
// A company of the list a new store starts with.
const QString Listed = QStringLiteral("顺丰速运");

using Outcome = ShippingStepResult::Outcome;

// A shipping step that answers from a script (Shipped once it runs out) and
// records the rows it was given.
class ScriptedStep : public ShippingStep
{
public:
    QString timerName() const override { return QStringLiteral("_TimerTest"); }
    std::optional<OperationOutcome> prepare() override { return refusal; }
    bool endsOnCancel() const override { return endOnCancel; }
    QString caption(const ShippingRow &row, int sent, int total) const override
    {
        return QStringLiteral("%1/%2 %3").arg(sent).arg(total).arg(row.orderNumber);
    }
    QString finalCaption() const override { return QString(); }
    ShippingStepResult ship(const ShippingRow &row, const ShippingOptions &) override
    {
        asked.append(row.orderNumber);
        if (duringShip)
            duringShip(row);
        return script.isEmpty() ? ShippingStepResult() : script.takeFirst();
    }

    std::optional<OperationOutcome> refusal;
    bool endOnCancel = true;
    QList<ShippingStepResult> script;
    std::function<void(const ShippingRow &)> duringShip;
    QStringList asked;
};

ShippingStepResult answer(Outcome outcome, const QString &message = QString())
{
    return {outcome, QStringLiteral("reason of ") + message, message, Prompt::Icon::Error};
}

class BatchShippingTest : public ::testing::Test, protected TestContext
{
protected:
    static void SetUpTestSuite() { CoreApplicationSuite::start(); }
    static void TearDownTestSuite() { CoreApplicationSuite::end(); }

    BatchShippingTest()
    {
        auto owned = std::make_unique<ScriptedStep>();
        step = owned.get();
        batch = std::make_unique<BatchShipping>(operation(), model, std::move(owned));
        // The rows follow each other at once instead of a tick apart.
        batch->timer()->setInterval(0);
        QObject::connect(batch.get(), &BatchShipping::finished, batch.get(),
                         [this](const OperationOutcome &o) { outcome = o; });
    }

    // Sold rows S1, S2 … in list order, paid, with a listed company and a
    // waybill, all checked.
    void load(int count)
    {
        const ListLayout &layout = ListLayout::of(OrderSide::Object);
        QVector<OrderRow> rows;
        OrderRow::Builder builder;
        for (int i = 1; i <= count; ++i) {
            for (int c = 0; c < layout.cellCount(); ++c) {
                const int subItem = c - 1;
                QString text;
                if (subItem == SubItem::Status)
                    text = Paid;
                else if (subItem == SubItem::OwnOrder)
                    text = QStringLiteral("S%1").arg(i);
                else if (subItem == SubItem::Waybill)
                    text = QStringLiteral("W%1").arg(i);
                else if (subItem == SubItem::Company)
                    text = Listed;
                else if (subItem == SubItem::Uniqid)
                    text = QString::number(100 + i);
                builder.add(text);
            }
            OrderRow row = builder.take();
            row.checked = true;
            rows.append(std::move(row));
        }
        model.appendRows(std::move(rows));
    }

    OperationOutcome::Status run(const ShippingOptions &options = ShippingOptions())
    {
        batch->setOptions(options);
        const OperationOutcome::Status start = batch->start().status;
        // A guard against a batch that never ends, not a time limit.
        EXPECT_TRUE(batch->waitUntilFinished(60000));
        return start;
    }

    int row(const QString &order) const
    {
        for (int r = 0; r < model.size(); ++r) {
            if (model.row(r).subItem(SubItem::OwnOrder) == order)
                return r;
        }
        return -1;
    }
    QString status(const QString &order) const
    {
        return model.row(row(order)).subItem(SubItem::Status).toString();
    }
    bool checked(const QString &order) const { return model.isChecked(row(order)); }
    // The row's tooltip and the tone of its order number cell.
    QString tooltip(const QString &order) const
    {
        return model.index(row(order), SubItem::OwnOrder + 1).data(Qt::ToolTipRole).toString();
    }
    int tone(const QString &order) const
    {
        return model.index(row(order), SubItem::OwnOrder + 1)
            .data(OrderListModel::ToneRole)
            .toInt();
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto &shown : prompt.shown) {
            if (!shown.question)
                texts.append(shown.text);
        }
        return texts;
    }

    OrderListModel model{OrderSide::Object};
    ScriptedStep *step = nullptr;
    std::unique_ptr<BatchShipping> batch;
    OperationOutcome outcome;
};

// What each answer of the step does to its row, to the batch and to what the
// user is told, with and without "忽略发货错误".
// The program ships a row every tenth of a second (the tests above and
// below tick at once).
TEST(BatchShippingTick, RowsAreATenthOfASecondApart)
{
    TestContext context;
    OrderListModel model{OrderSide::Object};
    const BatchShipping batch(context.operation(), model, std::make_unique<ScriptedStep>());
    EXPECT_EQ(batch.timer()->interval(), 100);
}

TEST_F(BatchShippingTest, EachAnswerOfTheStepDecidesRowAndBatch)
{
    const QString no = QStringLiteral("no");
    const struct
    {
        const char *name;
        Outcome answer;
        bool ignoreErrors;
        const char *asked; // rows the step was given
        bool s2Checked;
        QString s2Status;
        OperationOutcome::Status end;
        QString message; // the one message shown
        bool panelShown; // at the end
        int shipped;
        QString s2Refusal; // S2's tooltip
    } cases[] = {
        {"shipped", Outcome::Shipped, false, "S1 S2 S3", false, Shipped,
         OperationOutcome::Status::Done, Done, false, 3, QString()},
        {"refused stops", Outcome::Refused, false, "S1 S2", true, Paid,
         OperationOutcome::Status::Failed, no, false, 1, QString()},
        {"refused skipped", Outcome::Refused, true, "S1 S2 S3", false, Paid,
         OperationOutcome::Status::Done,
         Done + QStringLiteral("\r\n已发货 2 项，跳过 1 项，此前已发货 0 项"), false, 2,
         QStringLiteral("reason of no")},
        {"shipped before", Outcome::AlreadyShipped, false, "S1 S2 S3", false, Shipped,
         OperationOutcome::Status::Done,
         Done + QStringLiteral("\r\n已发货 2 项，跳过 0 项，此前已发货 1 项"), false, 2, QString()},
        {"nothing sent stops even when ignoring", Outcome::Failed, true, "S1 S2", true, Paid,
         OperationOutcome::Status::Failed, no, false, 1, QString()},
        {"shipped but not recorded stops with the panel shown", Outcome::ShippedNotRecorded, true,
         "S1 S2", false, Paid, OperationOutcome::Status::Failed, no, true, 2, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model.clear();
        prompt.shown.clear();
        progress.visible = false;
        load(3);
        step->asked.clear();
        step->script = {ShippingStepResult(), answer(c.answer, no)};
        ASSERT_EQ(run({c.ignoreErrors, false, false}), OperationOutcome::Status::Running);

        EXPECT_EQ(step->asked.join(QLatin1Char(' ')), QString::fromLatin1(c.asked));
        EXPECT_FALSE(checked(QStringLiteral("S1")));
        EXPECT_EQ(status(QStringLiteral("S1")), Shipped);
        EXPECT_EQ(checked(QStringLiteral("S2")), c.s2Checked);
        EXPECT_EQ(status(QStringLiteral("S2")), c.s2Status);
        EXPECT_EQ(outcome.status, c.end);
        EXPECT_EQ(outcome.count, c.shipped);
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(progress.visible, c.panelShown);
        EXPECT_FALSE(batch->isRunning());
        EXPECT_EQ(batch->report().rows.size(), step->asked.size());
        // A skipped row says why, and no longer looks ready to ship.
        EXPECT_EQ(tooltip(QStringLiteral("S2")), c.s2Refusal);
        EXPECT_EQ(tone(QStringLiteral("S2")) == int(RowRules::Tone::Skipped),
                  !c.s2Refusal.isEmpty());
        EXPECT_EQ(log.lines().contains(QStringLiteral("SYS:跳过订单 S2: ") + c.s2Refusal),
                  !c.s2Refusal.isEmpty());
    }
}

TEST_F(BatchShippingTest, CaptionsCountTheRowsDoneAndEachRowIsReportedAtOnce)
{
    load(3);
    // How many rows the step had been given when each row was reported.
    QList<int> askedWhenReported;
    QObject::connect(batch.get(), &BatchShipping::rowFinished, batch.get(),
                     [this, &askedWhenReported](const ShippedRow &) {
                         askedWhenReported.append(int(step->asked.size()));
                     });
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    EXPECT_EQ(askedWhenReported, (QList<int>{1, 2, 3}));
    EXPECT_EQ(progress.captions, (QStringList{QStringLiteral("0/3 S1"), QStringLiteral("1/3 S2"),
                                              QStringLiteral("2/3 S3")}));
    EXPECT_EQ(prompt.shown.at(0).text, QStringLiteral("是否开始执行批量发货?  (订单数:3)"));
}

TEST_F(BatchShippingTest, StepRefusingToPrepareAsksNothing)
{
    load(2);
    step->refusal = OperationOutcome::of(OperationOutcome::Status::Refused);
    EXPECT_EQ(run(), OperationOutcome::Status::Refused);
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_TRUE(step->asked.isEmpty());
    EXPECT_FALSE(batch->isRunning());
}

TEST_F(BatchShippingTest, CancelEndsTheBatchWhereTheStepSaysSo)
{
    for (const bool endOnCancel : {true, false}) {
        SCOPED_TRACE(endOnCancel ? "ends on cancel" : "goes on");
        model.clear();
        prompt.shown.clear();
        load(3);
        step->asked.clear();
        step->endOnCancel = endOnCancel;
        // A cancel left from before does not stop the new batch.
        state.CancelRequested = true;
        step->duringShip = [this](const ShippingRow &) {
            progress.hide();
            state.CancelRequested = true;
        };
        ASSERT_EQ(run(), OperationOutcome::Status::Running);
        EXPECT_EQ(step->asked.size(), endOnCancel ? 1 : 3);
        EXPECT_EQ(outcome.status, endOnCancel ? OperationOutcome::Status::Cancelled
                                              : OperationOutcome::Status::Done);
        EXPECT_EQ(messages(), endOnCancel ? QStringList() : QStringList{Done});
        EXPECT_EQ(checked(QStringLiteral("S2")), endOnCancel);
    }
}

// The check marks are the queue: what the user checks or unchecks while a
// row is shipped decides the next row; a sort meanwhile does not change
// which row is marked shipped.
TEST_F(BatchShippingTest, ListChangedDuringARowDecidesTheNextOnly)
{
    load(4);
    model.setChecked(row(QStringLiteral("S4")), false);
    step->duringShip = [this](const ShippingRow &shipped) {
        if (shipped.orderNumber != QStringLiteral("S1"))
            return;
        model.setChecked(row(QStringLiteral("S2")), false);
        model.setChecked(row(QStringLiteral("S4")), true);
        // Order numbers descending: S1 moves to the end of the list.
        model.sortByColumn(3, false);
    };
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    EXPECT_EQ(step->asked,
              (QStringList{QStringLiteral("S1"), QStringLiteral("S4"), QStringLiteral("S3")}));
    EXPECT_EQ(status(QStringLiteral("S1")), Shipped);
    EXPECT_EQ(status(QStringLiteral("S2")), Paid);
    EXPECT_TRUE(!checked(QStringLiteral("S1")) && !checked(QStringLiteral("S3")) &&
                !checked(QStringLiteral("S4")));
}

// While a batch runs no other operation starts, even with its panel hidden.
TEST_F(BatchShippingTest, RunningBatchIsBusyUntilItHasFinished)
{
    load(2);
    OperationOutcome::Status second = OperationOutcome::Status::Running;
    step->duringShip = [this, &second](const ShippingRow &) {
        progress.hide();
        second = batch->start().status;
    };
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    EXPECT_EQ(second, OperationOutcome::Status::Busy);
    EXPECT_EQ(state.runningOperations, 0);
}

} // namespace

namespace {

// One sold order matched by two bought orders stands on two rows: only its
// first checked row is shipped; the second is unchecked and passed over.
TEST_F(BatchShippingTest, OneOrderOnTwoRowsIsShippedOnce)
{
    load(3);
    model.setSubItem(1, SubItem::OwnOrder, QStringLiteral("S1")); // S1 twice
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    EXPECT_EQ(step->asked, (QStringList{QStringLiteral("S1"), QStringLiteral("S3")}));
    EXPECT_FALSE(model.isChecked(1));
    EXPECT_EQ(batch->report().shipped, 2);
    EXPECT_EQ(batch->report().skipped, 1);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("SYS:跳过订单 S1: 同一订单已在本批发货")));
    EXPECT_EQ(model.index(1, 0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("同一订单已在本批发货"));
    EXPECT_EQ(outcome.status, OperationOutcome::Status::Done);
}

} // namespace

namespace {

// Rows whose logistics company is not in the company list are named before
// anything is sent; the user skips them and ships the rest, or stops. Virtual
// goods need no company; a name the list writes with another letter case or
// a trailing blank is the same company.
TEST_F(BatchShippingTest, UnknownCompaniesAreNamedBeforeTheBatch)
{
    const QString unknownName = QStringLiteral("中通快运");
    const QString question =
        QStringLiteral("物流公司不在快递公司列表中:\r\n中通快运 (订单号: S2, S4)\r\n"
                       "(空) (订单号: S3)\r\n\r\n是否跳过这些订单，继续发货其余的订单?");
    const struct
    {
        const char *name;
        bool skipThem; // the answer to the question
        OperationOutcome::Status start;
        const char *asked;
        QStringList shown; // every text, questions included
    } cases[] = {
        {"skip them and ship the rest",
         true,
         OperationOutcome::Status::Running,
         "S1 S5 S6",
         {question, QStringLiteral("是否开始执行批量发货?  (订单数:3)"),
          Done + QStringLiteral("\r\n已发货 3 项，跳过 3 项，此前已发货 0 项")}},
        {"stop", false, OperationOutcome::Status::Declined, "", {question}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model.clear();
        prompt.shown.clear();
        step->asked.clear();
        load(6);
        model.setSubItem(row(QStringLiteral("S2")), SubItem::Company, unknownName);
        model.setSubItem(row(QStringLiteral("S3")), SubItem::Company, QString());
        model.setSubItem(row(QStringLiteral("S4")), SubItem::Company, unknownName);
        model.setSubItem(row(QStringLiteral("S5")), SubItem::Company, QString());
        model.setSubItem(row(QStringLiteral("S5")), SubItem::Method, QStringLiteral("虚拟物品"));
        model.setSubItem(row(QStringLiteral("S6")), SubItem::Company, QStringLiteral("ems "));
        prompt.setNextAnswer(c.skipThem);

        EXPECT_EQ(run(), c.start);
        EXPECT_EQ(step->asked.join(QLatin1Char(' ')), QString::fromLatin1(c.asked));
        QStringList shown;
        for (const auto &s : prompt.shown)
            shown.append(s.text);
        EXPECT_EQ(shown, c.shown);

        const std::pair<const char *, QString> unknownRows[] = {
            {"S2", unknownName}, {"S3", QStringLiteral("(空)")}, {"S4", unknownName}};
        for (const auto &[order, company] : unknownRows) {
            const QString number = QString::fromLatin1(order);
            SCOPED_TRACE(order);
            EXPECT_EQ(checked(number), !c.skipThem);
            EXPECT_EQ(status(number), Paid);
            EXPECT_EQ(tooltip(number),
                      c.skipThem ? QStringLiteral("物流公司不在快递公司列表中: ") + company
                                 : QString());
        }
        if (c.skipThem) {
            QStringList reported;
            for (const ShippedRow &r : batch->report().rows)
                reported.append(r.orderNumber + (r.outcome == ShippedRow::Outcome::Skipped
                                                     ? QStringLiteral("-")
                                                     : QStringLiteral("+")));
            EXPECT_EQ(reported.join(QLatin1Char(' ')), QStringLiteral("S2- S3- S4- S1+ S5+ S6+"));
            EXPECT_EQ(batch->report().rows.at(0).reason,
                      QStringLiteral("物流公司不在快递公司列表中: 中通快运"));
        }
    }
}

// When no checked row has a listed company there is nothing to go on with:
// a warning names them (a long list of one company by its count), the rows
// are skipped and the batch does not start.
TEST_F(BatchShippingTest, NoRowWithAListedCompanyStartsNothing)
{
    load(12);
    for (int r = 0; r < model.size(); ++r)
        model.setSubItem(r, SubItem::Company, QStringLiteral("X快递"));

    EXPECT_EQ(run(), OperationOutcome::Status::Refused);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_FALSE(prompt.shown.at(0).question);
    EXPECT_EQ(prompt.shown.at(0).text,
              QStringLiteral("物流公司不在快递公司列表中:\r\nX快递 (订单号: S1, S2, S3, S4, S5, "
                             "S6, S7, S8, S9, S10 等, 共 12 项)"));
    EXPECT_TRUE(step->asked.isEmpty());
    EXPECT_EQ(model.GetItemCount(), 0);
    EXPECT_EQ(batch->report().skipped, 12);
    EXPECT_EQ(tooltip(QStringLiteral("S12")), QStringLiteral("物流公司不在快递公司列表中: X快递"));
    EXPECT_FALSE(batch->isRunning());
}

// A row skipped by one batch and shipped by the next shows no refusal.
TEST_F(BatchShippingTest, ShippingARowClearsItsRefusal)
{
    load(1);
    step->script = {answer(Outcome::Refused, QStringLiteral("no"))};
    ASSERT_EQ(run({true, false, false}), OperationOutcome::Status::Running);
    ASSERT_FALSE(tooltip(QStringLiteral("S1")).isEmpty());

    model.setChecked(0, true);
    ASSERT_EQ(run(), OperationOutcome::Status::Running);
    EXPECT_EQ(status(QStringLiteral("S1")), Shipped);
    EXPECT_TRUE(tooltip(QStringLiteral("S1")).isEmpty());
    EXPECT_EQ(tone(QStringLiteral("S1")), int(RowRules::Tone::Black));
}

} // namespace
