#pragma once

#include "topreply.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// One TOP request as it was posted: the form's name=value pairs in the order
// they came, names and values exactly as sent (the form is not
// percent-decoded; only the memo text is escaped by the client).
class TopRequest
{
public:
    using Parameter = QPair<QByteArray, QByteArray>;

    // Splits an "&"-joined form body; a piece without "=" is a name with an
    // empty value, empty pieces are skipped.
    static TopRequest fromForm(const QByteArray &body);

    const QList<Parameter> &parameters() const { return m_parameters; }
    bool has(const char *name) const;
    // The value as sent (the first one when a name repeats).
    QByteArray raw(const char *name) const;
    // The value read as UTF-8.
    QString text(const char *name) const { return QString::fromUtf8(raw(name)); }
    QString method() const { return text("method"); }

    // {"name": "value", …} with the values as sent.
    QJsonObject toJson() const;

    // Decodes a percent-escaped value, "+" standing for a blank.
    static QString decodeEscaped(const QByteArray &value);

private:
    QList<Parameter> m_parameters;
};

// Checks the common parameters of a request: the signature over the
// application secret, the application key (when one is set) and the seller's
// session.
class TopRequestCheck
{
public:
    TopRequestCheck(const QByteArray &secret, const QByteArray &session, const QByteArray &appKey);

    // The refusal TOP would answer, or nothing when the request may go on.
    std::optional<TopError> check(const TopRequest &request) const;

    // MD5 over secret + every parameter except "sign", sorted by name, each
    // as name followed by value + secret; 32 upper-case hexadecimal digits.
    static QByteArray signatureOf(const TopRequest &request, const QByteArray &secret);

private:
    QByteArray m_secret;
    QByteArray m_session;
    QByteArray m_appKey;
};
