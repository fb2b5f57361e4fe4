#include "simprocess.h"

#include <httplib.h>

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

constexpr int StartTimeoutMs = 15000;

void setTimeout(httplib::Client &client, int timeoutMs)
{
    const time_t seconds = timeoutMs / 1000;
    const time_t microseconds = (timeoutMs % 1000) * 1000;
    client.set_connection_timeout(seconds, microseconds);
    client.set_read_timeout(seconds, microseconds);
    client.set_write_timeout(seconds, microseconds);
}

SimProcess::Reply toReply(const httplib::Result &result)
{
    SimProcess::Reply reply;
    if (result) {
        reply.status = result->status;
        reply.body = QByteArray::fromStdString(result->body);
    }
    return reply;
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
    return QStringLiteral(PARCELON_SIM_PATH);
}

SimProcess::SimProcess() = default;

SimProcess::~SimProcess()
{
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
    m_options = options;
    m_port = -1;
    m_error.clear();
    m_standardError.clear();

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

    m_process.setProgram(simPath());
    m_process.setArguments(arguments);
    m_process.start();
    if (!m_process.waitForStarted(StartTimeoutMs)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(simPath(), m_process.errorString());
        return false;
    }

    static const QRegularExpression addressLine(
        QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)/router/rest$"));
    QByteArray output;
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!output.contains('\n')) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            m_error = QStringLiteral("parcelon-sim announced no address: %1")
                          .arg(standardError().trimmed());
            return false;
        }
        output += m_process.readAllStandardOutput();
    }
    const QString line = QString::fromUtf8(output.left(output.indexOf('\n')));
    const QRegularExpressionMatch match = addressLine.match(line);
    if (!match.hasMatch()) {
        m_error = QStringLiteral("unexpected first line of parcelon-sim: %1").arg(line);
        return false;
    }
    m_port = match.captured(1).toInt();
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

QString SimProcess::standardError()
{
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

bool SimProcess::addTrades(const QJsonArray &trades)
{
    return post(QStringLiteral("/sim/trades"), QJsonDocument(trades).toJson(QJsonDocument::Compact),
                "application/json")
               .status == 200;
}

bool SimProcess::arriveAfterPage(int afterPage, const QJsonArray &trades)
{
    return postJson(
        QStringLiteral("/sim/arrive"),
        QJsonObject{{QStringLiteral("after_page"), afterPage}, {QStringLiteral("trades"), trades}});
}

bool SimProcess::fail(const QString &mode, int count, int seconds, const QString &method)
{
    QJsonObject rule{{QStringLiteral("mode"), mode}, {QStringLiteral("count"), count}};
    if (seconds > 0)
        rule.insert(QStringLiteral("seconds"), seconds);
    if (!method.isEmpty())
        rule.insert(QStringLiteral("method"), method);
    return postJson(QStringLiteral("/sim/fail"), rule);
}

bool SimProcess::refuse(const QString &tid, const QString &method)
{
    QJsonObject rule{{QStringLiteral("tid"), tid}};
    if (!method.isEmpty())
        rule.insert(QStringLiteral("method"), method);
    return postJson(QStringLiteral("/sim/refuse"), rule);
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

bool SimProcess::stop(int timeoutMs)
{
    if (post(QStringLiteral("/sim/stop"), QByteArray(), "application/json").status != 200)
        return false;
    return waitForExit(timeoutMs);
}

bool SimProcess::waitForExit(int timeoutMs)
{
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs))
        return false;
    standardError();
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QJsonArray SimProcess::getArray(const QString &path)
{
    return QJsonDocument::fromJson(get(path).body).array();
}

bool SimProcess::postJson(const QString &path, const QJsonObject &object)
{
    return post(path, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json")
               .status == 200;
}
