#pragma once

#include "listpagereader.h"
#include "session/browser.h"
#include "session/longoperation.h"

#include <QDate>

#include <array>

class Browser;
class OrderDetailLoop;

// What the download buttons read from their side: the account, the date
// range and the ticked status boxes (1 卖家已发货 … 5 交易成功).
struct WebDownloadRequest
{
    int side = 0; // 0 bought, 1 sold
    QString accountText;
    QDate from; // invalid: the date edit is empty
    QDate to;
    std::array<bool, 5> statuses{};
};

// "下载订单(买)" / "下载订单(卖)": reads the side's order list pages one after
// the other in the list browser, collecting the detail links of the orders
// whose status was ticked, then removes the account's stored orders of the
// range and hands the links to the detail loop. A cancel deletes nothing.
class OrderListDownload : public LongOperation
{
    Q_OBJECT
public:
    // Which check refused the download, for the window to focus.
    enum class RefusedField { None, From, To, Status };

    OrderListDownload(const OperationContext &context, Browser &listBrowser,
                      OrderDetailLoop &detailLoop, QObject *parent = nullptr);

    // The whole paging runs inside this call (serving events while a page
    // loads). Done: handed to the detail loop (count = links), or no order
    // found (count 0). Refused: see refusedField().
    OperationOutcome start(const WebDownloadRequest &request);
    RefusedField refusedField() const { return m_refused; }

    // The status filter code of the ticked boxes: the one box's code, or
    // "ALL" when none or several are ticked (To_AuctionStatus).
    static QString auctionStatus(const std::array<bool, 5> &statuses);
    // The status texts of the order links to collect, in box order.
    static QStringList statusTexts(const std::array<bool, 5> &statuses);
    // The request of list page `pageIndex` (0 the first) of `side`.
    static PageRequest listPageRequest(const WebHosts &hosts, int side, const QDate &from,
                                       const QDate &to, const QString &auctionStatus,
                                       int pageIndex);

private:
    bool PostWebPage(const WebDownloadRequest &request);
    bool readPage(int side);
    void deleteRange(const WebDownloadRequest &request);

    Browser &m_browser;
    OrderDetailLoop &m_detailLoop;
    RefusedField m_refused = RefusedField::None;
    ListPaging m_paging;
    QStringList m_statusTexts;
    QStringList m_detailForms;
};
