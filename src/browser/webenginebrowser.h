#pragma once

#include "session/browser.h"

#include <QTimer>

#include <memory>

class QNetworkReply;
class QWebEngineLoadingInfo;
class QWebEnginePage;

// A Browser on Qt WebEngine: one page on the shared profile
// (sharedWebProfile()), so all browsers share one Taobao session. It works
// without a view; a view only shows the page (WebEngineBrowsers::createView).
//
// Pages the program loads (load()) are fetched here, with the profile's
// cookies, and their text is the bytes as the server sent them, decoded by
// the charset they declare. The same bytes are then shown in the page at
// their real address, so the page's links, forms and scripts work as they
// would in a browser. Pages the engine loads by itself (a form the user or a
// script submits, a link, a script navigation) are read back from the
// engine's document.
class WebEngineBrowser : public Browser
{
    Q_OBJECT
public:
    explicit WebEngineBrowser(const QString &name, QObject *parent = nullptr);
    ~WebEngineBrowser() override;

    void load(const PageRequest &request) override;
    bool isBusy() const override;
    QUrl address() const override;
    QString documentSource() const override;
    void endSession() override;

    // Runs `source` in every document this browser completes, in the main
    // frame and in every sub-frame, once the document is parsed.
    void addPageScript(const QString &source) override;

    // The page the browser loads into (owned by the browser).
    QWebEnginePage *page() const { return m_page; }

    // How long a load() may take in all, fetch and display, before it counts
    // as failed (while fetching) or as complete (while the engine shows it).
    void setLoadTimeout(int milliseconds) { m_loadTimeoutMs = milliseconds; }
    static constexpr int DefaultLoadTimeoutMs = 60000;

protected:
    void startScript(const QString &script,
                     std::function<void(const ScriptResult &)> done) override;

private:
    enum class Phase {
        Idle,          // the document is complete
        Fetching,      // load(): the fetch runs
        Showing,       // load(): the engine is showing what was fetched
        EngineLoading, // the engine loads a page by itself
        Reading,       // ... and it is being read back
        Completing,    // documentComplete is on its way
    };

    void fetchFinished(QNetworkReply *reply);
    void showFetched(const QByteArray &bytes, const QByteArray &contentType);
    void showFailure(const QUrl &url, const QString &reason);
    void showHtml(const QString &html);
    void engineLoadingChanged(const QWebEngineLoadingInfo &info);
    void readDocument();
    void deadlinePassed();
    void dropFetch();
    void complete();

    QWebEnginePage *m_page = nullptr;
    QNetworkReply *m_reply = nullptr;
    QTimer m_deadline;
    int m_loadTimeoutMs = DefaultLoadTimeoutMs;
    Phase m_phase = Phase::Idle;
    // Set while a setContent or setHtml of ours waits for the engine's answer,
    // so that answer is never taken for a load the engine started.
    bool m_showPending = false;
    // Counts the loads; an answer meant for an earlier one is dropped.
    quint64 m_loadNumber = 0;
    QUrl m_address;
    QString m_source;
    // False from the start of the destructor: the engine answers scripts
    // still pending while the page is deleted, and nobody must hear of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
