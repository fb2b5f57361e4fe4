/*
 * Derives the trimmed shop part of a "shop:member" account name.
 */
#include "sessionstate.h"

QString shopNameOf(const QString &accountName)
{
    const qsizetype colon = accountName.indexOf(QLatin1Char(':'));
    // For " shop : member" the colon is at index 6, left(6) gives " shop ", and trimming gives
    // "shop"; a name with no colon is trimmed whole.
    return (colon < 0 ? accountName : accountName.left(colon)).trimmed();
}
