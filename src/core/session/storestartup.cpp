/*
 * Turns the result of opening the store into user messages and a go or stop answer. StartStore
 * opens the store through openStore and hands the outcome to ExplainStoreOpening.
 * ExplainStoreOpening splits the outcome three ways: opened, where an upgrade error is only shown;
 * provider missing, where the user may ask for CheckStoreLibrary; and any other failure, which is
 * shown as an error. CheckStoreLibrary reports whether the loaded library answered with a cipher
 * version.
 */
#include "storestartup.h"

#include "platform/appinfo.h"
#include "session/prompt.h"
#include "store/database.h"

bool StartStore(Database &db, const QString &storeFile, const QString &password, Prompt &prompt,
                StoreAccess access)
{
    return ExplainStoreOpening(openStore(db, storeFile, password, access), prompt);
}

bool ExplainStoreOpening(const StoreOpening &opening, Prompt &prompt)
{
    // An opened store always yields true, even when an upgrade step failed; that error is shown
    // under the application title.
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
        // Whatever the library check finds, the result here is false, so the run still ends.
        if (repair)
            CheckStoreLibrary(prompt, Database::libraryCipherVersion());
        return false;
    }
    prompt.message(opening.message, Prompt::Icon::Error, QStringLiteral("错误"));
    return false;
}

bool CheckStoreLibrary(Prompt &prompt, const QString &cipherVersion)
{
    // An empty cipher version means plain SQLite. The single arg call fills both %1 markers with
    // the application title.
    if (cipherVersion.isEmpty()) {
        prompt.message(QStringLiteral("数据库加密库不可用: 已加载的 SQLite 库不支持加密. %1 需要 "
                                      "SQLCipher 库(软件包 libsqlcipher0), 请安装后重新运行%1.")
                           .arg(AppInfo::title()),
                       Prompt::Icon::Error, QStringLiteral("错误"));
        return false;
    }
    prompt.message(QStringLiteral("成功安装 SQL CE 驱动,请重新运行") + AppInfo::title() +
                       QStringLiteral("."),
                   Prompt::Icon::Information);
    return true;
}
