#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMultiMap>
#include <QProcess>
#include <QString>

// Runs the built parcelon-sim for an end-to-end test: starts it on free ports
// of 127.0.0.1, reads the two addresses it announces (TOP and web pages),
// posts TOP forms, web forms and control JSON to it and reads what it
// recorded. The process is ended when the object goes. Needs a
// QCoreApplication (QProcess).
class SimProcess
{
public:
    struct Options
    {
        QString secret = defaultSecret();
        QString session = defaultSession();
        QString appKey;          // empty: the simulator accepts any app_key
        QString stateFile;       // --state
        QString seedFile;        // --seed
        QString clock;           // --clock: the gateway's fixed time in Beijing time
        int port = 0;            // 0: a free port
        int webPort = 0;         // --web-port; 0: a free port
        QString webAccountsFile; // --web-accounts
        QString webBoughtFile;   // --web-bought
    };

    // An HTTP answer; status 0 when none came (time-out, refused connection).
    struct Reply
    {
        int status = 0;
        QByteArray body;
        // By lower-case name; a name sent twice is there twice.
        QMultiMap<QByteArray, QByteArray> headers;

        // The first value of a header; empty when it is missing.
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    // A 32-digit lower-case hexadecimal secret and a session key for tests.
    static QString defaultSecret();
    static QString defaultSession();
    // The parcelon-sim program built with the tests.
    static QString simPath();

    SimProcess();
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Starts the simulator and waits for its address line; false, with
    // errorString(), when the line does not come.
    bool start(const Options &options);
    bool start() { return start(Options()); }
    bool isRunning() const;
    const Options &options() const { return m_options; }
    int port() const { return m_port; }
    // http://127.0.0.1:PORT/router/rest
    QString url() const;
    int webPort() const { return m_webPort; }
    // http://127.0.0.1:WEBPORT, every web origin of the program's settings
    QString webOrigin() const;
    QString errorString() const { return m_error; }
    // What the simulator wrote to standard error so far.
    QString standardError();

    // Posts a form body, exactly as given, to the TOP address.
    Reply postTop(const QByteArray &form, int timeoutMs = 10000);
    Reply post(const QString &path, const QByteArray &body, const QByteArray &contentType,
               int timeoutMs = 10000);
    Reply get(const QString &path, int timeoutMs = 10000);
    // Requests to the web pages, as a browser that does not follow
    // redirects; `cookie` is sent as the Cookie header when not empty.
    Reply webGet(const QString &pathAndQuery, const QByteArray &cookie = {}, int timeoutMs = 10000);
    Reply webPost(const QString &path, const QByteArray &body, const QByteArray &contentType,
                  const QByteArray &cookie = {}, int timeoutMs = 10000);

    // The control endpoints; false when the simulator did not answer 200.
    bool addTrades(const QJsonArray &trades);
    // mode "ban", "http500" or "slow"; seconds 0 and an empty method leave
    // the simulator's defaults.
    bool fail(const QString &mode, int count = 1, int seconds = 0, const QString &method = {});
    bool refuse(const QString &tid, const QString &method = {});
    // The trades are paid right after the sold list's page `afterPage` is answered.
    bool arriveAfterPage(int afterPage, const QJsonArray &trades);
    QJsonArray requests();
    QJsonArray shipments();
    QJsonArray memos();
    QJsonArray trades();

    // The web side's control: accounts ({"member", "password"}), switches
    // ("captcha", "slider", "ie6", "noform", "detailErrors", "sessionLost",
    // "loading", "consignNoButtons", "consignFail": counts; "quicklogin",
    // "unreachable", "wrapPager", "morePages", "repeatLinks": true or false)
    // and the record of login submits.
    bool addWebAccounts(const QJsonArray &accounts);
    bool webSwitch(const QJsonObject &switches);
    QJsonArray webLogins();
    // Bought orders of the buyer accounts ({"member", "bizOrderId", "status",
    // "dealtime", …}; an order number already known is replaced), and the
    // record of the order list, detail and consign pages asked for ({"time",
    // "method", "path", "query", "body", "member"}; a posted consign form
    // also has "fields": trade_id, logisType, mailNo, companyId, identCode1
    // and identCode2 decoded).
    bool addWebBought(const QJsonArray &orders);
    QJsonArray webFetches();

    // Asks the simulator to stop and waits for it to end; true when it ended
    // by itself with exit code 0.
    bool stop(int timeoutMs = 10000);
    // Waits for the process to end; true when it ended with exit code 0.
    bool waitForExit(int timeoutMs = 10000);
    QProcess &process() { return m_process; }

private:
    QJsonArray getArray(const QString &path);
    bool postJson(const QString &path, const QJsonDocument &document);

    QProcess m_process;
    Options m_options;
    int m_port = -1;
    int m_webPort = -1;
    QString m_error;
    QByteArray m_standardError;
};
