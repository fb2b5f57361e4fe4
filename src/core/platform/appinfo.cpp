/*
 * Gives the application title and turns the build's version string into a four-part version text.
 */
#include "appinfo.h"

#include <QStringList>

namespace AppInfo {

QString title()
{
    return QStringLiteral("Parcelon");
}

} // namespace AppInfo

QString fileVersionText(const char *buildVersion)
{
    // Four numeric parts make a version; anything else counts as none.
    const QString text = QString::fromLatin1(buildVersion ? buildVersion : "");
    const QStringList parts = text.split(QLatin1Char('.'));
    // A null pointer and an empty string both end here, because splitting "" gives a single part.
    if (parts.size() != 4)
        return QStringLiteral("0");
    QStringList numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 0xFFFF)
            return QStringLiteral("0");
        numbers.append(QString::number(value));
    }
    return numbers.join(QLatin1Char('.'));
}

QString GetFileVersionText()
{
    return fileVersionText(PARCELON_VERSION_TEXT);
}
