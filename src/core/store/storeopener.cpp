/*
 * Opens the store file at start and reports the outcome in a StoreOpening instead of throwing.
 * Checks on the folder and the file run first and refuse without touching the file. The Database
 * then opens the file for writing or only for reading. Only a store that is not read-only goes on
 * to get its tables created or upgraded, and a failure there is recorded while the store stays
 * open.
 */
#include "storeopener.h"

#include "database.h"
#include "storeerror.h"
#include "storeschema.h"

#include <QDir>
#include <QFileInfo>

// The match is case-sensitive, so "ole db" or "Provider" do not count. openStore applies it to the
// message of a StoreError caught while opening.
bool isMissingProviderMessage(const QString &message)
{
    return message.contains(QLatin1String("OLE DB")) || message.contains(QLatin1String("provider"));
}

namespace {

// A path that is missing or is a file fails isDir, so it never counts as a writable folder.
bool isWritableFolder(const QFileInfo &folder)
{
    return folder.isDir() && folder.isWritable();
}

} // namespace

StoreOpening openStore(Database &db, const QString &storeFile, const QString &password,
                       StoreAccess access)
{
    StoreOpening result;
    const QFileInfo file(storeFile);
    const QString shownFile = QDir::toNativeSeparators(file.absoluteFilePath());
    // refuse fills both messages into the captured result and returns a copy of it. opened is
    // still false there, so every early return reports a failed open.
    const auto refuse = [&](const QString &engineMessage, const QString &reason) {
        result.engineMessage = engineMessage;
        result.message = QStringLiteral("无法打开数据文件 %1:\n%2").arg(shownFile, reason);
        return result;
    };
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return refuse(QStringLiteral("unable to open database file"),
                      QStringLiteral("数据文件夹不存在或无法读取."));
    // An existing zero-byte file is refused before SQLite could take it for a new database and
    // write tables into it.
    if (file.exists() && file.isFile() && file.size() == 0)
        return refuse(QStringLiteral("file is empty"),
                      QStringLiteral("文件是空的(0 字节), 不是 Parcelon 的数据文件. 程序不会覆盖"
                                     "它: 请从备份恢复, 或移走该文件后再运行以新建数据文件."));
    // A store that can be written is opened the usual way (and upgraded)
    // even for a run that only reads; one that cannot is only read.
    const bool writable = isWritableFolder(folder) && (!file.exists() || file.isWritable());
    // A folder that cannot be written is refused only for ReadWrite runs. With ReadOnly access the
    // code falls through to openForReading below.
    if (!writable && access == StoreAccess::ReadWrite)
        return refuse(QStringLiteral("attempt to write a readonly database"),
                      QStringLiteral("数据文件夹 %1 不可写入(只读). 请检查文件夹和数据文件的权限, "
                                     "或选用一个可写入的数据文件夹.")
                          .arg(QDir::toNativeSeparators(folder.absoluteFilePath())));
    try {
        if (writable)
            db.open(storeFile, password);
        else
            db.openForReading(storeFile, password);
    } catch (const StoreError &error) {
        // The provider test reads the engine's own text, before refuse prefixes it with the file
        // name. The same text serves as both engineMessage and reason.
        result.providerMissing = isMissingProviderMessage(error.message());
        return refuse(error.message(), error.message());
    }
    result.opened = true;
    // When the Database reports that it is read-only, no schema work runs and the result has
    // opened set but created unset.
    if (db.isReadOnly())
        return result;
    try {
        // A file with no tables gets the full schema and is flagged as created; this includes one
        // SQLite has just made. Any other file is upgraded and then has its indexes checked.
        if (StoreSchema::isEmpty(db)) {
            StoreSchema::create(db);
            result.created = true;
        } else {
            StoreSchema::upgrade(db);
            StoreSchema::ensureIndexes(db);
        }
    } catch (const StoreError &error) {
        // An upgrade error is kept as text and not rethrown, so opened stays true and the caller
        // decides whether to go on. Upgrade steps that ran before the failing one are not undone
        // here.
        result.upgradeError = error.message();
    }
    return result;
}
