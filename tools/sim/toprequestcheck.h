#pragma once

#include "topreply.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// One TOP request as the gateway reads it: the form's name=value pairs in
// the order they came, names and values decoded from the form's escaping
// ("%XX" and "+" for a blank), as UTF-8 bytes.
class TopRequest
{
public:
    using Parameter = QPair<QByteArray, QByteArray>;

    // Splits an "&"-joined form body and decodes each name and value; a
    // piece without "=" is a name with an empty value, empty pieces are
    // skipped.
    static TopRequest fromForm(const QByteArray &body);

    const QList<Parameter> &parameters() const { return m_parameters; }
    bool has(const char *name) const;
    // The decoded value (the first one when a name repeats).
    QByteArray raw(const char *name) const;
    // The value read as UTF-8.
    QString text(const char *name) const { return QString::fromUtf8(raw(name)); }
    QString method() const { return text("method"); }

    // {"name": "value", …} with the decoded values.
    QJsonObject toJson() const;

    // Decodes a form-escaped text, "+" standing for a blank.
    static QByteArray decodeEscaped(const QByteArray &value);

private:
    QList<Parameter> m_parameters;
};

// Checks the common parameters of a request: the signature over the
// application secret, the time stamp (Beijing time, at most ten minutes off
// the gateway's clock), the application key (when one is set) and the
// seller's session.
class TopRequestCheck
{
public:
    // `clock`: the gateway's fixed time, or invalid for the computer's clock.
    TopRequestCheck(const QByteArray &secret, const QByteArray &session, const QByteArray &appKey,
                    const QDateTime &clock = QDateTime());

    // The refusal TOP would answer, or nothing when the request may go on.
    std::optional<TopError> check(const TopRequest &request) const;

    // MD5 over secret + every parameter with a value except "sign", sorted by
    // name, each as name followed by its decoded value + secret; 32
    // upper-case hexadecimal digits.
    static QByteArray signatureOf(const TopRequest &request, const QByteArray &secret);

    // Whether a time stamp "yyyy-MM-dd hh:mm:ss" in Beijing time lies within
    // ten minutes of `now`.
    static bool timestampAccepted(const QByteArray &timestamp, const QDateTime &now);

private:
    QByteArray m_secret;
    QByteArray m_session;
    QByteArray m_appKey;
    QDateTime m_clock;
};
