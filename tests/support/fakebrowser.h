#pragma once

#include "session/browser.h"

#include <QList>
#include <QStringList>

#include <functional>

// A browser for tests: records what it is asked to load and run, and shows
// the pages a test hands it. Nothing completes by itself: the test says when
// a document is complete and what it holds, as the engine would report it.
class FakeBrowser : public Browser
{
public:
    explicit FakeBrowser(const QString &name = QStringLiteral("_WebBrowserLogin"));

    void load(const PageRequest &request) override;
    bool isBusy() const override { return busy; }
    QUrl address() const override { return m_address; }
    QString documentSource() const override { return m_source; }
    void endSession() override { ++sessionEnds; }
    void addPageScript(const QString &source) override { pageScripts.append(source); }

    // Shows `source` at `address` and reports the document complete.
    void complete(const QUrl &address, const QString &source);
    // Reports a frame of the current document complete: the top document
    // (and its text) stay as they are.
    void completeFrame(const QUrl &frameAddress);

    QList<PageRequest> requests; // every load, in order
    QStringList scripts;         // every script run, in order
    QStringList pageScripts;     // scripts run in every completed document
    int sessionEnds = 0;
    bool busy = false;
    // Answers a script; without it every script answers an empty text.
    std::function<ScriptResult(const QString &script)> answerScript;
    // Serves the page a load asks for: when set, every load completes soon
    // after (from the event loop, as a real page does) with the text it gives.
    std::function<QString(const PageRequest &request)> servePage;

protected:
    void startScript(const QString &script,
                     std::function<void(const ScriptResult &)> done) override;

private:
    QUrl m_address;
    QString m_source;
};
