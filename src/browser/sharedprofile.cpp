#include "sharedprofile.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

QWebEngineProfile *sharedWebProfile()
{
    // An off-the-record profile: nothing of the Taobao session reaches the disk.
    static QWebEngineProfile *profile = new QWebEngineProfile();
    return profile;
}

void clearBrowserSession()
{
    sharedWebProfile()->cookieStore()->deleteSessionCookies();
}
