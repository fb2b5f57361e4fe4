#pragma once

class QWebEngineProfile;

// The one browser profile the embedded browsers share, so that a login in one
// of them holds in all; its cookies live only as long as the run.
QWebEngineProfile *sharedWebProfile();

// Ends the browsers' Taobao session: deletes the shared profile's session
// cookies.
void clearBrowserSession();
