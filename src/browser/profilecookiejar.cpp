#include "profilecookiejar.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>

namespace {

// The path a cookie without a Path attribute gets: the request path up to,
// not including, its last "/" (what the engine does; Qt would keep the "/",
// and the jar would then hold the same cookie twice under two paths).
QString defaultCookiePath(const QUrl &url)
{
    const QString path = url.path();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/')) || slash <= 0)
        return QStringLiteral("/");
    return path.left(slash);
}

} // namespace

ProfileCookieJar::ProfileCookieJar(QWebEngineCookieStore *store, QObject *parent)
    : QNetworkCookieJar(parent), m_store(store)
{
    // insertCookie and deleteCookie change only the jar: what the store
    // reports is never sent back to it.
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie &cookie) { insertCookie(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie &cookie) { deleteCookie(cookie); });
    store->loadAllCookies();
}

bool ProfileCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    QList<QNetworkCookie> received = cookies;
    for (QNetworkCookie &cookie : received) {
        if (cookie.path().isEmpty())
            cookie.setPath(defaultCookiePath(url));
    }
    const bool stored = QNetworkCookieJar::setCookiesFromUrl(received, url);
    for (const QNetworkCookie &cookie : std::as_const(received)) {
        QNetworkCookie normalized = cookie;
        normalized.normalize(url);
        if (!validateCookie(normalized, url))
            continue;
        // As the server wrote it: without a Domain attribute the engine keeps
        // it for this host only. An expired cookie removes the store's own.
        m_store->setCookie(cookie, url);
    }
    return stored;
}

void ProfileCookieJar::deleteSessionCookies()
{
    QList<QNetworkCookie> kept;
    for (const QNetworkCookie &cookie : allCookies()) {
        if (!cookie.isSessionCookie())
            kept.append(cookie);
    }
    setAllCookies(kept);
}
