/*
 * Runs the simulator as a child process and talks to it over HTTP through httplib. start builds
 * the command line from Options and waits for two announcement lines that give the TOP port and
 * the web port. post and get reach the TOP port, and the web methods reach the web port. The /sim/
 * control paths seed trades, inject failures and read back what the simulator recorded. stop asks
 * it to exit and then waits for a clean exit, while the destructor terminates, then kills, a
 * process still running.
 */
#include "simprocess.h"

#include <httplib.h>

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace {

// Bounds both the process start and the whole wait for the address lines.
constexpr int StartTimeoutMs = 15000;

void setTimeout(httplib::Client &client, int timeoutMs)
{
    // httplib takes seconds plus microseconds: 2500 ms gives 2 s and 500000 µs, applied to
    // connect, read and write alike.
    const time_t seconds = timeoutMs / 1000;
    const time_t microseconds = (timeoutMs % 1000) * 1000;
    client.set_connection_timeout(seconds, microseconds);
    client.set_read_timeout(seconds, microseconds);
    client.set_write_timeout(seconds, microseconds);
}

SimProcess::Reply toReply(const httplib::Result &result)
{
    SimProcess::Reply reply;
    // A failed request, such as no connection or a timeout, leaves the Reply as
    // default-constructed.
    if (result) {
        reply.status = result->status;
        reply.body = QByteArray::fromStdString(result->body);
        // Header names are lowercased, so lookups need not match the server's casing.
        for (const auto &header : result->headers)
            reply.headers.insert(QByteArray::fromStdString(header.first).toLower(),
                                 QByteArray::fromStdString(header.second));
    }
    return reply;
}

httplib::Headers cookieHeader(const QByteArray &cookie)
{
    // An empty cookie sends no Cookie header at all.
    if (cookie.isEmpty())
        return {};
    return {{"Cookie", cookie.toStdString()}};
}

} // namespace

QString SimProcess::defaultSecret()
{
    return QStringLiteral("0123456789abcdef0123456789abcdef");
}

QString SimProcess::defaultSession()
{
    return QStringLiteral("6100e24b3f2f7c1fa7e8d9c2b1a0test");
}

QString SimProcess::simPath()
{
    // The path is fixed at build time by the PARCELON_SIM_PATH macro.
    return QStringLiteral(PARCELON_SIM_PATH);
}

SimProcess::SimProcess() = default;

SimProcess::~SimProcess()
{
    // Sends a polite terminate first and allows 5 s, then kills and waits up to another 5 s.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool SimProcess::start(const Options &options)
{
    // Ports and errors are reset first, so after a failed start both ports read -1 and url shows
    // port -1.
    m_options = options;
    m_port = -1;
    m_webPort = -1;
    m_error.clear();
    m_standardError.clear();

    // Secret, session and port are always passed; each other option is added only when set, and
    // the web port only when nonzero.
    QStringList arguments{QStringLiteral("--secret"),  options.secret,
                          QStringLiteral("--session"), options.session,
                          QStringLiteral("--port"),    QString::number(options.port)};
    if (!options.appKey.isEmpty())
        arguments << QStringLiteral("--appkey") << options.appKey;
    if (!options.clock.isEmpty())
        arguments << QStringLiteral("--clock") << options.clock;
    if (!options.stateFile.isEmpty())
        arguments << QStringLiteral("--state") << options.stateFile;
    if (!options.seedFile.isEmpty())
        arguments << QStringLiteral("--seed") << options.seedFile;
    if (options.webPort != 0)
        arguments << QStringLiteral("--web-port") << QString::number(options.webPort);
    if (!options.webAccountsFile.isEmpty())
        arguments << QStringLiteral("--web-accounts") << options.webAccountsFile;
    if (!options.webBoughtFile.isEmpty())
        arguments << QStringLiteral("--web-bought") << options.webBoughtFile;

    m_process.setProgram(simPath());
    m_process.setArguments(arguments);
    m_process.start();
    if (!m_process.waitForStarted(StartTimeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(simPath(), m_process.errorString());
        return false;
    }

    // Two lines: the TOP address, then the web pages' origin.
    static const QRegularExpression topLine(
        QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)/router/rest$"));
    static const QRegularExpression webLine(
        QStringLiteral("^web on http://127\\.0\\.0\\.1:(\\d+)$"));
    QByteArray output;
    const QDeadlineTimer deadline(StartTimeoutMs);
    // Reads until at least two newlines have arrived. The single deadline bounds the total wait to
    // 15 s rather than each read, and lines past the second are ignored.
    while (output.count('\n') < 2) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            // The error carries the standard error gathered so far, which usually explains the
            // failure.
            m_error = QStringLiteral("parcelon-sim announced no addresses: %1")
                          .arg(standardError().trimmed());
            return false;
        }
        output += m_process.readAllStandardOutput();
    }
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    // The first line must be the TOP address and the second the web origin; swapped lines fail.
    const QRegularExpressionMatch top = topLine.match(lines.at(0));
    const QRegularExpressionMatch web = webLine.match(lines.at(1));
    if (!top.hasMatch() || !web.hasMatch()) {
        m_error = QStringLiteral("unexpected address lines of parcelon-sim: %1 / %2")
                      .arg(lines.at(0), lines.at(1));
        return false;
    }
    m_port = top.captured(1).toInt();
    m_webPort = web.captured(1).toInt();
    return true;
}

bool SimProcess::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

QString SimProcess::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/router/rest").arg(m_port);
}

QString SimProcess::webOrigin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_webPort);
}

QString SimProcess::standardError()
{
    // readAllStandardError drains Qt's buffer, so the text is accumulated across calls to keep it
    // whole.
    m_standardError += m_process.readAllStandardError();
    return QString::fromUtf8(m_standardError);
}

SimProcess::Reply SimProcess::postTop(const QByteArray &form, int timeoutMs)
{
    return post(QStringLiteral("/router/rest"), form, "application/x-www-form-urlencoded",
                timeoutMs);
}

SimProcess::Reply SimProcess::post(const QString &path, const QByteArray &body,
                                   const QByteArray &contentType, int timeoutMs)
{
    // A fresh client per call, on the TOP port; control paths under /sim/ go through here too.
    httplib::Client client("127.0.0.1", m_port);
    setTimeout(client, timeoutMs);
    return toReply(client.Post(path.toStdString(), body.constData(), size_t(body.size()),
                               contentType.toStdString()));
}

SimProcess::Reply SimProcess::get(const QString &path, int timeoutMs)
{
    httplib::Client client("127.0.0.1", m_port);
    setTimeout(client, timeoutMs);
    return toReply(client.Get(path.toStdString()));
}

SimProcess::Reply SimProcess::webGet(const QString &pathAndQuery, const QByteArray &cookie,
                                     int timeoutMs)
{
    // The web methods use the web port, not the TOP port.
    httplib::Client client("127.0.0.1", m_webPort);
    setTimeout(client, timeoutMs);
    return toReply(client.Get(pathAndQuery.toStdString(), cookieHeader(cookie)));
}

SimProcess::Reply SimProcess::webPost(const QString &path, const QByteArray &body,
                                      const QByteArray &contentType, const QByteArray &cookie,
                                      int timeoutMs)
{
    httplib::Client client("127.0.0.1", m_webPort);
    setTimeout(client, timeoutMs);
    return toReply(client.Post(path.toStdString(), cookieHeader(cookie), body.constData(),
                               size_t(body.size()), contentType.toStdString()));
}

bool SimProcess::addTrades(const QJsonArray &trades)
{
    return postJson(QStringLiteral("/sim/trades"), QJsonDocument(trades));
}

bool SimProcess::arriveAfterPage(int afterPage, const QJsonArray &trades)
{
    return postJson(QStringLiteral("/sim/arrive"),
                    QJsonDocument(QJsonObject{{QStringLiteral("after_page"), afterPage},
                                              {QStringLiteral("trades"), trades}}));
}

bool SimProcess::fail(const QString &mode, int count, int seconds, const QString &method)
{
    // Seconds and method are sent only when positive or non-empty, so the simulator sees them
    // absent otherwise.
    QJsonObject rule{{QStringLiteral("mode"), mode}, {QStringLiteral("count"), count}};
    if (seconds > 0)
        rule.insert(QStringLiteral("seconds"), seconds);
    if (!method.isEmpty())
        rule.insert(QStringLiteral("method"), method);
    return postJson(QStringLiteral("/sim/fail"), QJsonDocument(rule));
}

bool SimProcess::refuse(const QString &tid, const QString &method)
{
    QJsonObject rule{{QStringLiteral("tid"), tid}};
    if (!method.isEmpty())
        rule.insert(QStringLiteral("method"), method);
    return postJson(QStringLiteral("/sim/refuse"), QJsonDocument(rule));
}

QJsonArray SimProcess::requests()
{
    return getArray(QStringLiteral("/sim/requests"));
}

QJsonArray SimProcess::shipments()
{
    return getArray(QStringLiteral("/sim/shipments"));
}

QJsonArray SimProcess::memos()
{
    return getArray(QStringLiteral("/sim/memos"));
}

QJsonArray SimProcess::trades()
{
    return getArray(QStringLiteral("/sim/trades"));
}

bool SimProcess::addWebAccounts(const QJsonArray &accounts)
{
    return postJson(QStringLiteral("/sim/web/accounts"), QJsonDocument(accounts));
}

bool SimProcess::webSwitch(const QJsonObject &switches)
{
    return postJson(QStringLiteral("/sim/web/switch"), QJsonDocument(switches));
}

QJsonArray SimProcess::webLogins()
{
    return getArray(QStringLiteral("/sim/web/logins"));
}

bool SimProcess::addWebBought(const QJsonArray &orders)
{
    return postJson(QStringLiteral("/sim/web/bought"), QJsonDocument(orders));
}

QJsonArray SimProcess::webFetches()
{
    return getArray(QStringLiteral("/sim/web/fetches"));
}

bool SimProcess::stop(int timeoutMs)
{
    // Without an HTTP 200 answer to /sim/stop, it returns false and does not wait.
    if (post(QStringLiteral("/sim/stop"), QByteArray(), "application/json").status != 200)
        return false;
    return waitForExit(timeoutMs);
}

bool SimProcess::waitForExit(int timeoutMs)
{
    // An already exited process skips the wait; success needs a normal exit with code 0.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return false;
    // Drains the remaining standard error so that standardError() still returns it after exit.
    standardError();
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QJsonArray SimProcess::getArray(const QString &path)
{
    // A failed request or a body that is not a JSON array gives an empty array.
    return QJsonDocument::fromJson(get(path).body).array();
}

bool SimProcess::postJson(const QString &path, const QJsonDocument &document)
{
    // Success means only that the simulator answered HTTP 200.
    return post(path, document.toJson(QJsonDocument::Compact), "application/json").status == 200;
}
