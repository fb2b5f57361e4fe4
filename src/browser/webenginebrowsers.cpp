/*
 * Owns the four named browsers for as long as this object lives and hands them out either as the
 * workflows' set or by name. createView wraps a browser's page in a new view that belongs to the
 * given parent, while the page itself stays with its browser; so deleting a view leaves the
 * browser working.
 */
#include "webenginebrowsers.h"

#include "webenginebrowser.h"

#include <QWebEngineView>

WebEngineBrowsers::WebEngineBrowsers()
    : m_login(std::make_unique<WebEngineBrowser>(QStringLiteral("_WebBrowserLogin"))),
      m_source(std::make_unique<WebEngineBrowser>(QStringLiteral("_WebBrowserSource"))),
      m_get(std::make_unique<WebEngineBrowser>(QStringLiteral("_WebBrowserGet"))),
      m_send(std::make_unique<WebEngineBrowser>(QStringLiteral("_WebBrowserSend")))
{}

WebEngineBrowsers::~WebEngineBrowsers() = default;

BrowserSet WebEngineBrowsers::set() const
{
    return {m_login.get(), m_source.get(), m_get.get(), m_send.get()};
}

WebEngineBrowser *WebEngineBrowsers::browser(const QString &browserName) const
{
    // A plain search over the four names, compared exactly, so "_webbrowserget" or a name with
    // spaces gives null.
    for (WebEngineBrowser *browser : {m_login.get(), m_source.get(), m_get.get(), m_send.get()}) {
        if (browser->name() == browserName)
            return browser;
    }
    return nullptr;
}

QWidget *WebEngineBrowsers::createView(const QString &browserName, QWidget *parent)
{
    WebEngineBrowser *shown = browser(browserName);
    if (!shown)
        return nullptr;
    auto *view = new QWebEngineView(parent);
    view->setObjectName(browserName);
    view->setPage(shown->page()); // the page stays the browser's
    return view;
}
