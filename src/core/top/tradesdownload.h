#pragma once

#include "topclient.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

class Database;
class DebugLog;
class Progress;
class Prompt;
class QTimer;
struct SessionState;
struct TopSettings;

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
// first, and replaces the account's stored sold orders with them. The caller
// refreshes the sold list when `finished` reports success.
class TradesDownload : public QObject
{
    Q_OBJECT
public:
    static constexpr int PageSize = 100;
    static constexpr int PageIntervalMs = 1000;

    enum class Start {
        Busy,          // another operation was running
        NotAuthorized, // the account has no complete shop authorization (warned)
        Declined,      // the question was answered No
        StoreFailed,   // reading the account failed (shown)
        Started,
    };

    struct Result
    {
        int downloaded = 0;  // trades stored by this download
        bool failed = false; // an error reply or a store error ended it
        QString error;       // what ended it, for the command line
    };

    TradesDownload(Database &db, SessionState &state, Progress &progress, DebugLog &log,
                   Prompt &prompt, TopClient &client, const TopSettings &top,
                   QObject *parent = nullptr);

    // Whether "忽略发货错误" is checked, asked at every page.
    void setIgnoreErrors(std::function<bool()> ignoreErrors)
    {
        m_ignoreErrors = std::move(ignoreErrors);
    }

    // _downtradesClick: checks the account's authorization, asks, and
    // requests the first page. The account is TLOGIN.ObjectName.
    Start downtradesClick(const TradesDownloadOptions &options);

    bool isRunning() const { return m_running; }
    QTimer *timer() const { return m_timer; } // _TimerTrades

    int pageNo() const { return m_pageNo; }
    int total() const { return m_total; }
    QString totalResults() const { return m_totalResults; }

    // The question _downtradesClick asks.
    static QString question(const TradesDownloadOptions &options);
    // The own parameters of one page's request.
    static QStringList pageRequest(int pageNo, const TradesDownloadOptions &options);

signals:
    void finished(const TradesDownload::Result &result);

private:
    void taobao_trades_sold_get();
    void ProcessXML_Trades();
    void TimerTradesTimer();
    void finish(bool failed, const QString &error);

    Database &m_db;
    SessionState &m_state;
    Progress &m_progress;
    DebugLog &m_log;
    Prompt &m_prompt;
    TopClient &m_client;
    const TopSettings &m_top;
    std::function<bool()> m_ignoreErrors;
    QTimer *m_timer;

    TradesDownloadOptions m_options;
    bool m_running = false;
    int m_pageNo = 1;    // TradesPageNo
    int m_pageCount = 0; // TradesPageCount
    int m_total = 0;     // TradesTotal
    QString m_totalResults;
};
