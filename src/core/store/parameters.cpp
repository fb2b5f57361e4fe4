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
    return true;
}

int GetIntParameter(Database &db, int key, int fallback)
{
    bool ok = false;
    const int value = GetParameter(db, key).toInt(&ok);
    return ok ? value : fallback;
}
