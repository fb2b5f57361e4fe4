#pragma once

#include "session/browser.h"
#include "windowcontext.h"

#include <QObject>

class OrderDetailLoop;
class OrderListController;
class OrderListDownload;
class WebLogin;

// "下载订单(买)" and "下载订单(卖)": reads the side's filters into a download
// request, starts the page download, focuses what a refusal names, and
// refreshes the lists when the detail loop has stored the orders.
class WebDownloadController : public QObject
{
    Q_OBJECT
public:
    WebDownloadController(OrderListController *source, OrderListController *object,
                          const BrowserSet &browsers, WebLogin &login, const WindowContext &context,
                          QObject *parent = nullptr);

    OrderListDownload *listDownload() const { return m_list; }
    OrderDetailLoop *detailLoop() const { return m_details; }

    // _GetOrders_SourceClick: the download of `side` (the button's Tag).
    void GetOrders_SourceClick(int side);

private:
    OrderListController *m_source;
    OrderListController *m_object;
    WindowContext m_context;
    OrderDetailLoop *m_details;
    OrderListDownload *m_list;
};
