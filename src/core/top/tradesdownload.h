#pragma once

#include "session/longoperation.h"
#include "topclient.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;

// What the sold side's filter controls say when the download starts.
struct TradesDownloadOptions
{
    QDate from;               // first day of the deal-time range
    QDate to;                 // last day of the deal-time range
    bool allStatuses = false; // all five status boxes checked: no status filter
    QString accountText;      // the account picker's text, for the question
};

// Downloads the sold trades of the chosen seller account through the TOP
// method taobao.trades.sold.get, 100 a page, one page a second after the
// first (the interval is parcelon.ini's top/page_interval_ms, 1000 by
// default). When every page came, the trades replace the account's stored sold
// orders in one transaction; a download that missed a page (let through by
// "忽略发货错误") keeps them, adds and updates the orders it received, and
// reports that it is incomplete. A trade that comes twice is kept once; when
// trades were added meanwhile the pages are read once more from the first.
// The orders are stored under the shop part of the account name, as the list
// selects them. The caller refreshes the sold list when `finished` reports
// success (Done, with the trades stored as count; Failed when an error reply,
// a missed page or a store error ended it).
class TradesDownload : public LongOperation
{
    Q_OBJECT
public:
    static constexpr int PageSize = 100;

    TradesDownload(const OperationContext &context, TopClient &client, QObject *parent = nullptr);

    // Whether "忽略发货错误" is checked, asked at every page.
    void setIgnoreErrors(std::function<bool()> ignoreErrors)
    {
        m_ignoreErrors = std::move(ignoreErrors);
    }

    // Checks the account's authorization, asks, and requests the first page.
    // The account is TLOGIN.ObjectName. Running when it started; otherwise
    // Busy, Refused (no complete shop authorization, warned), Declined, or
    // Failed (reading the account failed, shown).
    OperationOutcome start(const TradesDownloadOptions &options);

    QTimer *timer() const { return m_timer; } // _TimerTrades

    int pageNo() const { return m_pageNo; }
    int total() const { return m_total; }
    QString totalResults() const { return m_totalResults; }

    // The question _downtradesClick asks.
    static QString question(const TradesDownloadOptions &options);
    // The own parameters of one page's request.
    static QStringList pageRequest(int pageNo, const TradesDownloadOptions &options);

private:
    void taobao_trades_sold_get();
    void ProcessXML_Trades();
    // Writes the trades received, in one transaction: replacing the stored
    // orders when every page came, else adding and updating by order number.
    void storeTrades();

    TopClient &m_client;
    std::function<bool()> m_ignoreErrors;
    QTimer *m_timer;

    TradesDownloadOptions m_options;
    int m_pageNo = 1;    // TradesPageNo
    int m_pageCount = 0; // TradesPageCount
    int m_total = 0;     // TradesTotal
    QString m_totalResults;
    QStringList m_trades;                   // one reply piece per order number, in order
    QHash<QString, qsizetype> m_tradeIndex; // order number → position in m_trades
    int m_firstTotal = -1;                  // total_results of the first page
    bool m_readAgain = false;               // the pages were read again from page 1
    bool m_incomplete = false;              // a page was missed
};
