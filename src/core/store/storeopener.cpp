#include "storeopener.h"

#include "database.h"
#include "storeerror.h"
#include "storeschema.h"

#include <QDir>
#include <QFileInfo>

bool isMissingProviderMessage(const QString &message)
{
    return message.contains(QLatin1String("OLE DB")) || message.contains(QLatin1String("provider"));
}

StoreOpening openStore(Database &db, const QString &storeFile, const QString &password)
{
    StoreOpening result;
    const QFileInfo file(storeFile);
    if (!file.dir().exists()) {
        result.engineMessage = QStringLiteral("unable to open database file");
        result.message = QStringLiteral("无法打开数据文件 %1:\n数据文件夹不存在或无法读取.")
                             .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
        return result;
    }
    try {
        db.open(storeFile, password);
    } catch (const StoreError &error) {
        result.engineMessage = error.message();
        result.providerMissing = isMissingProviderMessage(error.message());
        result.message =
            QStringLiteral("无法打开数据文件 %1:\n%2")
                .arg(QDir::toNativeSeparators(file.absoluteFilePath()), error.message());
        return result;
    }
    result.opened = true;
    try {
        if (StoreSchema::isEmpty(db)) {
            StoreSchema::create(db);
            result.created = true;
        } else {
            StoreSchema::upgrade(db);
            StoreSchema::ensureIndexes(db);
        }
    } catch (const StoreError &error) {
        result.upgradeError = error.message();
    }
    return result;
}
