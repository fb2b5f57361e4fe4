#pragma once

#include "session/sessionstate.h"
#include "windowcontext.h"

#include <QObject>

class BatchShipping;
class Browser;
class OrderListController;
class OrderSidePanel;
class TopClient;
class TradesDownload;

// The shipping side of the sold list: "开始批量发货" (through the TOP API in
// API mode), "下载买家已付款订单", the option "忽略发货错误" and the list
// command that marks rows as virtual goods.
class ShippingController : public QObject
{
    Q_OBJECT
public:
    ShippingController(OrderListController *object, const WindowContext &context, TopClient &client,
                       QObject *parent = nullptr);

    // The browser web mode ships through (the consign page); without it
    // web mode cannot ship.
    void setSendBrowser(Browser *browser) { m_sendBrowser = browser; }

    // The interface chosen at start decides how the batch ships a row.
    void setInterface(InterfaceType type);

    // The batch of the chosen interface; nullptr before the choice, and in
    // web mode without a send browser.
    BatchShipping *batch() const { return m_batch; }
    TradesDownload *tradesDownload() const { return m_trades; }

    // Start-up: sets "忽略发货错误" from the stored value and runs its
    // handler, so the caption colour and the stored value agree.
    void setIgnoreErrors(bool checked);

private:
    void SendClick();
    void downtradesClick();
    void IgnoreErrorClick();
    void N53Click();

    OrderListController *m_object;
    OrderSidePanel *m_panel;
    WindowContext m_context;
    TopClient &m_client;
    BatchShipping *m_batch = nullptr;
    Browser *m_sendBrowser = nullptr;
    TradesDownload *m_trades;
};
