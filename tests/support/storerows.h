#pragma once

#include <QString>
#include <QVariantMap>

class Database;

// Inserts one row into `table` with the named columns' values (bound);
// columns not named keep the table's defaults. Returns the new row's id.
qint64 insertRow(Database &db, const QString &table, const QVariantMap &values);
