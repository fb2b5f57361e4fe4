/*
 * Builds the mini login page's address from the login origin and tells the login's pages apart by
 * comparing an address's text with an origin plus a fixed path. Every check goes through
 * beginsWith, which drops a default port from the configured origin so that the prefix matches the
 * address as the browser reports it.
 */
#include "taobaoaddresses.h"

namespace {} // namespace

TaobaoAddresses::TaobaoAddresses(const WebHosts &hosts) : m_hosts(hosts) {}

QUrl TaobaoAddresses::loginPage() const
{
    return QUrl(WebHosts::bareOrigin(m_hosts.loginHost) +
                QStringLiteral("/member/login.jhtml?style=mini"));
}

bool TaobaoAddresses::beginsWith(const QUrl &address, const QString &origin, const QString &rest)
{
    // Compared as a browser writes an address: a default port written in
    // the settings ("http://host:80") is left out, as the browser leaves it.
    QUrl originUrl(WebHosts::bareOrigin(origin));
    const QString scheme = originUrl.scheme().toLower();
    if ((scheme == QLatin1String("http") && originUrl.port() == 80) ||
        (scheme == QLatin1String("https") && originUrl.port() == 443))
        originUrl.setPort(-1);
    const QString prefix = originUrl.toString(QUrl::RemoveUserInfo) + rest;
    return address.toString(QUrl::RemoveUserInfo).startsWith(prefix, Qt::CaseInsensitive);
}

bool TaobaoAddresses::isLoginPage(const QUrl &address) const
{
    return beginsWith(address, m_hosts.loginHost, QStringLiteral("/member/login.jhtml"));
}

bool TaobaoAddresses::isBrowserTooOld(const QUrl &address) const
{
    return beginsWith(address, m_hosts.memberHost, QStringLiteral("/ie6.htm"));
}

bool TaobaoAddresses::isLoginDone(const QUrl &address) const
{
    return beginsWith(address, m_hosts.memberHost, QStringLiteral("/my_taobao.htm")) ||
           beginsWith(address, m_hosts.homeHost,
                      QStringLiteral("/?style=mini&c_isScure=true&quicklogin=true&oslanguage"));
}
