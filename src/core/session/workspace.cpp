/*
 * Prepares a run in a fixed order. It resolves and creates the data folder, loads and validates
 * the settings, then opens the store with a password derived from the cipher settings. Each stage
 * ends the run with a message on failure, so later stages never see a missing folder or invalid
 * settings.
 */
#include "workspace.h"

#include "crypto/passwordcipher.h"
#include "session/prompt.h"
#include "session/storestartup.h"

// Resolving with empty arguments and using default settings gives the members values before start
// replaces them.
Workspace::Workspace()
    : m_folder(DataFolder::resolve(QString(), QString())), m_settings(AppSettings::defaults())
{}

bool Workspace::start(const QString &explicitFolder, const QString &programFolder, Prompt &prompt,
                      StoreAccess access)
{
    const QString errorCaption = QStringLiteral("错误");
    m_folder = DataFolder::resolve(explicitFolder, programFolder);
    QString folderError;
    if (!m_folder.ensureExists(&folderError)) {
        prompt.message(folderError, Prompt::Icon::Error, errorCaption);
        return false;
    }
    // The settings file path comes from the folder, so settings are read only after the folder
    // exists.
    m_settings = AppSettings::load(m_folder.settingsFile());
    const QString settingsError = m_settings.validationError();
    if (!settingsError.isEmpty()) {
        prompt.message(
            QStringLiteral("%1 中的设置无效: %2").arg(m_folder.settingsFile(), settingsError),
            Prompt::Icon::Error, errorCaption);
        return false;
    }
    // The store key comes from the settings just validated, so this step must follow the
    // validation.
    return StartStore(m_db, m_folder.storeFile(), storePassword(), prompt, access);
}

QString Workspace::storePassword() const
{
    // The password is derived again from the current cipher settings on every call; nothing is
    // cached.
    return PasswordCipher(m_settings.cipher).storePassword();
}
