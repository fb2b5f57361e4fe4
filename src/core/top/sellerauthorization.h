#pragma once

#include "session/longoperation.h"
#include "topclient.h"

#include <QString>

#include <optional>

class Database;
class DebugLog;
class Prompt;
struct LoginState;
struct TopSettings;

// The shop authorization of the seller account chosen on the sold side, read
// before a batch shipment or a trade download through the TOP API.
namespace SellerAuthorization {

// Reads session, refresh token and app key of the seller account
// `login.ObjectName` (each trimmed; empty when no such account) into
// `login`, and fills `credentials` with the session, the app key and the
// secret that belongs to that key. False when one of the three is empty;
// `warning` then holds the message to show. Throws StoreError.
bool read(Database &db, const TopSettings &top, LoginState &login, TopCredentials &credentials,
          QString *warning);

// The step both the batch and the download start with: reads the
// authorization into `login` and `client`. Nothing when the client is ready;
// otherwise the outcome to end the start with: Refused when the account has
// no complete authorization (the warning was shown), Failed when the store
// could not be read (the error was shown and logged).
std::optional<OperationOutcome> authorizeClient(Database &db, const TopSettings &top,
                                                LoginState &login, TopClient &client,
                                                Prompt &prompt, DebugLog &log);

// "<account> 的淘宝店铺授权未配置，请至[账号管理]配置."
QString missingWarning(const QString &accountName);
// The warning when the application secret of the account's key is not set.
QString missingSecretWarning(const QString &settingKey);

} // namespace SellerAuthorization
