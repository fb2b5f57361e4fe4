#pragma once

#include "config/appsettings.h"

#include <QString>
#include <QUrl>

// The addresses of Taobao's login pages, built from the [web] origins. An
// address "begins with" a page when its text starts with the page's origin,
// path (and query, where the page has one), letters compared without regard
// to case: Taobao adds query text of its own after them.
class TaobaoAddresses
{
public:
    explicit TaobaoAddresses(const WebHosts &hosts);

    // The mini login page the login opens.
    QUrl loginPage() const;

    bool isLoginPage(const QUrl &address) const;
    bool isBrowserTooOld(const QUrl &address) const;
    // The member home or the home page after a quick login: the login is done.
    bool isLoginDone(const QUrl &address) const;

    // True when `address` begins with `origin` + `rest` (see above).
    static bool beginsWith(const QUrl &address, const QString &origin, const QString &rest);

private:
    WebHosts m_hosts;
};
