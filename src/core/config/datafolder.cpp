#include "datafolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// True when files can be made in `folder`: it exists and is writable, or it
// is missing and its parent is writable.
bool isWritableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.exists())
        return info.isDir() && info.isWritable();
    const QFileInfo parent(info.absolutePath());
    return parent.isDir() && parent.isWritable();
}

// A program installed with the system (the Debian package puts it in
// /usr/bin) keeps its data in the user's folder, even when run as root:
// nothing is written beside the system's programs.
bool isSystemProgramFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    for (const char *system : {"/usr", "/bin", "/sbin"}) {
        const QString prefix = QString::fromLatin1(system);
        if (path == prefix || path.startsWith(prefix + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace

DataFolder DataFolder::resolve(const QString &explicitFolder, const QString &programFolder)
{
    if (!explicitFolder.isEmpty())
        return DataFolder(QDir(explicitFolder).absolutePath());
    const QString fromEnvironment = qEnvironmentVariable("PARCELON_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return DataFolder(QDir(fromEnvironment).absolutePath());
    const QString besideProgram = QDir(programFolder).filePath(QStringLiteral("TBData"));
    if (!programFolder.isEmpty() && !isSystemProgramFolder(programFolder) &&
        isWritableFolder(besideProgram))
        return DataFolder(besideProgram);
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return DataFolder(QDir(dataHome).filePath(QStringLiteral("parcelon")));
}

QString DataFolder::storeFile() const
{
    return QDir(m_path).filePath(storeFileName());
}

QString DataFolder::settingsFile() const
{
    return QDir(m_path).filePath(settingsFileName());
}

QString DataFolder::windowStateFile() const
{
    return QDir(m_path).filePath(windowStateFileName());
}

bool DataFolder::ensureExists(QString *errorMessage) const
{
    if (QFileInfo(m_path).isDir() || QDir().mkpath(m_path))
        return true;
    if (errorMessage)
        *errorMessage = QStringLiteral("无法创建数据文件夹: %1").arg(m_path);
    return false;
}
