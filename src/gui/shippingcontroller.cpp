/*
 * Wires the sold side's shipping controls. The send button runs the BatchShipping that
 * setInterface builds. The download button starts a TradesDownload, and a download that does not
 * fail refreshes the list. The ignore-errors box changes its caption colour and stores its value.
 * The mark-virtual actions pass the selected rows to markVirtualGoods. In web mode setSendBrowser
 * has to come before setInterface, or no batch is built.
 */
#include "shippingcontroller.h"

#include "orderlistcontroller.h"
#include "orderlistview.h"
#include "orders/orderlistmodel.h"
#include "ordersidepanel.h"
#include "platform/appinfo.h"
#include "session/debuglog.h"
#include "session/prompt.h"
#include "shipping/apishippingstep.h"
#include "shipping/batchshipping.h"
#include "shipping/consignpagestep.h"
#include "shipping/virtualgoods.h"
#include "store/parameters.h"
#include "store/storeerror.h"
#include "top/tradesdownload.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

ShippingController::ShippingController(OrderListController *object, const WindowContext &context,
                                       TopClient &client, QObject *parent)
    : QObject(parent), m_object(object), m_panel(object->panel()), m_context(context),
      m_client(client)
{
    m_trades = new TradesDownload(m_context, client, this);
    // The box is read each time the download asks, not once here.
    m_trades->setIgnoreErrors([panel = m_panel] { return panel->ignoreErrorBox()->isChecked(); });
    connect(m_trades, &TradesDownload::finished, this, [this](const OperationOutcome &outcome) {
        if (!outcome.failed())
            m_object->RefreshData();
    });

    connect(m_panel->sendButton(), &QToolButton::clicked, this, &ShippingController::SendClick);
    connect(m_panel->downTradesButton(), &QToolButton::clicked, this,
            &ShippingController::downtradesClick);
    connect(m_panel->ignoreErrorBox(), &QCheckBox::toggled, this,
            &ShippingController::IgnoreErrorClick);
    // Covers every MarkVirtual action, both the context menu item and any toolbar item.
    for (QAction *action : m_panel->actions(OrderSidePanel::MarkVirtual))
        connect(action, &QAction::triggered, this, &ShippingController::N53Click);
}

void ShippingController::setInterface(InterfaceType type)
{
    // Only the first call that builds a batch counts; later calls are ignored, even with another
    // type.
    if (m_batch)
        return;
    std::unique_ptr<ShippingStep> step;
    // Web mode without a send browser returns with no batch, so a later call after setSendBrowser
    // can still build one.
    if (type == InterfaceType::TopApi)
        step = std::make_unique<ApiShippingStep>(m_context, m_client);
    else if (m_sendBrowser)
        step = std::make_unique<ConsignPageStep>(m_context, *m_sendBrowser);
    else
        return;
    // The step is moved into the batch.
    m_batch = new BatchShipping(m_context, *m_object->model(), std::move(step), this);
    // The boxes are read at every row: changing them during a batch counts.
    m_batch->setOptionsSource([panel = m_panel] {
        ShippingOptions options;
        options.ignoreErrors = panel->ignoreErrorBox()->isChecked();
        options.resend = panel->resendBox()->isChecked();
        options.noFlag = panel->noFlagBox()->isChecked();
        return options;
    });
}

void ShippingController::setIgnoreErrors(bool checked)
{
    QCheckBox *box = m_panel->ignoreErrorBox();
    {
        // Blocks the toggled signal, so the handler runs just once, below. The explicit call also
        // runs when the value is unchanged and toggled would not fire.
        const QSignalBlocker blocker(box);
        box->setChecked(checked);
    }
    IgnoreErrorClick();
}

void ShippingController::SendClick()
{
    // With no batch, the send button does nothing.
    if (!m_batch)
        return;
    const OperationOutcome outcome = m_batch->start();
    // A refused start while the model's item index is negative moves the focus to the list.
    if (outcome.status == OperationOutcome::Status::Refused &&
        m_object->model()->GetItemIndex() < 0)
        m_panel->list()->setFocus();
}

void ShippingController::downtradesClick()
{
    TradesDownloadOptions options;
    options.from = m_panel->dateFrom()->date();
    options.to = m_panel->dateTo()->date();
    options.allStatuses = true;
    // allStatuses stays true only if all five status boxes are checked; with four checked it
    // becomes false.
    for (int code = 1; code <= 5; ++code)
        options.allStatuses = options.allStatuses && m_panel->statusBox(code)->isChecked();
    options.accountText = m_panel->accountPicker()->currentText();
    m_trades->start(options);
}

void ShippingController::IgnoreErrorClick()
{
    QCheckBox *box = m_panel->ignoreErrorBox();
    const bool checked = box->isChecked();
    QPalette palette = box->palette();
    // Red while errors are ignored, black otherwise.
    const QColor colour = checked ? QColor(Qt::red) : QColor(Qt::black);
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    box->setPalette(palette);
    try {
        // Stores "1" or "0". On a StoreError the box keeps its new state and colour, the statement
        // is logged after "ERR:" and the message is shown.
        SetParameter(m_context.db, ParameterKey::IgnoreShippingErrors,
                     checked ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const StoreError &error) {
        m_context.log.append(QStringLiteral("ERR:") + error.statement());
        m_context.prompt.message(error.message(), Prompt::Icon::Error, AppInfo::title());
    }
}

void ShippingController::N53Click()
{
    // Passes the list's selected row numbers to markVirtualGoods along with the model.
    markVirtualGoods(*m_object->model(), m_panel->list()->selectedRowNumbers());
}
