#pragma once

#include "top/topclient.h"

#include <QString>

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

enum class Outcome {
    Ready,         // the client carries the account's credentials
    NotAuthorized, // the warning was shown
    StoreFailed,   // the store error was shown and logged
};

// The step both the batch and the download start with: reads the
// authorization into `login` and `client`, or shows why it cannot.
Outcome authorizeClient(Database &db, const TopSettings &top, LoginState &login, TopClient &client,
                        Prompt &prompt, DebugLog &log);

// "<account> 的淘宝店铺授权未配置，请至[账号管理]配置."
QString missingWarning(const QString &accountName);

} // namespace SellerAuthorization
