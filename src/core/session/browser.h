#pragma once

#include "eventwait.h"

#include <QByteArray>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

// The answer of a script run in a page.
struct ScriptResult
{
    enum class Status {
        Done,      // the script ran; `value` is its last value
        Failed,    // the script threw, or there was no page to run it in
        TimedOut,  // no answer came in time
        Cancelled, // the cancel flag was set while waiting
        Refused,   // a store transaction is open: nothing was waited for
    };

    Status status = Status::Failed;
    QVariant value; // as Qt WebEngine converts a JavaScript value
    QString error;  // why there is no value, in words for a message or the debug log

    bool ok() const { return status == Status::Done; }
    static ScriptResult done(const QVariant &value) { return {Status::Done, value, QString()}; }
    static ScriptResult failed(const QString &error) { return {Status::Failed, {}, error}; }
};

// What a navigation sends: a GET of `url`, or a POST of `postBody` with one
// extra header line ("Content-Type: application/x-www-form-urlencoded").
struct PageRequest
{
    QUrl url;
    QByteArray postBody;
    QString headerLine;
    bool post = false;

    static PageRequest get(const QUrl &url) { return {url, {}, {}, false}; }
    static PageRequest postForm(const QUrl &url, const QByteArray &body, const QString &headerLine)
    {
        return {url, body, headerLine, true};
    }
};

// One embedded browser (_WebBrowserLogin, _WebBrowserSource, _WebBrowserGet,
// _WebBrowserSend). The four share one session: a login in one serves the
// others, and ending the session ends it for all. The program runs them on
// Qt WebEngine; tests on canned pages.
//
// A page's text (documentSource) is the document as the server sent it,
// decoded by the character set it declares, so page markers match the page
// as it was written and a page saved to a file reads the same. A load that
// fails (host unreachable, connection refused, no answer) shows the
// browser's error page, whose text is errorPageText().
class Browser : public QObject
{
    Q_OBJECT
public:
    explicit Browser(const QString &name, QObject *parent = nullptr);
    ~Browser() override;

    // The browser's name as the program's traces write it ("_WebBrowserLogin").
    QString name() const { return m_name; }

    // Starts loading a page; documentComplete follows when it has loaded (or
    // failed to). A load started meanwhile replaces the one before.
    virtual void load(const PageRequest &request) = 0;
    void navigate(const QUrl &url) { load(PageRequest::get(url)); }
    void post(const QUrl &url, const QByteArray &body, const QString &headerLine)
    {
        load(PageRequest::postForm(url, body, headerLine));
    }

    // True from the start of a load until its document is complete: the
    // browser is busy or its document not yet ready.
    virtual bool isBusy() const = 0;
    // The address of the current document (empty before the first load).
    virtual QUrl address() const = 0;
    // GetDocumentSource: the current document's text; empty without one.
    virtual QString documentSource() const = 0;
    // Ends the browser session of every browser: the session cookies go,
    // cookies with an expiry stay.
    virtual void endSession() = 0;
    // Runs `source` in every document this browser completes from now on,
    // in the page and in each of its frames.
    virtual void addPageScript(const QString &source) = 0;

    // Runs `script` in the current document and waits, serving events, for
    // its value: at most `timeoutMs` milliseconds, and no longer once
    // `*cancelFlag` is set. Never waits inside a store transaction.
    ScriptResult runScript(const QString &script, int timeoutMs = DefaultScriptTimeoutMs,
                           const bool *cancelFlag = nullptr);
    static constexpr int DefaultScriptTimeoutMs = 10000;
    // Values for a script call, written as a JSON array (`f.apply(null, …)`),
    // so quotes, backslashes and any other character arrive exactly.
    static QString scriptArguments(const QJsonArray &values);

    // The text of the browser's error page for a load of `url` that failed
    // for `reason`. It holds the texts the workflows look for:
    // "此程序无法显示网页" and "您可以尝试以下操作:".
    static QString errorPageText(const QUrl &url, const QString &reason);

signals:
    // The document of a load is complete (or its error page is shown);
    // `address` is the address of the document that completed.
    void documentComplete(const QUrl &address);

protected:
    // Starts `script`; `done` is called once with its value or error, now or
    // later. A browser that goes away first never calls it.
    virtual void startScript(const QString &script,
                             std::function<void(const ScriptResult &)> done) = 0;

private:
    QString m_name;
};

// The one way the workflows wait for a page: made before the load or the
// click that brings the page, it waits, serving events, until a document
// has completed since then and the browser is no longer busy; at most
// `timeoutMs`, no longer once `*cancelFlag` is set, never inside a store
// transaction.
class PageWait
{
public:
    explicit PageWait(Browser &browser);
    ~PageWait();
    PageWait(const PageWait &) = delete;
    PageWait &operator=(const PageWait &) = delete;

    EventWait::Result wait(int timeoutMs, const bool *cancelFlag);
    // Watches for the next page from now on (the page a click brings).
    void restart() { m_completed = false; }

private:
    Browser &m_browser;
    bool m_completed = false;
    QMetaObject::Connection m_watch;
};

// The program's four browsers, by their role in the workflows.
struct BrowserSet
{
    Browser *login = nullptr;  // _WebBrowserLogin: the login page
    Browser *source = nullptr; // _WebBrowserSource: the order list pages
    Browser *get = nullptr;    // _WebBrowserGet: the order detail pages
    Browser *send = nullptr;   // _WebBrowserSend: the consign page
};
