/*
 * Sets up the API-mode fixture. The TOP settings get both application keys and their secrets, and
 * the session state chooses the seller account. The _Account table holds that account's
 * authorization row, which setAccount can later swap for another.
 */
#include "topshopcontext.h"

const QString TopShopContext::Account = QStringLiteral("shop:seller");
const QString TopShopContext::Session = QStringLiteral("6102sessionkey7788");
const QString TopShopContext::SecretA = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString TopShopContext::SecretB = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

TopShopContext::TopShopContext()
    : client(transport, log, clock, QStringLiteral("http://127.0.0.1:9/router/rest"))
{
    TopSettings &top = settings.top;
    top.url = QStringLiteral("http://127.0.0.1:9/router/rest");
    top.appkeyA = QStringLiteral("59463185");
    top.secretA = SecretA;
    top.appkeyB = QStringLiteral("73941602");
    top.secretB = SecretB;
    state.interfaceType = InterfaceType::TopApi;
    state.TLOGIN.ObjectName = Account;
    state.TLOGIN.ObjectShop = QStringLiteral("shop");
    // This runs after the settings are filled in, so the stored appkey is the A key set just
    // above.
    setAccount(Session, QStringLiteral("refresh"), top.appkeyA);
}

void TopShopContext::setAccount(const QString &session, const QString &refreshToken,
                                const QString &appkey)
{
    // Deleting every row first leaves exactly one account, so repeated calls replace the
    // authorization rather than add a second row.
    db.exec(QStringLiteral("delete from _Account"));
    db.exec(QStringLiteral("insert into _Account(ntype, UserName, Password, session,"
                           " refresh_token, appkey) values (1, ?, 'x', ?, ?, ?)"),
            {Account, session, refreshToken, appkey});
}
