#include "pagetext.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// How far into a page a <meta> charset is looked for (browsers look at the
// first 1024 bytes; pages written by hand put it later at times).
constexpr qsizetype MetaScanBytes = 4096;

QByteArray charsetParameter(const QByteArray &contentType)
{
    static const QRegularExpression pattern(
        QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1).toLatin1().toLower() : QByteArray();
}

} // namespace

QByteArray declaredCharset(const QByteArray &bytes, const QByteArray &contentType)
{
    QByteArray charset = charsetParameter(contentType);
    if (!charset.isEmpty())
        return charset;
    // <meta charset="gbk"> and <meta http-equiv="Content-Type" content="text/html; charset=gbk">
    // both name it as "charset=".
    const QByteArray head = bytes.left(MetaScanBytes);
    static const QRegularExpression meta(QStringLiteral("<meta[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    auto it = meta.globalMatch(QString::fromLatin1(head));
    while (it.hasNext()) {
        charset = charsetParameter(it.next().captured(0).toLatin1());
        if (!charset.isEmpty())
            return charset;
    }
    return QByteArray();
}

QString decodePage(const QByteArray &bytes, const QByteArray &contentType)
{
    QByteArray charset = declaredCharset(bytes, contentType);
    if (charset.isEmpty() || charset == "gb2312" || charset == "x-gbk")
        charset = "GBK";
    if (charset == "utf8")
        charset = "utf-8";
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder("GBK");
    return decoder.decode(bytes);
}
