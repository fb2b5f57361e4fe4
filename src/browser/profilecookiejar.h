#pragma once

#include <QNetworkCookieJar>

class QWebEngineCookieStore;

// The cookie jar of the browsers' own page fetches, kept the same as the
// shared profile's cookie store: every cookie the engine holds (HttpOnly ones
// too) is copied into the jar as the store reports it, and every cookie a
// fetch receives goes into the store as well. So a login made in a page the
// engine loaded holds for the next fetch, and the other way round.
class ProfileCookieJar : public QNetworkCookieJar
{
    Q_OBJECT
public:
    // Mirrors `store` from now on, starting with the cookies it holds already.
    explicit ProfileCookieJar(QWebEngineCookieStore *store, QObject *parent = nullptr);

    // Called by the network access for every answer that sets cookies.
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;

    // Drops the cookies without an expiry from the jar at once. The store
    // drops its own in the background; a fetch started meanwhile must not
    // carry them.
    void deleteSessionCookies();

private:
    QWebEngineCookieStore *m_store;
};
