#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Clock;
class DebugLog;
class TopTransport;

// The seller account's shop authorization a request is signed and sent with.
struct TopCredentials
{
    QString session; // TLOGIN.AccountSession
    QString appKey;  // TLOGIN.AccountAppKey, sent as app_key
    QString secret;  // the application secret that belongs to appKey
};

// Signs and posts TOP requests: the common parameters, the sorted request
// list, the MD5 signature and the form post with its time-out. Replies are
// kept as text and read with TextBetween by the callers; a reply is an error
// exactly when it contains "<error_response>".
class TopClient
{
public:
    // The read time-out of every post.
    static constexpr int ReadTimeoutMs = 3500;
    // Beijing time, in which the platform takes the request time stamp.
    static constexpr int BeijingOffsetSeconds = 8 * 3600;

    // "timestamp=" takes the time from `clock`.
    TopClient(TopTransport &transport, DebugLog &log, const Clock &clock, const QString &url);

    // The credentials of the next requests; the session and the secret are
    // masked in the debug log from now on.
    void setCredentials(const TopCredentials &credentials);
    const TopCredentials &credentials() const { return m_credentials; }

    // Adds the common parameters to the request's own lines ("name=value",
    // values as they are, not escaped), leaves out the lines without a value,
    // sorts, signs, appends "sign=", posts the lines as an escaped form,
    // and returns the reply, which is also kept as LastReply(). A post without
    // an HTTP answer, and an HTTP error status, give fixedErrorReply().
    QString call(const QStringList &ownParameters);

    QString LastReply() const { return m_lastReply; }
    void setLastReply(const QString &reply) { m_lastReply = reply; }
    void clearLastReply() { m_lastReply.clear(); }

    // The request list call() would post, signed, for the given own lines.
    QStringList signedRequest(const QStringList &ownParameters) const;
    // The form body of a request list: "name=value" pairs joined with "&",
    // names and values escaped with UrlEscape.
    static QByteArray formBody(const QStringList &request);
    // "yyyy-MM-dd hh:mm:ss" of a moment in Beijing time (GMT+8).
    static QString timestampOf(const QDateTime &moment);

    // MD5 over UTF-8 of secret + the lines without their first "=" and
    // without line ends + secret, as 32 upper-case hexadecimal digits.
    // `joined` is the sorted lines, each followed by CR LF.
    static QString SignTopRequest(const QString &joined, const QString &secret);
    // Percent-escaping of a form value: letters, digits and !$'()*-.@_ stay,
    // a blank becomes "+", every other byte %XX.
    static QString UrlEscape(const QByteArray &bytes);
    // "code:", "msg:", "sub_code:", "sub_msg:" lines of an error reply.
    static QString DescribeTopError(const QString &reply);

    static bool isErrorReply(const QString &reply);
    // Whether `body` is the gateway's answer to `method`: well-formed XML in
    // UTF-8 whose root is the method's response element with what a success
    // carries (the page's total for the trades, "is_success" true for a
    // shipment), or an error response. A proxy's page, cut-off XML or an
    // answer in another format is none.
    static bool isGatewayReply(const QString &method, const QByteArray &body);
    // "trades_sold_get_response" for "taobao.trades.sold.get".
    static QString responseElementOf(const QString &method);
    // msg + "," + sub_code + "," + sub_msg of a reply.
    static QString errorReason(const QString &reply);
    // "<error_response><msg>与淘宝网络通讯错误，请稍后重试.</msg></error_response>"
    static QString fixedErrorReply();
    // The request list as the debug log shows it: the session value masked.
    static QString maskedForLog(const QStringList &request);

private:
    TopTransport &m_transport;
    DebugLog &m_log;
    QString m_url;
    TopCredentials m_credentials;
    const Clock &m_clock;
    QString m_lastReply;
};
