/*
 * Inserts a fixture row by building an insert statement from the map's column names, with one
 * bound placeholder per value.
 */
#include "storerows.h"

#include "store/database.h"

#include <QStringList>

qint64 insertRow(Database &db, const QString &table, const QVariantMap &values)
{
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks.append(QStringLiteral("?"));
    // A QVariantMap's keys() and values() come in the same key order, so each column lines up with
    // its bound value.
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values.values());
    return db.lastInsertId();
}
