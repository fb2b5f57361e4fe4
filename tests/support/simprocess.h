#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>

// Runs the built parcelon-sim for an end-to-end test: starts it on a free
// port of 127.0.0.1, reads the address it announces, posts TOP forms and
// control JSON to it and reads what it recorded. The process is ended when
// the object goes. Needs a QCoreApplication (QProcess).
class SimProcess
{
public:
    struct Options
    {
        QString secret = defaultSecret();
        QString session = defaultSession();
        QString appKey;    // empty: the simulator accepts any app_key
        QString stateFile; // --state
        QString seedFile;  // --seed
        QString clock;     // --clock: the gateway's fixed time in Beijing time
        int port = 0;      // 0: a free port
    };

    // An HTTP answer; status 0 when none came (time-out, refused connection).
    struct Reply
    {
        int status = 0;
        QByteArray body;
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
    QString errorString() const { return m_error; }
    // What the simulator wrote to standard error so far.
    QString standardError();

    // Posts a form body, exactly as given, to the TOP address.
    Reply postTop(const QByteArray &form, int timeoutMs = 10000);
    Reply post(const QString &path, const QByteArray &body, const QByteArray &contentType,
               int timeoutMs = 10000);
    Reply get(const QString &path, int timeoutMs = 10000);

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

    // Asks the simulator to stop and waits for it to end; true when it ended
    // by itself with exit code 0.
    bool stop(int timeoutMs = 10000);
    // Waits for the process to end; true when it ended with exit code 0.
    bool waitForExit(int timeoutMs = 10000);
    QProcess &process() { return m_process; }

private:
    QJsonArray getArray(const QString &path);
    bool postJson(const QString &path, const QJsonObject &object);

    QProcess m_process;
    Options m_options;
    int m_port = -1;
    QString m_error;
    QByteArray m_standardError;
};
