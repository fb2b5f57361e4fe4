// The batch driver on a scripted shipping step: the check marks as the
// queue, captions, skip or stop, the store failures a step reports, cancel,
// and the list changing while a row is shipped.

#include "orders/listlayout.h"
#include "orders/orderlistmodel.h"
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
        QObject::connect(batch.get(), &BatchShipping::finished, batch.get(),
                         [this](const OperationOutcome &o) { outcome = o; });
    }

    // Sold rows S1, S2 … in list order, paid, with a waybill, all checked.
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
    } cases[] = {
        {"shipped", Outcome::Shipped, false, "S1 S2 S3", false, Shipped,
         OperationOutcome::Status::Done, Done, false, 3},
        {"refused stops", Outcome::Refused, false, "S1 S2", true, Paid,
         OperationOutcome::Status::Failed, no, false, 1},
        {"refused skipped", Outcome::Refused, true, "S1 S2 S3", false, Paid,
         OperationOutcome::Status::Done, Done, false, 2},
        {"nothing sent stops even when ignoring", Outcome::Failed, true, "S1 S2", true, Paid,
         OperationOutcome::Status::Failed, no, false, 1},
        {"shipped but not recorded stops with the panel shown", Outcome::ShippedNotRecorded, true,
         "S1 S2", false, Paid, OperationOutcome::Status::Failed, no, true, 2},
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
    EXPECT_TRUE(log.lines().contains(QStringLiteral("SYS:订单已在本批发货,跳过:S1")));
    EXPECT_EQ(outcome.status, OperationOutcome::Status::Done);
}

} // namespace
