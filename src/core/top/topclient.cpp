#include "topclient.h"

#include "platform/clock.h"
#include "session/debuglog.h"
#include "text/texthelpers.h"
#include "toptransport.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// Request parameters whose values are secrets: the log shows only their start.
bool isSecretParameter(const QString &name)
{
    return name == QLatin1String("session") || name == QLatin1String("refresh_token");
}

// The method a request list calls ("method=…").
QString methodOf(const QStringList &request)
{
    for (const QString &line : request) {
        if (line.startsWith(QLatin1String("method=")))
            return line.mid(7);
    }
    return QString();
}

bool isSuccessStatus(int httpStatus)
{
    return httpStatus >= 200 && httpStatus < 300;
}

} // namespace

TopClient::TopClient(TopTransport &transport, DebugLog &log, const Clock &clock, const QString &url)
    : m_transport(transport), m_log(log), m_url(url), m_clock(clock)
{}

void TopClient::setCredentials(const TopCredentials &credentials)
{
    m_credentials = credentials;
    m_log.addSecret(credentials.session, DebugLog::SecretShown::Start);
    m_log.addSecret(credentials.secret, DebugLog::SecretShown::Nothing);
}

QString TopClient::timestampOf(const QDateTime &moment)
{
    // The platform takes the time in Beijing time, whatever the zone of the
    // computer, and refuses a request more than ten minutes off its clock.
    return moment.toOffsetFromUtc(BeijingOffsetSeconds)
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QStringList TopClient::signedRequest(const QStringList &ownParameters) const
{
    const QStringList common = {QStringLiteral("session=") + m_credentials.session,
                                QStringLiteral("timestamp=") + timestampOf(m_clock.now()),
                                QStringLiteral("format=xml"),
                                QStringLiteral("app_key=") + m_credentials.appKey,
                                QStringLiteral("v=2.0"),
                                QStringLiteral("sign_method=md5")};
    // A parameter without a value is neither sent nor signed, as the
    // platform's own clients do.
    QStringList request;
    for (const QString &line : ownParameters + common) {
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        if (separator < 0 || separator + 1 < line.size())
            request.append(line);
    }

    // Whole lines, letter case ignored; for the names this program sends that
    // is the order of the parameter names, which the platform signs in. Lines
    // equal but for case keep a fixed order so the signature is repeatable.
    std::stable_sort(request.begin(), request.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });

    // The values are signed as they are; only the body that carries them is
    // escaped.
    QString joined;
    for (const QString &line : std::as_const(request))
        joined += line + LineEnd;
    request << QStringLiteral("sign=") + SignTopRequest(joined, m_credentials.secret);
    return request;
}

QByteArray TopClient::formBody(const QStringList &request)
{
    QByteArray body;
    for (const QString &line : request) {
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        if (!body.isEmpty())
            body += '&';
        if (separator < 0) {
            body += UrlEscape(line.toUtf8()).toLatin1();
            continue;
        }
        body += UrlEscape(line.left(separator).toUtf8()).toLatin1() + '=' +
                UrlEscape(line.mid(separator + 1).toUtf8()).toLatin1();
    }
    return body;
}

QString TopClient::call(const QStringList &ownParameters)
{
    m_lastReply.clear();
    const QStringList request = signedRequest(ownParameters);
    const bool logging = m_log.isVisible();
    const QString shownRequest = maskedForLog(request);
    if (logging) {
        m_log.append(shownRequest);
        m_log.append(QStringLiteral("Request URL:") + m_url + QLatin1Char('?') + shownRequest);
    }

    // The body is the form, every name and value escaped.
    const QByteArray body = formBody(request);

    const TopHttpReply answer = m_transport.post(m_url, body, ReadTimeoutMs);
    QString reply;
    if (answer.httpStatus == 0) {
        // No HTTP answer at all. An empty reply would read as success to the
        // callers (a shipment marked as done), so it becomes the error reply.
        if (logging) {
            const QString why =
                answer.failure.isEmpty() ? QStringLiteral("no answer") : answer.failure;
            m_log.append(QStringLiteral("TOP post failed: ") + why);
        }
        reply = fixedErrorReply();
    } else if (!isSuccessStatus(answer.httpStatus)) {
        if (logging) {
            m_log.append(QStringLiteral("HTTP ") + QString::number(answer.httpStatus) + LineEnd +
                         QString::fromUtf8(answer.body));
        }
        reply = fixedErrorReply();
    } else {
        reply = QString::fromUtf8(answer.body);
        if (reply.trimmed().isEmpty()) {
            // The platform always answers with an XML text; an empty body is a
            // broken answer and must not pass for an accepted request.
            if (logging)
                m_log.append(QStringLiteral("TOP post failed: empty reply"));
            reply = fixedErrorReply();
        } else if (!isGatewayReply(methodOf(request), answer.body)) {
            // Only the gateway's own answer counts: a proxy's page or cut-off
            // XML must not pass for an accepted request (a shipment marked
            // done, the stored orders replaced by nothing).
            m_log.append(QStringLiteral("TOP reply not understood: ") + reply.left(300));
            reply = fixedErrorReply();
        }
    }

    m_lastReply = reply;
    if (logging)
        m_log.append(reply);
    return reply;
}

QString TopClient::SignTopRequest(const QString &joined, const QString &secret)
{
    // Each line loses the "=" after its name (an "=" inside the value stays),
    // and the lines follow one another without line ends.
    QString pairs;
    const QStringList lines = joined.split(LineEnd);
    for (const QString &line : lines) {
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        pairs += separator < 0 ? line : line.left(separator) + line.mid(separator + 1);
    }
    const QByteArray digest =
        QCryptographicHash::hash((secret + pairs + secret).toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex()).toUpper();
}

QString TopClient::UrlEscape(const QByteArray &bytes)
{
    static const char Hex[] = "0123456789ABCDEF";
    QString escaped;
    escaped.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        const bool kept = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                          (b >= 'a' && b <= 'z') || b == '!' || b == '$' || b == '\'' || b == '(' ||
                          b == ')' || b == '*' || b == '-' || b == '.' || b == '@' || b == '_';
        if (kept) {
            escaped += QLatin1Char(c);
        } else if (b == ' ') {
            escaped += QLatin1Char('+');
        } else {
            escaped += QLatin1Char('%');
            escaped += QLatin1Char(Hex[b >> 4]);
            escaped += QLatin1Char(Hex[b & 0x0F]);
        }
    }
    return escaped;
}

QString TopClient::DescribeTopError(const QString &reply)
{
    const QString code = TextBetween(reply, QStringLiteral("<code>"), QStringLiteral("</code>"));
    if (code.isEmpty())
        return LineEnd + reply;
    return LineEnd + QStringLiteral("code:") + code + LineEnd + QStringLiteral("msg:") +
           TextBetween(reply, QStringLiteral("<msg>"), QStringLiteral("</msg>")) + LineEnd +
           QStringLiteral("sub_code:") +
           TextBetween(reply, QStringLiteral("<sub_code>"), QStringLiteral("</sub_code>")) +
           LineEnd + QStringLiteral("sub_msg:") +
           TextBetween(reply, QStringLiteral("<sub_msg>"), QStringLiteral("</sub_msg>")) + LineEnd;
}

QString TopClient::responseElementOf(const QString &method)
{
    QString name = method;
    if (name.startsWith(QLatin1String("taobao.")))
        name.remove(0, 7);
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    return name + QStringLiteral("_response");
}

bool TopClient::isGatewayReply(const QString &method, const QByteArray &body)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    if (utf8.hasError())
        return false;
    const QString expectedRoot = responseElementOf(method);
    const bool shipment = method == QLatin1String("taobao.logistics.offline.send") ||
                          method == QLatin1String("taobao.logistics.consign.resend") ||
                          method == QLatin1String("taobao.logistics.dummy.send");
    const bool tradesPage = method == QLatin1String("taobao.trades.sold.get");
    QXmlStreamReader xml(text);
    QString root;
    bool shipped = false;
    bool hasTotal = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        if (root.isEmpty()) {
            root = name;
            if (root != expectedRoot && root != QLatin1String("error_response"))
                return false;
        } else if (name == QLatin1String("is_success")) {
            shipped = xml.readElementText().trimmed() == QLatin1String("true");
        } else if (name == QLatin1String("total_results")) {
            hasTotal = true;
        }
    }
    if (xml.hasError() || root.isEmpty())
        return false;
    if (root == QLatin1String("error_response"))
        return true;
    return (!shipment || shipped) && (!tradesPage || hasTotal);
}

bool TopClient::isErrorReply(const QString &reply)
{
    return reply.contains(QStringLiteral("<error_response>"));
}

QString TopClient::errorReason(const QString &reply)
{
    return TextBetween(reply, QStringLiteral("<msg>"), QStringLiteral("</msg>")) +
           QLatin1Char(',') +
           TextBetween(reply, QStringLiteral("<sub_code>"), QStringLiteral("</sub_code>")) +
           QLatin1Char(',') +
           TextBetween(reply, QStringLiteral("<sub_msg>"), QStringLiteral("</sub_msg>"));
}

QString TopClient::fixedErrorReply()
{
    return QStringLiteral(
        "<error_response><msg>与淘宝网络通讯错误，请稍后重试.</msg></error_response>");
}

QString TopClient::maskedForLog(const QStringList &request)
{
    QStringList shown;
    shown.reserve(request.size());
    for (const QString &line : request) {
        const qsizetype separator = line.indexOf(QLatin1Char('='));
        if (separator > 0 && isSecretParameter(line.left(separator)))
            shown << line.left(separator + 1) + DebugLog::maskedValue(line.mid(separator + 1));
        else
            shown << line;
    }
    return shown.join(LineEnd);
}
