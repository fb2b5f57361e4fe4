#include "faketoptransport.h"

TopHttpReply FakeTopTransport::post(const QString &url, const QByteArray &body, int timeoutMs)
{
    const int index = int(posts.size());
    posts.append({url, body, timeoutMs});
    if (duringPost)
        duringPost(index);
    return m_script.isEmpty() ? defaultReply : m_script.takeFirst();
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
        text.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
    };
    QMap<QString, QString> result;
    for (const QByteArray &pair : posts.at(index).body.split('&')) {
        const qsizetype separator = pair.indexOf('=');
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
