/*
 * Builds SQL text fragments, not values: for example, key("nick") returns the text
 * lower(rtrim(nick)), and equal composes two such keys.
 */
#include "textmatch.h"

namespace TextMatch {

QString key(const QString &expression)
{
    return QStringLiteral("lower(rtrim(") + expression + QStringLiteral("))");
}

QString equal(const QString &left, const QString &right)
{
    return key(left) + QLatin1Char('=') + key(right);
}

QString notBlank(const QString &expression)
{
    return QStringLiteral("rtrim(") + expression + QStringLiteral(")<>''");
}

} // namespace TextMatch
