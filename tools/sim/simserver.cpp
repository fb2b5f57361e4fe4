/*
 * Simulates a shop platform's HTTP side on loopback. It has a main listener and a web listener.
 * The main listener answers signed TOP calls at /router/rest and offers /sim/ control endpoints,
 * which load trades, inject failures, refusals and delayed arrivals, and read back what was
 * requested. The web listener has its own thread and can be switched off and on. It serves the
 * login, member, order list, order detail and consign pages, and the consign form can ship a
 * trade. Every handler reads and writes the shop, the web state and the rule lists only under
 * m_mutex. The web listener's start and stop are serialised by m_webLife.
 */
#include "simserver.h"

#include "consignpage.h"
#include "orderpages.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

// Content type of every control reply; web pages use WebPages::ContentType instead.
const char *const JsonType = "application/json";

// Serialises without whitespace. The status is 200 by default; 400 comes from replyBadRequest and
// 500 from the web switch handler.
void replyJson(httplib::Response &res, const QJsonDocument &document, int status = 200)
{
    res.status = status;
    const QByteArray body = document.toJson(QJsonDocument::Compact);
    res.set_content(body.constData(), size_t(body.size()), JsonType);
}

// Arrays are only used for read-back endpoints, so they always go out with status 200.
void replyJson(httplib::Response &res, const QJsonArray &array)
{
    replyJson(res, QJsonDocument(array));
}

// Keys of `extra` are kept and "ok": true is added; insert replaces an "ok" key already in
// `extra`. Example: replyOk(res, {{"trades", 3}}) sends {"ok":true,"trades":3}.
void replyOk(httplib::Response &res, const QJsonObject &extra = {})
{
    QJsonObject object = extra;
    object.insert(QStringLiteral("ok"), true);
    replyJson(res, QJsonDocument(object));
}

// The reason goes back as {"error": why} so a test can show what was wrong with its request.
void replyBadRequest(httplib::Response &res, const QString &why)
{
    replyJson(res, QJsonDocument(QJsonObject{{QStringLiteral("error"), why}}), 400);
}

// Reads the body as JSON; answers 400 and returns false when it is not.
bool readJson(const httplib::Request &req, httplib::Response &res, QJsonDocument *document)
{
    QJsonParseError error;
    *document = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
    if (error.error != QJsonParseError::NoError) {
        replyBadRequest(res, QStringLiteral("body is not JSON: %1").arg(error.errorString()));
        return false;
    }
    return true;
}

// A whole number from a control object: `fallback` when absent, -1 when the
// value is not a whole number of at least `minimum`.
int wholeNumber(const QJsonObject &object, const QString &name, int fallback, int minimum)
{
    // A missing key gives an undefined value; an explicit JSON null is treated the same, so both
    // take the fallback.
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull())
        return fallback;
    // toInteger returns the default -1 for strings, fractions and other non-whole values. Example:
    // 2.5 gives -1, "3" gives -1, and 0 with minimum 1 gives -1. The upper bound is one day
    // counted in milliseconds.
    const qint64 number = value.toInteger(-1);
    return number >= minimum && number <= 24 * 3600 * 1000 ? int(number) : -1;
}

// The library's default also sets SO_REUSEPORT, which would let a second
// simulator share a fixed port with a running one instead of failing.
// SO_REUSEADDR alone lets the web listener bind its port again at once after
// it was switched off, while connections of the last run linger in TIME_WAIT.
void reuseAddressOnly(httplib::Server &server)
{
    // This callback replaces the library's own socket option setup, so only SO_REUSEADDR is set on
    // the listening socket.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
}

// no-store makes the browser fetch each page anew, so a switch changed between two visits takes
// effect on the next load.
void replyPage(httplib::Response &res, const QByteArray &page)
{
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    res.set_content(page.constData(), size_t(page.size()), WebPages::ContentType);
}

// No body is set; the browser follows the Location header.
void redirect(httplib::Response &res, const std::string &location)
{
    res.status = 302;
    res.set_header("Location", location);
}

// Accepts the IPv4 loopback, the IPv6 loopback and the IPv4-mapped IPv6 form a dual-stack socket
// reports.
bool isLoopback(const std::string &address)
{
    return address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
}

} // namespace

// Routes are registered here, before bind() and run(), so they exist before the first request. The
// web listener is not created until startWeb().
SimServer::SimServer(const Config &config, const SimShop &shop)
    : m_config(config), m_http(std::make_unique<httplib::Server>()), m_shop(shop),
      m_check(config.secret, config.session, config.appKey, config.clock), m_methods(m_shop)
{
    reuseAddressOnly(*m_http);
    routes();
}

// Only the web listener's thread is joined here; the main server must have been stopped by stop()
// or have finished run().
SimServer::~SimServer()
{
    stopWeb();
}

// Port 0 lets the library pick a free port and returns it (or -1). A fixed port is returned
// unchanged on success, -1 on failure.
int SimServer::bind(int port)
{
    if (port == 0)
        return m_http->bind_to_any_port("127.0.0.1");
    return m_http->bind_to_port("127.0.0.1", port) ? port : -1;
}

// Blocks until stop() is called or listening fails; bind() must have succeeded first.
bool SimServer::run()
{
    return m_http->listen_after_bind();
}

// m_stopping is set under the mutex so that holdBack's wait predicate sees it. notify_all then
// cuts short any slow reply, so the main server's stop does not wait out the delay. After that the
// web listener is stopped.
void SimServer::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_http->stop();
    stopWeb();
}

int SimServer::startWeb(int port)
{
    // m_webLife is separate from m_mutex: joining the web thread waits for web handlers, and those
    // take m_mutex.
    std::lock_guard<std::mutex> life(m_webLife);
    if (m_webThread.joinable()) {
        // A listener still running keeps its port, and the requested port is ignored.
        if (!m_webThreadDone)
            return m_webPort;
        // The listener ended by itself (its socket failed): start it afresh.
        m_webThread.join();
        // The old server object is dropped only after its thread has been joined, since the thread
        // holds a raw pointer to it.
        m_webHttp.reset();
    }
    {
        // Once stop() has begun, the web side is never started again.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return -1;
    }
    auto http = std::make_unique<httplib::Server>();
    reuseAddressOnly(*http);
    // Every page goes out on a connection of its own: once the web side is
    // switched off the very next request is refused instead of riding an
    // open connection, and stopping never waits long for a browser's idle
    // (or merely pre-opened) connection.
    http->set_keep_alive_max_count(1);
    // Idle kept-alive connections are closed after one second.
    http->set_keep_alive_timeout(1);
    webRoutes(*http);
    // The same binding rule as bind(): 0 picks a free port, otherwise the given port or -1.
    const int bound = port == 0 ? http->bind_to_any_port("127.0.0.1")
                                : (http->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0)
        return -1;
    // The server is stored and the flags are reset before the thread starts. stopWeb's wait loop
    // and the switch reply then see a fresh listener, not the one that finished before.
    m_webHttp = std::move(http);
    m_webPort = bound;
    m_webThreadDone = false;
    m_webServing = true;
    // listen_after_bind blocks until stopWeb() stops it or the socket fails; either way the flags
    // record that the listener is gone.
    m_webThread = std::thread([this, server = m_webHttp.get()] {
        if (!server->listen_after_bind())
            std::fprintf(stderr, "parcelon-sim: the web pages' listener failed\n");
        m_webServing = false;
        m_webThreadDone = true;
    });
    return bound;
}

// Returns at once when no listener was ever started or it was already stopped.
void SimServer::stopWeb()
{
    std::lock_guard<std::mutex> life(m_webLife);
    if (!m_webThread.joinable())
        return;
    // The library's stop() does nothing until listening has begun, so wait
    // for that (or for a listener that already ended) first.
    while (!m_webHttp->is_running() && !m_webThreadDone)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A listener that already ended by itself needs no stop, only the join below.
    if (!m_webThreadDone)
        m_webHttp->stop();
    m_webThread.join();
    // m_webPort is kept, so handleWebSwitch can start the listener again on the same port and the
    // origin the program knows stays valid.
    m_webHttp.reset();
    m_webServing = false;
}

// The same stores the /sim/web/ endpoints fill, locked because the web handlers read them from
// other threads.
bool SimServer::addWebAccounts(const QJsonArray &accounts, QString *error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_web.addAccounts(accounts, error);
}

bool SimServer::addWebBought(const QJsonArray &orders, QString *error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_web.addBought(orders, error);
}

// Returns true as soon as /sim/stop has been posted, including before the wait began; returns
// false when the time runs out. stop()'s notify does not end this wait, since the predicate only
// checks m_stopRequested.
bool SimServer::waitForStopRequest(int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [this] { return m_stopRequested; });
}

// The public entry point takes the lock; writeState itself expects the caller to hold it.
void SimServer::saveState()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    writeState();
}

void SimServer::writeState()
{
    // Without a configured state file, changes live in memory only.
    if (m_config.stateFile.isEmpty())
        return;
    QString error;
    // A failed save is only reported on stderr; the request that caused it still succeeds.
    if (!m_shop.save(m_config.stateFile, &error))
        std::fprintf(stderr, "parcelon-sim: cannot write %s: %s\n", qPrintable(m_config.stateFile),
                     qPrintable(error));
}

void SimServer::routes()
{
    // The server listens on 127.0.0.1 only; the check keeps the control
    // endpoints closed should that ever change.
    m_http->set_pre_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        // rfind with position 0 is a prefix test: only paths under /sim/ are refused to other
        // addresses, while /router/rest stays open. The 403 has no body.
        if (req.path.rfind("/sim/", 0) == 0 && !isLoopback(req.remote_addr)) {
            res.status = 403;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    m_http->Post("/router/rest", [this](const httplib::Request &req, httplib::Response &res) {
        handleTop(req, res);
    });
    m_http->Post("/sim/trades", [this](const httplib::Request &req, httplib::Response &res) {
        handleAddTrades(req, res);
    });
    m_http->Post("/sim/fail", [this](const httplib::Request &req, httplib::Response &res) {
        handleFail(req, res);
    });
    m_http->Post("/sim/refuse", [this](const httplib::Request &req, httplib::Response &res) {
        handleRefuse(req, res);
    });
    m_http->Post("/sim/arrive", [this](const httplib::Request &req, httplib::Response &res) {
        handleArrive(req, res);
    });
    m_http->Post("/sim/stop",
                 [this](const httplib::Request &, httplib::Response &res) { handleStop(res); });
    // The read-back endpoints reply with a snapshot taken under the lock, consistent with any
    // handler running at the same time.
    m_http->Get("/sim/trades", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(m_mutex);
        replyJson(res, m_shop.tradesJson());
    });
    m_http->Get("/sim/requests", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(m_mutex);
        replyJson(res, m_requests);
    });
    m_http->Get("/sim/shipments", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(m_mutex);
        replyJson(res, m_shop.shipmentsJson());
    });
    m_http->Get("/sim/memos", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(m_mutex);
        replyJson(res, m_shop.memosJson());
    });
    // The web side's control stays here: its own listener can be switched off.
    m_http->Post("/sim/web/accounts", [this](const httplib::Request &req, httplib::Response &res) {
        handleWebAccounts(req, res);
    });
    m_http->Post("/sim/web/switch", [this](const httplib::Request &req, httplib::Response &res) {
        handleWebSwitch(req, res);
    });
    m_http->Get("/sim/web/logins", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(m_mutex);
        replyJson(res, m_web.logins());
    });
    m_http->Post("/sim/web/bought", [this](const httplib::Request &req, httplib::Response &res) {
        handleWebBought(req, res);
    });
    m_http->Get("/sim/web/fetches", [this](const httplib::Request &, httplib::Response &res) {
        std::lock_guard<std::mutex> lock(m_mutex);
        replyJson(res, m_web.fetches());
    });
}

void SimServer::webRoutes(httplib::Server &server)
{
    // Route patterns are regular expressions, hence the escaped dots; the library matches them
    // against the whole path.
    server.Get(R"(/member/login\.jhtml)",
               [this](const httplib::Request &, httplib::Response &res) { handleLoginPage(res); });
    server.Post(R"(/member/login\.jhtml)",
                [this](const httplib::Request &req, httplib::Response &res) {
                    handleLoginSubmit(req, res);
                });
    server.Get(R"(/my_taobao\.htm)", [this](const httplib::Request &req, httplib::Response &res) {
        handleMemberPage(req, res, &WebPages::memberHome);
    });
    // The root shows the home page to a logged-in member and otherwise redirects to the login
    // form, like the member page.
    server.Get("/", [this](const httplib::Request &req, httplib::Response &res) {
        handleMemberPage(req, res, &WebPages::homePage);
    });
    // The notice page needs no session.
    server.Get(R"(/ie6\.htm)", [](const httplib::Request &, httplib::Response &res) {
        replyPage(res, WebPages::ie6Page());
    });
    // Builds one handler per page kind, so the four routes share handleOrderPage.
    const auto orderPage = [this](OrderPage kind) {
        return [this, kind](const httplib::Request &req, httplib::Response &res) {
            handleOrderPage(req, res, kind);
        };
    };
    server.Get(R"(/trade/itemlist/listBoughtItems\.htm)", orderPage(OrderPage::BoughtList));
    // The sold list is posted, unlike the other order pages.
    server.Post(R"(/trade/itemlist/list_sold_items\.htm)", orderPage(OrderPage::SoldList));
    server.Get(R"(/trade/detail/trade_item_detail\.htm)", orderPage(OrderPage::TaobaoDetail));
    server.Get(R"(/detail/orderdetail\.htm)", orderPage(OrderPage::TmallDetail));
    const auto consign = [this](const httplib::Request &req, httplib::Response &res) {
        handleConsign(req, res);
    };
    // GET shows the consign page for a trade, and POST submits its form; one handler tells them
    // apart by method.
    server.Get(R"(/user/consign\.htm)", consign);
    server.Post(R"(/user/consign\.htm)", consign);
}

// Order of decisions for one call: an injected failure comes first, then the signature check, then
// a refusal rule, and only then the method itself. Every call except an HTTP 500 is recorded once
// at the end with whether it was refused.
void SimServer::handleTop(const httplib::Request &req, httplib::Response &res)
{
    const TopRequest request = TopRequest::fromForm(QByteArray::fromStdString(req.body));
    const QString method = request.method();
    QByteArray xml;
    int holdSeconds = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        FailRule failure;
        // A matching fail rule is consumed here, even when it later produces a reply that the
        // signature check would have refused anyway.
        const bool failing = takeFailure(method, &failure);
        bool refused = true;
        // The 500 reply has no TOP XML at all; the call is still recorded, as refused, so a test
        // can count it.
        if (failing && failure.mode == FailMode::Http500) {
            m_requests.append(QJsonObject{{QStringLiteral("method"), method},
                                          {QStringLiteral("params"), request.toJson()},
                                          {QStringLiteral("refused"), true}});
            res.status = 500;
            res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>",
                            "text/html");
            return;
        }
        if (failing && failure.mode == FailMode::Ban) {
            // A ban answers with the ban error for its seconds and never reaches the check or the
            // method.
            xml = TopError::banned(failure.seconds).toXml();
        } else if (const auto error = m_check.check(request)) {
            xml = error->toXml();
        } else if (isRefused(request)) {
            xml = TopError::business(QStringLiteral("isv.logistics-offline-service-error:B150"),
                                     QStringLiteral("订单已申请退款,不能操作"))
                      .toXml();
        } else {
            const TopMethods::Outcome outcome = m_methods.call(request);
            xml = outcome.xml;
            refused = outcome.refused;
            // The state file is written only when the method reported a change.
            if (outcome.changed)
                writeState();
            // Delayed trades are paid only after a sold-list page that was actually served.
            // Because the XML is already built, that page does not contain them.
            if (!refused)
                arriveAfterPage(request);
        }
        m_requests.append(QJsonObject{{QStringLiteral("method"), method},
                                      {QStringLiteral("params"), request.toJson()},
                                      {QStringLiteral("refused"), refused}});
        // The call has already been carried out under the lock; only the reply is held back, and
        // holdBack is called after the lock is released so other requests proceed meanwhile.
        if (failing && failure.mode == FailMode::Slow)
            holdSeconds = failure.seconds;
    }
    // A slow answer: the request has been carried out; only its reply comes late.
    if (holdSeconds > 0)
        holdBack(holdSeconds);
    // The status stays 200 for TOP errors too; the error is in the XML body.
    res.set_content(xml.constData(), size_t(xml.size()), "text/xml;charset=utf-8");
}

// The first rule in insertion order whose method is empty or equal matches. Its count is
// decremented and the rule is removed at zero. Example: {ban, count 2} bans the next two matching
// calls and lets the third through.
bool SimServer::takeFailure(const QString &method, FailRule *rule)
{
    for (qsizetype i = 0; i < m_failRules.size(); ++i) {
        FailRule &candidate = m_failRules[i];
        if (!candidate.method.isEmpty() && candidate.method != method)
            continue;
        *rule = candidate;
        if (--candidate.count <= 0)
            m_failRules.removeAt(i);
        return true;
    }
    return false;
}

bool SimServer::isRefused(const TopRequest &request) const
{
    // The trade id is read from the call's tid parameter.
    return isRefused(request.text("tid"), request.method());
}

bool SimServer::isRefused(const QString &tid, const QString &method) const
{
    for (const RefuseRule &rule : m_refuseRules) {
        if (rule.tid != tid)
            continue;
        // A rule without a method covers every shipping call and the web consign form ("web"); a
        // rule with a method covers only that exact method name.
        if (rule.method.isEmpty() ? TopMethods::isSend(method) || method == QLatin1String("web")
                                  : rule.method == method)
            return true;
    }
    return false;
}

// Waits the full seconds unless stop() sets m_stopping first, so shutting down never waits out a
// slow reply.
void SimServer::holdBack(int seconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stopping; });
}

// Expects a JSON array of trades; any error from the shop is sent back as a 400, and on success
// the reply carries the new trade count.
void SimServer::handleAddTrades(const httplib::Request &req, httplib::Response &res)
{
    QJsonDocument document;
    if (!readJson(req, res, &document))
        return;
    if (!document.isArray())
        return replyBadRequest(res, QStringLiteral("expected a JSON array of trades"));
    std::lock_guard<std::mutex> lock(m_mutex);
    QString error;
    if (!m_shop.addTrades(document.array(), false, &error))
        return replyBadRequest(res, error);
    writeState();
    replyOk(res, QJsonObject{{QStringLiteral("trades"), m_shop.tradeCount()}});
}

// {"after_page": N, "trades": [...]}: the trades are paid right after the
// sold list's page N has been answered, as real orders arrive while a
// program reads the pages (the list is newest first, so the pages move).
void SimServer::handleArrive(const httplib::Request &req, httplib::Response &res)
{
    QJsonDocument document;
    if (!readJson(req, res, &document))
        return;
    const QJsonObject object = document.object();
    // A missing or non-numeric after_page reads as 0 and is refused below.
    const int page = object.value(QStringLiteral("after_page")).toInt(0);
    const QJsonArray trades = object.value(QStringLiteral("trades")).toArray();
    if (page < 1 || trades.isEmpty())
        return replyBadRequest(res, QStringLiteral("needs after_page >= 1 and trades"));
    std::lock_guard<std::mutex> lock(m_mutex);
    // Several arrivals may wait for the same page; arriveAfterPage pays one per served request of
    // that page.
    m_arrivals.append({page, trades});
    replyOk(res, QJsonObject{{QStringLiteral("waiting"), int(m_arrivals.size())}});
}

void SimServer::arriveAfterPage(const TopRequest &request)
{
    if (request.method() != QLatin1String("taobao.trades.sold.get"))
        return;
    // A missing page_no reads as 0, which never matches, since arrivals need page 1 or more.
    const int page = request.text("page_no").toInt();
    for (qsizetype i = 0; i < m_arrivals.size(); ++i) {
        if (m_arrivals.at(i).first != page)
            continue;
        QString error;
        // The first arrival waiting for this page is paid and removed, and the loop stops there.
        // Example: two arrivals for page 2 need two requests for page 2.
        m_shop.addTrades(m_arrivals.at(i).second, false, &error);
        m_arrivals.removeAt(i);
        writeState();
        return;
    }
}

void SimServer::handleFail(const httplib::Request &req, httplib::Response &res)
{
    QJsonDocument document;
    if (!readJson(req, res, &document))
        return;
    const QJsonObject object = document.object();
    const QString mode = object.value(QStringLiteral("mode")).toString();
    FailRule rule;
    // Default delays: a ban lasts 10 s, a slow reply waits 5 s, and an HTTP 500 uses no seconds,
    // so 0 is its fallback.
    int defaultSeconds = 0;
    if (mode == QLatin1String("ban")) {
        rule.mode = FailMode::Ban;
        defaultSeconds = 10;
    } else if (mode == QLatin1String("http500")) {
        rule.mode = FailMode::Http500;
    } else if (mode == QLatin1String("slow")) {
        rule.mode = FailMode::Slow;
        defaultSeconds = 5; // past the client's read time-out of 3.5 s
    } else {
        return replyBadRequest(res,
                               QStringLiteral("mode must be \"ban\", \"http500\" or \"slow\""));
    }
    // The count defaults to 1; an explicit value must be a whole number of at least 1.
    rule.count = wholeNumber(object, QStringLiteral("count"), 1, 1);
    if (rule.count < 0)
        return replyBadRequest(res, QStringLiteral("count must be a whole number of at least 1"));
    rule.seconds = wholeNumber(object, QStringLiteral("seconds"), defaultSeconds, 1);
    if (rule.seconds < 0)
        return replyBadRequest(res, QStringLiteral("seconds must be a whole number of at least 1"));
    // A missing method reads as empty, and an empty method matches every TOP call in takeFailure.
    rule.method = object.value(QStringLiteral("method")).toString();

    std::lock_guard<std::mutex> lock(m_mutex);
    m_failRules.append(rule);
    replyOk(res);
}

void SimServer::handleRefuse(const httplib::Request &req, httplib::Response &res)
{
    QJsonDocument document;
    if (!readJson(req, res, &document))
        return;
    const QJsonObject object = document.object();
    QString tid = object.value(QStringLiteral("tid")).toString();
    // A numeric tid is turned into its decimal text, so 1234 and "1234" make the same rule.
    if (object.value(QStringLiteral("tid")).isDouble())
        tid = QString::number(object.value(QStringLiteral("tid")).toInteger());
    if (tid.isEmpty())
        return replyBadRequest(res, QStringLiteral("a refusal needs a \"tid\""));

    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty method covers all shipping calls and the web form (see isRefused).
    m_refuseRules.append(RefuseRule{tid, object.value(QStringLiteral("method")).toString()});
    replyOk(res);
}

void SimServer::handleStop(httplib::Response &res)
{
    // The server is stopped from outside the handler, after this reply went out.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopRequested = true;
    }
    m_wake.notify_all();
    replyOk(res);
}

// Expects an array of accounts; the reply gives the number of accounts held afterwards.
void SimServer::handleWebAccounts(const httplib::Request &req, httplib::Response &res)
{
    QJsonDocument document;
    if (!readJson(req, res, &document))
        return;
    if (!document.isArray())
        return replyBadRequest(
            res, QStringLiteral("expected a JSON array of {\"member\", \"password\"}"));
    std::lock_guard<std::mutex> lock(m_mutex);
    QString error;
    if (!m_web.addAccounts(document.array(), &error))
        return replyBadRequest(res, error);
    replyOk(res, QJsonObject{{QStringLiteral("accounts"), m_web.accountCount()}});
}

// Every key is optional; nothing changes when one is bad. The reply holds
// the switches as they are afterwards, so {} reads them.
void SimServer::handleWebSwitch(const httplib::Request &req, httplib::Response &res)
{
    QJsonDocument document;
    if (!readJson(req, res, &document))
        return;
    if (!document.isObject())
        return replyBadRequest(res, QStringLiteral("expected a JSON object of switches"));
    // readSwitches checks every key before anything is applied, so a bad key leaves all switches
    // as they were.
    SimWeb::SwitchChange change;
    QString error;
    if (!SimWeb::readSwitches(document.object(), &change, &error))
        return replyBadRequest(res, error);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_web.applySwitches(change);
    }
    // The listener is stopped and started without the mutex: stopping waits
    // for the web handlers, which take it.
    if (change.unreachable && *change.unreachable) {
        // The listener is stopped after the switches are applied and the lock released.
        stopWeb();
    } else if (change.unreachable && startWeb(m_webPort) < 0) {
        // The switches above are already applied when this error is sent.
        return replyJson(
            res,
            QJsonDocument(QJsonObject{
                {QStringLiteral("error"),
                 QStringLiteral("cannot listen on 127.0.0.1:%1 again").arg(m_webPort.load())}}),
            500);
    }
    QJsonObject state;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        state = m_web.switchesJson();
    }
    // Reports the listener's real state, so a listener that ended by itself also reads as
    // unreachable.
    state.insert(QStringLiteral("unreachable"), !m_webServing);
    replyOk(res, state);
}

// Expects an array of bought orders; the reply gives how many are held afterwards.
void SimServer::handleWebBought(const httplib::Request &req, httplib::Response &res)
{
    QJsonDocument document;
    if (!readJson(req, res, &document))
        return;
    if (!document.isArray())
        return replyBadRequest(res, QStringLiteral("expected a JSON array of bought orders"));
    std::lock_guard<std::mutex> lock(m_mutex);
    QString error;
    if (!m_web.addBought(document.array(), &error))
        return replyBadRequest(res, error);
    replyOk(res, QJsonObject{{QStringLiteral("bought"), m_web.bought().count()}});
}

// The page to show is chosen under the lock and rendered outside it.
void SimServer::handleLoginPage(httplib::Response &res)
{
    WebPages::LoginPage page;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        page = m_web.pageToShow();
    }
    replyPage(res, WebPages::loginPage(page));
}

void SimServer::handleLoginSubmit(const httplib::Request &req, httplib::Response &res)
{
    const QHash<QString, QString> form = WebPages::readForm(QByteArray::fromStdString(req.body));
    SimWeb::LoginOutcome outcome;
    WebPages::LoginPage again;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Login is judged at the current UTC time; on refusal the page to show is chosen from the
        // reason while still under the lock.
        outcome = m_web.login(form, QDateTime::currentDateTimeUtc());
        if (!outcome.ok)
            again = m_web.pageAfterRefusal(outcome.reason);
    }
    if (!outcome.ok)
        return replyPage(res, WebPages::loginPage(again));

    // No Expires or Max-Age: the session ends with the browser's session.
    res.set_header(
        "Set-Cookie",
        (SimWeb::SessionCookie() + '=' + outcome.session + "; Path=/; HttpOnly").toStdString());
    // Each target redirects to a page on the web origin; the switch covers all three targets, and
    // each returns.
    switch (outcome.target) {
    case SimWeb::Target::MemberHome:
        return redirect(res, webAddress(QStringLiteral("/my_taobao.htm")));
    case SimWeb::Target::Ie6Notice:
        return redirect(res, webAddress(QStringLiteral("/ie6.htm")));
    case SimWeb::Target::QuickLogin:
        return redirect(res, webAddress(QStringLiteral(
                                 "/?style=mini&c_isScure=true&quicklogin=true&oslanguage=zh-CN")));
    }
}

// `page` renders the page for the logged-in member; without a session the browser is sent to the
// mini login form.
void SimServer::handleMemberPage(const httplib::Request &req, httplib::Response &res,
                                 QByteArray (*page)(const QString &member))
{
    const QString member = sessionMember(req);
    if (member.isEmpty())
        return redirect(res, webAddress(QStringLiteral("/member/login.jhtml?style=mini")));
    replyPage(res, page(member));
}

QString SimServer::sessionMember(const httplib::Request &req)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return sessionMemberLocked(req);
}

// An empty session maps to an empty member, which callers treat as not logged in.
QString SimServer::sessionMemberLocked(const httplib::Request &req) const
{
    return m_web.memberOf(sessionLocked(req));
}

// Each Cookie header is tried in turn; the first session value that belongs to a member wins, so
// stale cookies are skipped. Empty when none matches.
QByteArray SimServer::sessionLocked(const httplib::Request &req) const
{
    const auto cookies = req.headers.equal_range("Cookie");
    for (auto it = cookies.first; it != cookies.second; ++it) {
        const QByteArray session =
            WebPages::cookieValue(QByteArray::fromStdString(it->second), SimWeb::SessionCookie());
        if (!m_web.memberOf(session).isEmpty())
            return session;
    }
    return QByteArray();
}

void SimServer::handleOrderPage(const httplib::Request &req, httplib::Response &res, OrderPage kind)
{
    // The query is cut from the raw target, so the form reader gets it before the library decodes
    // it.
    const std::string::size_type mark = req.target.find('?');
    const QByteArray query = mark == std::string::npos
                                 ? QByteArray()
                                 : QByteArray::fromStdString(req.target.substr(mark + 1));
    const QByteArray body = QByteArray::fromStdString(req.body);
    // The sold list's filter comes as a posted form, every other page's in the query.
    const QHash<QString, QString> fields =
        WebPages::readForm(kind == OrderPage::SoldList ? body : query);
    const bool detail = kind == OrderPage::TaobaoDetail || kind == OrderPage::TmallDetail;

    QByteArray page;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const QByteArray session = sessionLocked(req);
        const QString member = m_web.memberOf(session);
        // Every request is recorded, including ones without a session and ones answered with an
        // error below.
        m_web.recordFetch(QJsonObject{
            {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            {QStringLiteral("method"), QString::fromStdString(req.method)},
            {QStringLiteral("path"), QString::fromStdString(req.path)},
            {QStringLiteral("query"), QString::fromUtf8(query)},
            {QStringLiteral("body"), QString::fromUtf8(body)},
            {QStringLiteral("member"), member}});
        // The one-shot detail error is taken only by detail pages, so list pages never use it up.
        if (detail && m_web.takeDetailError()) {
            // A detail page that does not load: the browser is sent to a port
            // of 127.0.0.1 where nothing listens (port 1), its connection is
            // refused, and it shows its own error page, as when Taobao cannot
            // be reached. The program then fetches the same page again.
            return redirect(res, "http://127.0.0.1:1/");
        }
        // Without a session, or with one the switch ends now, the login form
        // comes in place of the page, as Taobao's does after a time-out.
        if (member.isEmpty() || m_web.loseSession(session))
            page = WebPages::loginPage(m_web.pageInPlace());
        else
            page = orderPageLocked(kind, member, fields);
    }
    replyPage(res, page);
}

// Expects m_mutex held.
QByteArray SimServer::orderPageLocked(OrderPage kind, const QString &member,
                                      const QHash<QString, QString> &fields)
{
    // A member "shop:name" is a helper account of the shop "shop" and sees its orders.
    const QString shop = member.section(QLatin1Char(':'), 0, 0);
    const QString origin = webOrigin();
    switch (kind) {
    case OrderPage::BoughtList: {
        // Bought orders belong to the full member name, not to the shop part.
        const QList<WebOrder> orders =
            selectOrders(m_web.bought().ofMember(member), ListFilter::boughtList(fields));
        // No page parameters: the first page. A page past the end (or no
        // page at all) shows the first page again, its item active.
        bool isNumber = false;
        // Example: pageNum "abc", 0, or beyond the last page all become page 1.
        int number = fields.value(QStringLiteral("pageNum")).toInt(&isNumber);
        if (!isNumber || number < 1 || number > ListPage::pageCountOf(orders.size()))
            number = 1;
        return OrderPages::boughtList(member, ListPage::of(orders, number, m_web.repeatLinks()),
                                      origin, m_web.wrapPager());
    }
    case OrderPage::SoldList: {
        QList<WebOrder> trades;
        // The sold list holds every trade whose seller_nick is the shop, each shown with its last
        // shipment.
        for (const SimTrade &trade : m_shop.trades()) {
            if (trade.value(QStringLiteral("seller_nick")) == shop)
                trades.append(soldOrder(trade, m_shop.lastShipment(trade.tid())));
        }
        const QList<WebOrder> orders = selectOrders(trades, ListFilter::soldList(fields));
        // The site counts its pages from 1 and takes 0 (the program's first
        // request) for the first page too. A page past the end has no orders.
        const int number = qMax(fields.value(QStringLiteral("pageNum")).toInt(), 1);
        return OrderPages::soldList(member, ListPage::of(orders, number, m_web.repeatLinks()),
                                    origin, m_web.morePages());
    }
    case OrderPage::TaobaoDetail:
    case OrderPage::TmallDetail: {
        const QString id = fields.value(QStringLiteral("bizOrderId"));
        std::optional<WebOrder> order;
        // The member's bought orders are looked up first, then the shop's trades by id, shown only
        // if their seller is the member's shop.
        if (const WebOrder *bought = m_web.bought().find(member, id)) {
            order = *bought;
        } else if (const SimTrade *trade = m_shop.trade(id)) {
            if (trade->value(QStringLiteral("seller_nick")) == shop)
                order = soldOrder(*trade, m_shop.lastShipment(id));
        }
        // Each layout on its own address: a Tmall order is not shown at
        // Taobao's address, nor a Taobao order at Tmall's.
        const bool tmallPath = kind == OrderPage::TmallDetail;
        if (!order || (order->layout == WebOrder::Layout::Tmall) != tmallPath)
            return OrderPages::notFound(id);
        // The loading switch is taken by each detail page actually shown.
        return OrderPages::detail(*order, origin, m_web.takeLoading());
    }
    }
    return QByteArray();
}

// Like handleOrderPage, it records every request, replies with the login form when no session
// holds, and otherwise builds the page under the lock.
void SimServer::handleConsign(const httplib::Request &req, httplib::Response &res)
{
    const bool post = req.method == "POST";
    const std::string::size_type mark = req.target.find('?');
    const QByteArray query = mark == std::string::npos
                                 ? QByteArray()
                                 : QByteArray::fromStdString(req.target.substr(mark + 1));
    const QByteArray body = QByteArray::fromStdString(req.body);
    // The page is asked for by its query, the form posted in the body (GBK).
    const QHash<QString, QString> fields = WebPages::readForm(post ? body : query);

    QByteArray page;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const QByteArray session = sessionLocked(req);
        const QString member = m_web.memberOf(session);
        QJsonObject fetch{
            {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
            {QStringLiteral("method"), QString::fromStdString(req.method)},
            {QStringLiteral("path"), QString::fromStdString(req.path)},
            {QStringLiteral("query"), QString::fromUtf8(query)},
            {QStringLiteral("body"), QString::fromUtf8(body)},
            {QStringLiteral("member"), member}};
        // Only a POST carries a form to decode; a GET is recorded with the raw query alone.
        if (post) {
            // The submitted form decoded, so that a test reads what the
            // program's scripts filled in.
            const ConsignPage::Form form = ConsignPage::Form::read(fields);
            fetch.insert(QStringLiteral("fields"),
                         QJsonObject{{QStringLiteral("trade_id"), form.tradeId},
                                     {QStringLiteral("logisType"), form.logisType},
                                     {QStringLiteral("mailNo"), form.mailNo},
                                     {QStringLiteral("companyId"), form.companyId},
                                     {QStringLiteral("identCode1"), form.identCode1},
                                     {QStringLiteral("identCode2"), form.identCode2}});
        }
        m_web.recordFetch(fetch);
        if (member.isEmpty() || m_web.loseSession(session))
            page = WebPages::loginPage(m_web.pageInPlace());
        else
            page = consignLocked(post, member, fields);
    }
    replyPage(res, page);
}

QByteArray SimServer::consignLocked(bool post, const QString &member,
                                    const QHash<QString, QString> &fields)
{
    const QString shop = member.section(QLatin1Char(':'), 0, 0);
    // A POST takes the trade from the decoded form, and a GET from trade_id with surrounding
    // spaces removed.
    const QString tid = post ? ConsignPage::Form::read(fields).tradeId
                             : fields.value(QStringLiteral("trade_id")).trimmed();
    const SimTrade *trade = m_shop.trade(tid);
    // An unknown trade or one of another shop gives a failure reply to a POST and a not-found page
    // to a GET.
    if (!trade || trade->value(QStringLiteral("seller_nick")) != shop)
        return post ? ConsignPage::failure(QStringLiteral("没有找到订单 %1").arg(tid))
                    : ConsignPage::notFound(tid);
    if (!post)
        return ConsignPage::page(*trade, !m_web.takeConsignNoButtons());

    // Checks in order: the one-shot failure switch, refusal rules for "web", the trade's status,
    // then the form's own validation. The first that fails decides the reply.
    if (m_web.takeConsignFail())
        return ConsignPage::failure(QStringLiteral("系统繁忙，请稍后再试"));
    // The same refusals as the TOP shipping calls, in the same order.
    if (isRefused(tid, QStringLiteral("web")))
        return ConsignPage::failure(QStringLiteral("订单已申请退款,不能操作"));
    if (trade->status() != SimShop::WaitSellerSendGoods())
        return ConsignPage::failure(QStringLiteral("交易状态为%1,不能发货").arg(trade->status()));
    const ConsignPage::Decision decision = ConsignPage::decide(ConsignPage::Form::read(fields));
    if (!decision.refusal.isEmpty())
        return ConsignPage::failure(decision.refusal);
    // The shipment is recorded with method "web", so a test can tell it from a TOP shipping call.
    m_shop.ship(SimShipment{tid, QStringLiteral("web"), decision.outSid, decision.companyCode});
    writeState();
    return ConsignPage::success(tid);
}

std::string SimServer::webAddress(const QString &pathAndQuery) const
{
    return (webOrigin() + pathAndQuery).toStdString();
}

// Uses the web port as it is now, so redirects follow a restart that bound a new port.
QString SimServer::webOrigin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_webPort.load());
}
