#pragma once

#include "session/browser.h"

#include <QString>

#include <memory>

class QWidget;
class WebEngineBrowser;

// The program's four browsers (_WebBrowserLogin, _WebBrowserSource,
// _WebBrowserGet, _WebBrowserSend) on the shared profile. They work without
// a view; a view made by createView shows one of them in the window, where
// the user can also type and click in its page. Keep this object alive for
// as long as the browsers and their views are used.
class WebEngineBrowsers
{
public:
    WebEngineBrowsers();
    ~WebEngineBrowsers();
    WebEngineBrowsers(const WebEngineBrowsers &) = delete;
    WebEngineBrowsers &operator=(const WebEngineBrowsers &) = delete;

    // The four, by their role, for the workflows.
    BrowserSet set() const;
    // The browser named `browserName` ("_WebBrowserGet"); null for another name.
    WebEngineBrowser *browser(const QString &browserName) const;

    // A view (a QWebEngineView) showing the page of the browser named
    // `browserName`; null for another name. A page shows in one view at a
    // time: a second view for the same browser takes the page from the first.
    QWidget *createView(const QString &browserName, QWidget *parent);

private:
    std::unique_ptr<WebEngineBrowser> m_login;
    std::unique_ptr<WebEngineBrowser> m_source;
    std::unique_ptr<WebEngineBrowser> m_get;
    std::unique_ptr<WebEngineBrowser> m_send;
};
