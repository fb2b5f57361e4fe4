/*
 * Turns replies into the XML the TOP gateway sends. TopError's factories fix each refusal's code,
 * message and sub fields, and toXml writes them as an error_response. topSuccessXml wraps a
 * handler's body in the method's response element. Both put the same declaration first and encode
 * as UTF-8, while xmlElement and xmlText escape the text that handlers place in bodies.
 */
#include "topreply.h"

namespace {

const char *const XmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

} // namespace

QByteArray TopError::toXml() const
{
    // Example: missingMethod yields the declaration then
    // <error_response><code>21</code><msg>Missing method</msg></error_response>; business refusals
    // also get sub_code and sub_msg.
    QString xml = QStringLiteral("<error_response>") +
                  xmlElement(QStringLiteral("code"), QString::number(code)) +
                  xmlElement(QStringLiteral("msg"), msg);
    // Platform refusals come without sub code, as TOP sends them.
    if (!subCode.isEmpty() || !subMsg.isEmpty())
        xml += xmlElement(QStringLiteral("sub_code"), subCode) +
               xmlElement(QStringLiteral("sub_msg"), subMsg);
    xml += QStringLiteral("</error_response>");
    return QByteArray(XmlDeclaration) + xml.toUtf8();
}

TopError TopError::missingMethod()
{
    return {21, QStringLiteral("Missing method"), {}, {}};
}

TopError TopError::invalidMethod(const QString &method)
{
    // Unlike the other platform refusals, this one carries a sub code, and its sub message names
    // the unknown method.
    return {22, QStringLiteral("Invalid method"), QStringLiteral("isv.method-not-exist"),
            QStringLiteral("no such method: %1").arg(method)};
}

TopError TopError::missingSignature()
{
    return {24, QStringLiteral("Missing signature"), {}, {}};
}

TopError TopError::invalidSignature()
{
    return {25, QStringLiteral("Invalid signature"), {}, {}};
}

TopError TopError::missingSession()
{
    return {26, QStringLiteral("Missing session"), {}, {}};
}

TopError TopError::invalidSession()
{
    return {27, QStringLiteral("Invalid session"), QStringLiteral("invalid-sessionkey"),
            QStringLiteral("SessionKey非法")};
}

TopError TopError::missingTimestamp()
{
    return {31, QStringLiteral("Missing timestamp"), {}, {}};
}

// The gateway allows the client's clock ten minutes either way, in Beijing time.
TopError TopError::invalidTimestamp()
{
    return {32, QStringLiteral("Invalid timestamp"), {}, {}};
}

TopError TopError::missingAppKey()
{
    return {28, QStringLiteral("Missing app key"), {}, {}};
}

TopError TopError::invalidAppKey()
{
    return {29, QStringLiteral("Invalid app Key"), {}, {}};
}

TopError TopError::missingArgument(const QString &name)
{
    // The parameter name appears in msg, sub_code and sub_msg alike.
    return {40, QStringLiteral("Missing required arguments:%1").arg(name),
            QStringLiteral("isv.missing-parameter:%1").arg(name),
            QStringLiteral("缺少必选参数:%1").arg(name)};
}

TopError TopError::invalidArgument(const QString &name, const QString &why)
{
    // As with code 40 the name goes into msg and sub_code, but the sub message is the caller's
    // reason.
    return {41, QStringLiteral("Invalid arguments:%1").arg(name),
            QStringLiteral("isv.invalid-parameter:%1").arg(name), why};
}

TopError TopError::banned(int seconds)
{
    // Code 7, the only refusal whose sub message carries a number supplied by the caller.
    return {7, QStringLiteral("App Call Limited"),
            QStringLiteral("accesscontrol.limited-by-app-access-count"),
            QStringLiteral("This ban will last for %1 more seconds").arg(seconds)};
}

TopError TopError::business(const QString &subCode, const QString &subMsg)
{
    return {15, QStringLiteral("Remote service error"), subCode, subMsg};
}

QByteArray topSuccessXml(const QString &method, const QString &body)
{
    QString name = method;
    if (name.startsWith(QLatin1String("taobao.")))
        name.remove(0, 7);
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    name += QLatin1String("_response");
    return QByteArray(XmlDeclaration) + (QLatin1Char('<') + name + QLatin1Char('>') + body +
                                         QLatin1String("</") + name + QLatin1Char('>'))
                                            .toUtf8();
}

QString xmlText(const QString &text)
{
    // Element text needs only these three; quotes stay as they are.
    QString escaped;
    escaped.reserve(text.size());
    // Example: a<b & c becomes a&lt;b &amp; c.
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QString xmlElement(const QString &name, const QString &text)
{
    // The name is written as given, so it must already be a valid element name; only the text is
    // escaped.
    return QLatin1Char('<') + name + QLatin1Char('>') + xmlText(text) + QLatin1String("</") + name +
           QLatin1Char('>');
}
