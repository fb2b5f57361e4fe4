#include "parameters.h"

#include "database.h"

QString GetParameter(Database &db, int key)
{
    Statement statement =
        db.prepare(QStringLiteral("select * from _parameter where NM=%1").arg(key));
    if (!statement.next())
        return QString();
    return statement.text(QStringLiteral("ParaValue")).trimmed();
}

bool SetParameter(Database &db, int key, const QString &value)
{
    db.exec(QStringLiteral("Update _parameter set ParaValue=? where NM=%1").arg(key), {value});
    // A store that lost the row would otherwise keep nothing while the caller
    // reports the value as saved.
    if (db.changes() == 0)
        db.exec(QStringLiteral("Insert Into _parameter(NM,ParaValue)\r\nselect ?,?"), {key, value});
    return true;
}

int GetIntParameter(Database &db, int key, int fallback)
{
    bool ok = false;
    const int value = GetParameter(db, key).toInt(&ok);
    return ok ? value : fallback;
}
