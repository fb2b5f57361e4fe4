/*
 * Connects the download buttons of two order panels to a page-list download and refreshes the
 * lists when the detail loop reports a changed side. Side 0 is always the source controller's
 * panel and side 1 the object controller's. A click copies that panel's account, optional dates
 * and five status boxes into a WebDownloadRequest and hands it to OrderListDownload.
 * OrderListDownload shares the OrderDetailLoop built with it. Afterwards, focus moves to whichever
 * field the download reports as refused.
 */
#include "webdownloadcontroller.h"

#include "orderlistcontroller.h"
#include "ordersidepanel.h"
#include "taobao/orderdetailloop.h"
#include "taobao/orderlistdownload.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QToolButton>

// The initialisers depend on declaration order: m_context is built before both workers that take
// it, and m_details before m_list, which takes *m_details.
WebDownloadController::WebDownloadController(OrderListController *source,
                                             OrderListController *object,
                                             const BrowserSet &browsers, WebLogin &login,
                                             const WindowContext &context, QObject *parent)
    : QObject(parent), m_source(source), m_object(object), m_context(context),
      m_details(new OrderDetailLoop(m_context, *browsers.get, login, this)),
      m_list(new OrderListDownload(m_context, *browsers.source, *m_details, this))
{
    for (int side : {0, 1}) {
        QToolButton *button = (side == 0 ? m_source : m_object)->panel()->downloadButton();
        button->setProperty("Tag", side);
        // The captured side is what routes the shared handler to the right panel.
        connect(button, &QToolButton::clicked, this, [this, side] { GetOrders_SourceClick(side); });
    }
    connect(m_details, &OrderDetailLoop::listChanged, this, [this](int side) {
        if (side == 0) {
            m_source->RefreshData();
            // The sold list's association reads the bought orders.
            m_object->RefreshData();
        } else {
            m_object->RefreshData();
        }
    });
}

void WebDownloadController::GetOrders_SourceClick(int side)
{
    // While another operation runs, the click builds no request.
    if (isOperationRunning(m_context))
        return;
    OrderSidePanel *panel = (side == 0 ? m_source : m_object)->panel();
    WebDownloadRequest request;
    request.side = side;
    request.accountText = panel->accountPicker()->currentText();
    // A date edit always holds a date; an empty text would be an empty date.
    if (!panel->dateFrom()->text().trimmed().isEmpty())
        request.from = panel->dateFrom()->date();
    // A blank field leaves request.to at its default, as with the start date.
    if (!panel->dateTo()->text().trimmed().isEmpty())
        request.to = panel->dateTo()->date();
    // Status box code n fills statuses[n - 1], so box 3 sets statuses[2].
    for (int code = 1; code <= 5; ++code)
        request.statuses[size_t(code - 1)] = panel->statusBox(code)->isChecked();
    m_list->start(request);
    // A refused status filter focuses the first box; None leaves focus where it was.
    switch (m_list->refusedField()) {
    case OrderListDownload::RefusedField::From:
        panel->dateFrom()->setFocus();
        break;
    case OrderListDownload::RefusedField::To:
        panel->dateTo()->setFocus();
        break;
    case OrderListDownload::RefusedField::Status:
        panel->statusBox(1)->setFocus();
        break;
    case OrderListDownload::RefusedField::None:
        break;
    }
}
