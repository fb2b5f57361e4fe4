#pragma once

#include <QDateTime>

#include "simshop.h"
#include "simweb.h"
#include "topmethods.h"
#include "toprequestcheck.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The HTTP side of the simulator: the TOP address, the control endpoints,
// failure injection and the record of requests on one listener; Taobao's web
// pages on a second one, served on a thread of its own. cpp-httplib calls the
// handlers on its own threads; one mutex guards everything they share.
class SimServer
{
public:
    struct Config
    {
        QByteArray secret;
        QByteArray session;
        QByteArray appKey; // empty: any app_key is accepted
        QString stateFile; // empty: the state is kept in memory only
        // The gateway's clock in Beijing time, for replaying worked examples;
        // invalid: the computer's clock.
        QDateTime clock;
    };

    SimServer(const Config &config, const SimShop &shop);
    ~SimServer();
    SimServer(const SimServer &) = delete;
    SimServer &operator=(const SimServer &) = delete;

    // Binds to 127.0.0.1 on `port` (0: a free port) and starts listening;
    // returns the port, or -1 when binding failed.
    int bind(int port);
    // Serves requests until stop(); returns false when serving failed.
    bool run();
    // Ends run(), cutting short any answer held back on purpose, and stops
    // the web pages' listener.
    void stop();

    // Starts the web pages' listener on 127.0.0.1 `port` (0: a free port) on
    // its own thread; returns the port, or -1 when binding failed.
    int startWeb(int port);
    // Adds web accounts (see SimWeb::addAccounts).
    bool addWebAccounts(const QJsonArray &accounts, QString *error);
    // Adds bought orders of the buyer accounts (see BoughtOrders::add).
    bool addWebBought(const QJsonArray &orders, QString *error);

    // Waits at most `milliseconds` for a stop asked over HTTP; true once asked.
    bool waitForStopRequest(int milliseconds);

    // Writes the shop's state to the state file, when there is one.
    void saveState();

private:
    enum class FailMode { Ban, Http500, Slow };
    struct FailRule
    {
        FailMode mode = FailMode::Ban;
        int count = 1;
        int seconds = 0;
        QString method; // empty: any method
    };
    struct RefuseRule
    {
        QString tid;
        QString method; // empty: the three shipping methods and the consign page
    };

    void routes();
    void handleTop(const httplib::Request &req, httplib::Response &res);
    void handleAddTrades(const httplib::Request &req, httplib::Response &res);
    void handleFail(const httplib::Request &req, httplib::Response &res);
    void handleRefuse(const httplib::Request &req, httplib::Response &res);
    void handleArrive(const httplib::Request &req, httplib::Response &res);
    void handleStop(httplib::Response &res);
    void handleWebAccounts(const httplib::Request &req, httplib::Response &res);
    void handleWebSwitch(const httplib::Request &req, httplib::Response &res);
    void handleWebBought(const httplib::Request &req, httplib::Response &res);

    // The web pages.
    void webRoutes(httplib::Server &server);
    void handleLoginPage(httplib::Response &res);
    void handleLoginSubmit(const httplib::Request &req, httplib::Response &res);
    // A page only a logged-in member sees; without a session the browser is
    // sent to the login page.
    void handleMemberPage(const httplib::Request &req, httplib::Response &res,
                          QByteArray (*page)(const QString &member));
    // The order list pages and the order detail pages.
    enum class OrderPage { BoughtList, SoldList, TaobaoDetail, TmallDetail };
    void handleOrderPage(const httplib::Request &req, httplib::Response &res, OrderPage kind);
    // An order page for the logged-in `member`; the caller holds the mutex.
    QByteArray orderPageLocked(OrderPage kind, const QString &member,
                               const QHash<QString, QString> &fields);
    // The consign page of a sold trade (GET) and its submitted form (POST).
    void handleConsign(const httplib::Request &req, httplib::Response &res);
    // The answer to a consign request of the logged-in `member`; the caller
    // holds the mutex. A POST that passes the checks ships the trade.
    QByteArray consignLocked(bool post, const QString &member,
                             const QHash<QString, QString> &fields);
    // The member of the request's session cookie; empty without a valid
    // session. The first takes the mutex itself, the second is for a caller
    // that holds it.
    QString sessionMember(const httplib::Request &req);
    QString sessionMemberLocked(const httplib::Request &req) const;
    // The open session of the request's cookies; empty when there is none.
    QByteArray sessionLocked(const httplib::Request &req) const;
    // An absolute address on the web origin.
    std::string webAddress(const QString &pathAndQuery) const;
    // "http://127.0.0.1:PORT" of the web pages.
    QString webOrigin() const;
    // Stops the web listener and waits for its thread; nothing when it is not running.
    void stopWeb();
    // Adds the trades waiting for the sold list's page just answered.
    void arriveAfterPage(const TopRequest &request);

    // Takes one use of the first failure rule that matches `method`.
    bool takeFailure(const QString &method, FailRule *rule);
    bool isRefused(const TopRequest &request) const;
    // A refusal of trade `tid` for `method`; a rule without a method covers
    // the three TOP shipping methods and the consign page ("web").
    bool isRefused(const QString &tid, const QString &method) const;
    // Waits `seconds`, or less when the server stops meanwhile.
    void holdBack(int seconds);
    // saveState() for a caller that holds the mutex.
    void writeState();

    Config m_config;
    std::unique_ptr<httplib::Server> m_http;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopRequested = false;
    bool m_stopping = false;
    SimShop m_shop;
    TopRequestCheck m_check;
    TopMethods m_methods;
    QList<FailRule> m_failRules;
    QList<RefuseRule> m_refuseRules;
    // Trades paid while the program reads the pages: added once the sold
    // list's page of that number has been answered.
    QList<QPair<int, QJsonArray>> m_arrivals;
    QJsonArray m_requests;
    SimWeb m_web;

    // The web listener. Started and stopped under m_webLife, which is never
    // taken while m_mutex is held: stopping waits for the web handlers, and
    // they take m_mutex.
    std::mutex m_webLife;
    std::unique_ptr<httplib::Server> m_webHttp;
    std::thread m_webThread;
    std::atomic<bool> m_webServing{false};
    std::atomic<bool> m_webThreadDone{false};
    std::atomic<int> m_webPort{-1};
};
