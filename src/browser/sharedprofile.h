#pragma once

class QNetworkAccessManager;
class QWebEngineProfile;

// The one browser profile the embedded browsers share, so that a login in one
// of them holds in all; its cookies live only as long as the run.
QWebEngineProfile *sharedWebProfile();

// The network access the browsers fetch their pages with. Its cookie jar is
// kept the same as the shared profile's cookies, so a fetch carries the
// session of the pages the engine loads and brings its own cookies to them.
QNetworkAccessManager *sharedNetworkAccess();

// Ends the browsers' Taobao session: deletes the session cookies (those
// without an expiry) of the shared profile and of the fetches' jar.
void clearBrowserSession();
