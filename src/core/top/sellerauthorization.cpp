/*
 * Loads a seller account's TOP authorization from the _Account table and hands it to a TopClient,
 * or ends the operation with a shown message. authorizeClient calls read inside a try block, so a
 * store error becomes a Failed outcome and an incomplete account a Refused one. The application
 * secret comes from the settings rather than the account row and is checked afterwards, before any
 * request is signed.
 */
#include "sellerauthorization.h"

#include "config/appsettings.h"
#include "session/debuglog.h"
#include "session/prompt.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "store/textmatch.h"

namespace SellerAuthorization {

bool read(Database &db, const TopSettings &top, LoginState &login, TopCredentials &credentials,
          QString *warning)
{
    // Cleared first so that an account that is not found leaves all three empty and the check
    // below fails.
    login.AccountSession.clear();
    login.AccountRefreshToken.clear();
    login.AccountAppKey.clear();
    // The account is found by its name as the store compares names: letter
    // case and trailing blanks aside.
    Statement query =
        db.prepare(QStringLiteral("select session,refresh_token,appkey from _Account"
                                  "\r\nwhere ntype=1 and ") +
                       TextMatch::equal(QStringLiteral("UserName"), QStringLiteral("?")) +
                       QStringLiteral("\r\norder by uniqid"),
                   {login.ObjectName});
    // When several accounts match the name, only the first row, the one with the lowest uniqid, is
    // read.
    if (query.next()) {
        login.AccountSession = query.text(0).trimmed();
        login.AccountRefreshToken = query.text(1).trimmed();
        login.AccountAppKey = query.text(2).trimmed();
    }
    // credentials is filled before the check, so it is set even when the function returns false.
    credentials.session = login.AccountSession;
    credentials.appKey = login.AccountAppKey;
    credentials.secret = top.secretFor(login.AccountAppKey);

    if (login.AccountSession.isEmpty() || login.AccountRefreshToken.isEmpty() ||
        login.AccountAppKey.isEmpty()) {
        if (warning)
            *warning = missingWarning(login.ObjectName);
        return false;
    }
    return true;
}

QString missingSecretWarning(const QString &settingKey)
{
    return QStringLiteral("淘宝应用的密钥未设置，请在 parcelon.ini 的 [top] 中填写 %1.")
        .arg(settingKey);
}

QString missingWarning(const QString &accountName)
{
    return accountName + QStringLiteral(" 的淘宝店铺授权未配置，请至[账号管理]配置.");
}

std::optional<OperationOutcome> authorizeClient(Database &db, const TopSettings &top,
                                                LoginState &login, TopClient &client,
                                                Prompt &prompt, DebugLog &log)
{
    using Status = OperationOutcome::Status;
    TopCredentials credentials;
    QString warning;
    try {
        if (!read(db, top, login, credentials, &warning)) {
            prompt.message(warning, Prompt::Icon::Warning);
            return OperationOutcome::of(Status::Refused, 0, warning);
        }
    } catch (const StoreError &error) {
        log.append(QStringLiteral("ERR:") + error.statement());
        prompt.message(error.message(), Prompt::Icon::Error);
        return OperationOutcome::of(Status::Failed, 0, error.message());
    }
    // An account row can be complete while the settings hold no secret for its app key, so this is
    // a separate refusal.
    if (credentials.secret.isEmpty()) {
        // Every request would be refused as "Invalid signature": say which
        // setting is missing before the first one.
        const QString warning = missingSecretWarning(top.secretKeyFor(credentials.appKey));
        prompt.message(warning, Prompt::Icon::Warning);
        return OperationOutcome::of(Status::Refused, 0, warning);
    }
    // setCredentials registers only session and secret with the log, so the refresh token read
    // above is registered here.
    log.addSecret(login.AccountRefreshToken);
    client.setCredentials(credentials);
    return std::nullopt;
}

} // namespace SellerAuthorization
