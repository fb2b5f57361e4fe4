#pragma once

#include "session/longoperation.h"
#include "session/prompt.h"

#include <QString>

#include <optional>

// The shipping options of the sold side's toolbar, read again at every row:
// changing them during a batch counts.
struct ShippingOptions
{
    bool ignoreErrors = false; // "忽略发货错误": a refused row is unchecked, the batch goes on
    bool resend = false;       // "修改已发订单": ship as a re-send (API)
    bool noFlag = false; // "不执行标旗": no memo request for a row without a colour (API)
};

// One row of the sold list as the batch reads it before shipping it. The row
// is found again afterwards by its store key, so a sort or a click while
// Taobao answers cannot change which row is marked.
struct ShippingRow
{
    QString uniqid; // the row's store key, as the list holds it
    QString orderNumber;
    QString company;
    QString waybill;
    QString method; // "虚拟物品" for virtual goods
    QString identCode;
    QString flagColour;
    QString memo;
};

// What shipping one row came to.
struct ShippingStepResult
{
    enum class Outcome {
        Shipped, // Taobao took the shipment and the store knows it
        Refused, // Taobao refused: skipped under "忽略发货错误", else the batch stops
        Failed,  // nothing was sent (the store failed first): the batch stops
        ShippedNotRecorded, // Taobao took it but the store could not record it: the batch stops
        AlreadyShipped,     // Taobao says the trade was shipped before; recorded as shipped
        Cancelled,          // the cancel button ended a wait; nothing was sent for the row
    };

    Outcome outcome = Outcome::Shipped;
    QString reason;  // why, for the batch report (secrets masked)
    QString message; // what the user is shown when the batch stops
    Prompt::Icon icon = Prompt::Icon::Error;
};

// How one row is shipped in one interface mode: through the TOP API, or
// through Taobao's consign page. The batch driver does the rest (pruning,
// confirmation, the check marks as the queue, captions, skip or stop).
class ShippingStep
{
public:
    virtual ~ShippingStep();

    // The object name of the batch's timer ("_TimerUpload", "_TimerBizOrderSend").
    virtual QString timerName() const = 0;
    // Before the confirmation: nothing when the step can ship, else the
    // outcome the start ends with (its message already shown).
    virtual std::optional<OperationOutcome> prepare() = 0;
    // Whether a tick that finds the cancel flag set ends the batch.
    virtual bool endsOnCancel() const = 0;
    // The progress caption while `row` is shipped; `sent` rows of `total` are done.
    virtual QString caption(const ShippingRow &row, int sent, int total) const = 0;
    // The caption set when the last row is done; empty for none.
    virtual QString finalCaption() const = 0;
    // Ships one row; may wait for Taobao while serving events.
    virtual ShippingStepResult ship(const ShippingRow &row, const ShippingOptions &options) = 0;
};
