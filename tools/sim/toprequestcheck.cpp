/*
 * Parses a TOP form body into its parameters and checks the common ones before any method runs:
 * app key, signature, timestamp and session. TopRequest keeps every name and value in the order
 * sent, repeats included, and answers lookups with the first occurrence of a name. TopRequestCheck
 * is built with the expected secret, session and app key, plus an optional fixed clock, and check
 * returns the first refusal it finds or nothing.
 */
#include "toprequestcheck.h"

#include <QCryptographicHash>

#include <algorithm>

TopRequest TopRequest::fromForm(const QByteArray &body)
{
    TopRequest request;
    // Traced: "a=1&&b&c=x%20y" gives a=1, b with an empty value, and c="x y"; the empty piece
    // between && is skipped.
    for (const QByteArray &piece : body.split('&')) {
        if (piece.isEmpty())
            continue;
        const qsizetype separator = piece.indexOf('=');
        if (separator < 0)
            request.m_parameters.append({decodeEscaped(piece), QByteArray()});
        else
            request.m_parameters.append(
                {decodeEscaped(piece.left(separator)), decodeEscaped(piece.mid(separator + 1))});
    }
    return request;
}

bool TopRequest::has(const char *name) const
{
    // True even for a parameter sent with an empty value, which raw alone cannot tell apart from
    // an absent one.
    return std::any_of(m_parameters.cbegin(), m_parameters.cend(),
                       [name](const Parameter &p) { return p.first == name; });
}

QByteArray TopRequest::raw(const char *name) const
{
    // The first occurrence of a repeated name wins; an absent name gives an empty array.
    for (const Parameter &parameter : m_parameters) {
        if (parameter.first == name)
            return parameter.second;
    }
    return QByteArray();
}

QJsonObject TopRequest::toJson() const
{
    QJsonObject object;
    for (const Parameter &parameter : m_parameters) {
        const QString name = QString::fromUtf8(parameter.first);
        // Keeps the first value of a repeated name, the same one raw returns.
        if (!object.contains(name))
            object.insert(name, QString::fromUtf8(parameter.second));
    }
    return object;
}

QByteArray TopRequest::decodeEscaped(const QByteArray &value)
{
    // Example: "a+b%2B" becomes "a b+".
    QByteArray withBlanks = value;
    withBlanks.replace('+', ' '); // before decoding, so that "%2B" stays a plus sign
    return QByteArray::fromPercentEncoding(withBlanks);
}

TopRequestCheck::TopRequestCheck(const QByteArray &secret, const QByteArray &session,
                                 const QByteArray &appKey, const QDateTime &clock)
    : m_secret(secret), m_session(session), m_appKey(appKey), m_clock(clock)
{}

std::optional<TopError> TopRequestCheck::check(const TopRequest &request) const
{
    // The order decides which refusal a bad request gets. The app key is checked only when one was
    // configured, then the signature, then the timestamp, and last the session, where an empty
    // value counts as missing.
    if (!m_appKey.isEmpty()) {
        if (!request.has("app_key"))
            return TopError::missingAppKey();
        if (request.raw("app_key") != m_appKey)
            return TopError::invalidAppKey();
    }
    if (!request.has("sign"))
        return TopError::missingSignature();
    // Exact comparison: the client writes upper-case digits, and a lower-case
    // signature is a fault worth seeing.
    if (request.raw("sign") != signatureOf(request, m_secret))
        return TopError::invalidSignature();
    if (!request.has("timestamp"))
        return TopError::missingTimestamp();
    // An invalid m_clock means the real current time; a valid one pins the clock.
    if (!timestampAccepted(request.raw("timestamp"),
                           m_clock.isValid() ? m_clock : QDateTime::currentDateTimeUtc()))
        return TopError::invalidTimestamp();
    if (request.raw("session").isEmpty())
        return TopError::missingSession();
    if (request.raw("session") != m_session)
        return TopError::invalidSession();
    return std::nullopt;
}

QByteArray TopRequestCheck::signatureOf(const TopRequest &request, const QByteArray &secret)
{
    QList<TopRequest::Parameter> signedParameters;
    for (const TopRequest::Parameter &parameter : request.parameters()) {
        // The sign parameter itself and every empty value are left out of the signature.
        if (parameter.first != "sign" && !parameter.second.isEmpty())
            signedParameters.append(parameter);
    }
    // Names are compared byte by byte. Because the sort is stable, repeated names keep their sent
    // order.
    std::stable_sort(signedParameters.begin(), signedParameters.end(),
                     [](const TopRequest::Parameter &a, const TopRequest::Parameter &b) {
                         return a.first < b.first;
                     });
    // MD5 over the secret, each name and value run together, then the secret again. For example,
    // b=2&a=1 hashes secret+"a1b2"+secret, written as upper-case hex.
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(secret);
    for (const TopRequest::Parameter &parameter : signedParameters) {
        md5.addData(parameter.first);
        md5.addData(parameter.second);
    }
    md5.addData(secret);
    return md5.result().toHex().toUpper();
}

bool TopRequestCheck::timestampAccepted(const QByteArray &timestamp, const QDateTime &now)
{
    QDateTime stamp =
        QDateTime::fromString(QString::fromUtf8(timestamp), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!stamp.isValid())
        return false;
    // The written time is read as UTC+8 whatever the process's zone, so 12:00:00 means 04:00:00
    // UTC. A difference of exactly 600 seconds is still accepted.
    stamp.setOffsetFromUtc(8 * 3600);
    return qAbs(stamp.secsTo(now)) <= 10 * 60;
}
