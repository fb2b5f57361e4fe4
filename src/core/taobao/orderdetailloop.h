#pragma once

#include "session/longoperation.h"

#include <QStringList>

class Browser;
class QTimer;
class WebLogin;
struct DetailRecord;

// The second half of a page download: fetches the queued order detail pages
// one a tick in the detail browser, cuts each into an order record and stores
// the orders not stored yet. An error page is fetched again (up to a budget);
// a page without an order number means the Taobao session was lost: the
// account logs in again and the loop goes on with the same page.
class OrderDetailLoop : public LongOperation
{
    Q_OBJECT
public:
    static constexpr int ErrorBudget = 999;

    OrderDetailLoop(const OperationContext &context, Browser &detailBrowser, WebLogin &login,
                    QObject *parent = nullptr);

    // A new download: the error budget is full again.
    void resetBudget() { m_errorRetries = ErrorBudget; }
    // Starts on `links` of `side` (0 bought, 1 sold); `accountText` is the
    // side's account picker text (the parser's fallback for member names).
    void start(int side, const QStringList &links, const QString &accountText);

    int queued() const { return int(m_links.size()); }
    int stored() const { return m_stored; }
    bool waitsForLogin() const { return m_waitingForLogin; }

    // The insert of one order record, with its values bound.
    static QString insertStatement(int side);

signals:
    // The loop stored orders and ended: the side's list is to be refreshed.
    void listChanged(int side);

private:
    void TimerBizOrderTimer();
    void ProcessHtml_Source(const QString &page);
    void store(const DetailRecord &record);
    void loginResumed();
    void watchLogin();
    void stop(const OperationOutcome &outcome);

    Browser &m_browser;
    WebLogin &m_login;
    QTimer *m_timer;
    QTimer *m_loginWatch;
    QStringList m_links;
    int m_total = 0;
    int m_errorRetries = ErrorBudget;
    int m_side = 0;
    int m_stored = 0;
    QString m_accountText;
    bool m_waitingForLogin = false;
};
