#include "sharedprofile.h"

#include "profilecookiejar.h"

#include <QNetworkAccessManager>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {

struct SharedSession
{
    QWebEngineProfile *profile = nullptr;
    ProfileCookieJar *cookies = nullptr;
    QNetworkAccessManager *network = nullptr;
};

// Made at the first use and kept for the whole run: the engine wants its
// profile to outlive every page, and the pages live until the program ends.
SharedSession &sharedSession()
{
    static SharedSession session = [] {
        SharedSession made;
        // An off-the-record profile: nothing of the Taobao session reaches the disk.
        made.profile = new QWebEngineProfile();
        made.profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh;q=0.9"));
        made.network = new QNetworkAccessManager(made.profile);
        made.cookies = new ProfileCookieJar(made.profile->cookieStore());
        made.network->setCookieJar(made.cookies); // the network access owns the jar
        return made;
    }();
    return session;
}

} // namespace

QWebEngineProfile *sharedWebProfile()
{
    return sharedSession().profile;
}

QNetworkAccessManager *sharedNetworkAccess()
{
    return sharedSession().network;
}

void clearBrowserSession()
{
    SharedSession &session = sharedSession();
    session.profile->cookieStore()->deleteSessionCookies();
    session.cookies->deleteSessionCookies();
}
