#pragma once

#include "faketoptransport.h"
#include "testcontext.h"
#include "top/topclient.h"

// A TestContext for the API mode: the seller account "shop:seller" is chosen
// on the sold side and authorized (session, refresh token, Appkey A), both
// application keys have their secrets, and the TOP requests go through a
// TopClient on the fixed clock to a FakeTopTransport.
class TopShopContext : public TestContext
{
public:
    static const QString Account;
    static const QString Session;
    static const QString SecretA;
    static const QString SecretB;

    TopShopContext();

    // Replaces the seller account's shop authorization.
    void setAccount(const QString &session, const QString &refreshToken, const QString &appkey);

    FakeTopTransport transport;
    TopClient client;
};
