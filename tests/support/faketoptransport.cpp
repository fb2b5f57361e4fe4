/*
 * Answers TOP posts for tests. post records each post, runs the duringPost hook, and then answers
 * from the queued script, else from defaultReply, else with a generated success XML for the posted
 * method. params decodes a posted form body, and methods reads the method of every post through
 * it.
 */
#include "faketoptransport.h"

#include "top/topclient.h"

TopHttpReply FakeTopTransport::post(const QString &url, const QByteArray &body, int timeoutMs)
{
    // Taken before the append, so index is this post's position in posts, counting from 0.
    const int index = int(posts.size());
    posts.append({url, body, timeoutMs});
    if (duringPost)
        duringPost(index);
    if (!m_script.isEmpty())
        return m_script.takeFirst();
    if (defaultReply)
        return *defaultReply;
    // The success reply is built from the method parameter of this very post.
    return ok(successXml(params(index).value(QStringLiteral("method"))));
}

QString FakeTopTransport::successXml(const QString &method)
{
    QString body;
    // Logistics methods get a shipping success, trades.sold.get an empty result, and every other
    // method a trade with tid 1.
    if (method.startsWith(QLatin1String("taobao.logistics.")))
        body = QStringLiteral("<shipping><is_success>true</is_success></shipping>");
    else if (method == QLatin1String("taobao.trades.sold.get"))
        body = QStringLiteral("<total_results>0</total_results>");
    else
        body = QStringLiteral("<trade><tid>1</tid></trade>");
    // The wrapping element comes from TopClient::responseElementOf, so it matches what the client
    // derives for the method.
    const QString root = TopClient::responseElementOf(method);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?><") + root +
           QLatin1Char('>') + body + QStringLiteral("</") + root + QLatin1Char('>');
}

TopHttpReply FakeTopTransport::ok(const QString &xml)
{
    TopHttpReply reply;
    reply.httpStatus = 200;
    reply.body = xml.toUtf8();
    return reply;
}

QString FakeTopTransport::errorXml(const QString &msg, const QString &subCode,
                                   const QString &subMsg)
{
    // The code is always 15. The three-string arg fills %1 to %3 in one pass, so a % sequence
    // inside msg is not substituted again.
    return QStringLiteral("<error_response><code>15</code><msg>%1</msg><sub_code>%2</sub_code>"
                          "<sub_msg>%3</sub_msg></error_response>")
        .arg(msg, subCode, subMsg);
}

void FakeTopTransport::answerError(const QString &msg, const QString &subCode,
                                   const QString &subMsg)
{
    answer(errorXml(msg, subCode, subMsg));
}

QMap<QString, QString> FakeTopTransport::params(int index) const
{
    // Read as the gateway reads a form: "+" is a blank, "%XX" a byte.
    const auto decoded = [](QByteArray text) {
        // The plus is replaced before percent-decoding, so an encoded %2B stays a literal plus:
        // "a+b%2Bc" becomes "a b+c".
        text.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
    };
    QMap<QString, QString> result;
    for (const QByteArray &pair : posts.at(index).body.split('&')) {
        const qsizetype separator = pair.indexOf('=');
        // Requiring separator > 0 skips pairs without "=" and pairs with an empty name. A repeated
        // name keeps its last value, since QMap::insert replaces.
        if (separator > 0)
            result.insert(decoded(pair.left(separator)), decoded(pair.mid(separator + 1)));
    }
    return result;
}

QStringList FakeTopTransport::methods() const
{
    QStringList result;
    for (int i = 0; i < posts.size(); ++i)
        result.append(params(i).value(QStringLiteral("method")));
    return result;
}
