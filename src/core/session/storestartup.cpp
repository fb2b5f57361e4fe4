#include "storestartup.h"

#include "platform/appinfo.h"
#include "platform/registerdll.h"
#include "session/prompt.h"
#include "store/storeopener.h"

#include <QDir>

bool StartStore(Database &db, const QString &storeFile, const QString &password, Prompt &prompt,
                const QString &programFolder)
{
    return ExplainStoreOpening(openStore(db, storeFile, password), prompt, programFolder);
}

bool ExplainStoreOpening(const StoreOpening &opening, Prompt &prompt, const QString &programFolder)
{
    if (opening.opened) {
        if (!opening.upgradeError.isEmpty())
            prompt.message(opening.upgradeError, Prompt::Icon::Error, AppInfo::title());
        return true;
    }
    if (opening.providerMissing) {
        const bool repair = prompt.ask(
            QStringLiteral("无法正常加载数据,可能SQL CE 驱动未安装，现在是否要处理?\r\n") +
                opening.message,
            Prompt::Icon::Warning);
        if (repair) {
            RegisterDll(QDir(programFolder).filePath(QStringLiteral("sqlceoledb30.dll")));
            prompt.message(QStringLiteral("成功安装 SQL CE 驱动,请重新运行") + AppInfo::title() +
                               QStringLiteral("."),
                           Prompt::Icon::Information);
        }
        return false;
    }
    prompt.message(opening.message, Prompt::Icon::Error, QStringLiteral("错误"));
    return false;
}
