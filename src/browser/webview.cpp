/*
 * Gives a new view its own page on the shared profile, owned by the view.
 */
#include "webview.h"

#include "sharedprofile.h"

#include <QWebEnginePage>
#include <QWebEngineView>

QWidget *createSharedWebView(QWidget *parent)
{
    auto *view = new QWebEngineView(parent);
    view->setPage(new QWebEnginePage(sharedWebProfile(), view));
    view->setUrl(QUrl(QStringLiteral("about:blank")));
    return view;
}
