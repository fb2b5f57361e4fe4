#include "webenginebrowser.h"

#include "sharedprofile.h"
#include "taobao/pagetext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// setContent hands the bytes to the engine as a data: address, percent-encoded,
// and the engine refuses an address longer than this.
constexpr qsizetype MaxDataUrlLength = 2 * 1024 * 1024;

// Reads the document the engine has loaded by itself. The engine does not
// keep the bytes it was sent, so this is its own serialization of the page
// (lower-case tags, quoted attributes); such pages are only looked at for
// plain-text markers. Run in an isolated world, out of reach of the page's
// own scripts.
const char ReadDocumentScript[] =
    "(function () {"
    "  var doctype = document.doctype"
    "      ? new XMLSerializer().serializeToString(document.doctype) + '\\n' : '';"
    "  return doctype + (document.documentElement ? document.documentElement.outerHTML : '');"
    "})()";

// A script that throws gives no value at all in Qt, so the script runs inside
// try/catch and the answer says which it was. The script travels as a string
// literal into an indirect eval: it runs in the page's global scope and gives
// its last statement's value, as if it had been run directly.
QString wrappedScript(const QString &script)
{
    const QByteArray array = QJsonDocument(QJsonArray{script}).toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    return QStringLiteral("(function () {"
                          "  try { return {ok: true, value: (0, eval)(%1)}; }"
                          "  catch (e) { return {ok: false, error: String(e && e.message || e)}; }"
                          "})()")
        .arg(literal);
}

ScriptResult scriptResult(const QVariant &answer)
{
    const QVariantMap map = answer.toMap();
    if (!map.contains(QStringLiteral("ok")))
        return ScriptResult::failed(QStringLiteral("页面脚本没有返回结果"));
    if (map.value(QStringLiteral("ok")).toBool())
        return ScriptResult::done(map.value(QStringLiteral("value")));
    return ScriptResult::failed(map.value(QStringLiteral("error")).toString());
}

// "Name: value" lines, one or more, as extra request headers.
void addHeaderLines(QNetworkRequest &request, const QString &lines)
{
    const QStringList split = lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : split) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        request.setRawHeader(line.left(colon).trimmed().toLatin1(),
                             line.mid(colon + 1).trimmed().toLatin1());
    }
}

} // namespace

WebEngineBrowser::WebEngineBrowser(const QString &name, QObject *parent)
    : Browser(name, parent), m_page(new QWebEnginePage(sharedWebProfile(), this))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &WebEngineBrowser::deadlinePassed);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::engineLoadingChanged);
}

WebEngineBrowser::~WebEngineBrowser()
{
    *m_alive = false;
    dropFetch();
    delete m_page;
}

void WebEngineBrowser::load(const PageRequest &request)
{
    // The newer load wins: a fetch still running is dropped unheard, and an
    // answer of the engine still due for an earlier load is ignored.
    dropFetch();
    ++m_loadNumber;
    m_phase = Phase::Fetching;
    m_deadline.start(m_loadTimeoutMs);

    if (request.url.scheme() == QLatin1String("about")) {
        // about:blank and the like: an empty page, nothing to fetch.
        m_address = request.url;
        m_source.clear();
        showHtml(QString());
        return;
    }

    QNetworkRequest fetch(request.url);
    fetch.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
    fetch.setHeader(QNetworkRequest::UserAgentHeader, sharedWebProfile()->httpUserAgent());
    fetch.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    fetch.setRawHeader("Accept-Language", sharedWebProfile()->httpAcceptLanguage().toLatin1());
    addHeaderLines(fetch, request.headerLine);
    // A POST answered by a redirect goes on as a GET, as in a browser.
    m_reply = request.post ? sharedNetworkAccess()->post(fetch, request.postBody)
                           : sharedNetworkAccess()->get(fetch);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { fetchFinished(reply); });
}

bool WebEngineBrowser::isBusy() const
{
    return m_phase != Phase::Idle;
}

QUrl WebEngineBrowser::address() const
{
    return m_address;
}

QString WebEngineBrowser::documentSource() const
{
    return m_source;
}

void WebEngineBrowser::endSession()
{
    clearBrowserSession();
}

void WebEngineBrowser::addPageScript(const QString &source)
{
    QWebEngineScript script;
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    m_page->scripts().insert(script);
}

void WebEngineBrowser::startScript(const QString &script,
                                   std::function<void(const ScriptResult &)> done)
{
    m_page->runJavaScript(wrappedScript(script), QWebEngineScript::MainWorld,
                          [alive = m_alive, done](const QVariant &answer) {
                              if (*alive)
                                  done(scriptResult(answer));
                          });
}

void WebEngineBrowser::fetchFinished(QNetworkReply *reply)
{
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    m_address = reply->url(); // where the redirects ended
    // An answer with an HTTP status is a page, whatever the status (a 404
    // shows its body); a reply without one never reached a server. A
    // connection that failed after a redirect keeps the redirect's status,
    // so the network errors (those below the content errors) fail the load
    // whatever status the reply carries.
    const QNetworkReply::NetworkError error = reply->error();
    const bool networkFailed =
        error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (networkFailed || (error != QNetworkReply::NoError &&
                          !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())) {
        showFailure(m_address, reply->errorString());
        return;
    }
    showFetched(reply->readAll(), reply->rawHeader("Content-Type"));
}

void WebEngineBrowser::showFetched(const QByteArray &bytes, const QByteArray &contentType)
{
    m_source = decodePage(bytes, contentType);
    QByteArray charset = declaredCharset(bytes, contentType);
    if (charset.isEmpty() || !QStringDecoder(charset.constData()).isValid())
        charset = "GBK"; // as decodePage reads it
    const QString mimeType = QStringLiteral("text/html;charset=") + QString::fromLatin1(charset);
    const qsizetype dataUrlLength =
        QStringLiteral("data:%1,").arg(mimeType).size() + bytes.toPercentEncoding().size();
    if (dataUrlLength > MaxDataUrlLength) {
        // Too big for the engine to take from us: the view shows a notice
        // instead, while the page's text is whole, so the workflows read
        // the page as usual.
        showHtml(
            QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>"
                           "<p>此页面太大（%1 字节），无法在此显示；程序已读取它的全部内容。</p>"
                           "</body></html>")
                .arg(bytes.size()));
        return;
    }
    m_phase = Phase::Showing;
    m_showPending = true;
    // At its real address, so its links, forms, scripts and cookies belong
    // to the page's own site.
    m_page->setContent(bytes, mimeType, m_address);
}

void WebEngineBrowser::showFailure(const QUrl &url, const QString &reason)
{
    m_address = url;
    m_source = errorPageText(url, reason);
    showHtml(m_source);
}

void WebEngineBrowser::showHtml(const QString &html)
{
    m_phase = Phase::Showing;
    m_showPending = true;
    m_page->setHtml(html, m_address);
}

void WebEngineBrowser::engineLoadingChanged(const QWebEngineLoadingInfo &info)
{
    // The engine reports the state of the page's loading, not every
    // navigation: a navigation that replaces one still loading brings no
    // second start, and the replaced one no end. So each end after a
    // setContent or setHtml of ours is the end of that.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        // Our own show (a data: address), or a page navigating while a fetch
        // runs (the fetched page replaces it), is no load of the engine's.
        if (m_showPending || m_phase == Phase::Fetching ||
            info.url().scheme() == QLatin1String("data"))
            return;
        ++m_loadNumber;
        m_deadline.stop();
        m_phase = Phase::EngineLoading;
        return;
    }

    if (m_showPending) {
        m_showPending = false;
        // A page too big for the engine ends here too, refused: the text
        // read is complete all the same.
        if (m_phase == Phase::Showing)
            complete();
        return;
    }
    if (m_phase != Phase::EngineLoading)
        return;
    if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
        m_address = info.url();
        m_source = errorPageText(info.url(), info.errorString());
        complete();
        return;
    }
    // Succeeded, or stopped before the end: what is there is the document.
    m_address = m_page->url();
    readDocument();
}

void WebEngineBrowser::readDocument()
{
    m_phase = Phase::Reading;
    m_deadline.start(m_loadTimeoutMs);
    const quint64 load = m_loadNumber;
    m_page->runJavaScript(QString::fromLatin1(ReadDocumentScript),
                          QWebEngineScript::ApplicationWorld,
                          [this, alive = m_alive, load](const QVariant &text) {
                              if (!*alive || load != m_loadNumber || m_phase != Phase::Reading)
                                  return;
                              m_source = text.toString();
                              complete();
                          });
}

void WebEngineBrowser::deadlinePassed()
{
    switch (m_phase) {
    case Phase::Fetching: {
        const QUrl url = m_reply ? m_reply->url() : m_address;
        dropFetch();
        // Showing the error page takes the engine a moment; give it time.
        m_deadline.start(m_loadTimeoutMs);
        showFailure(url, QStringLiteral("服务器在 %1 毫秒内没有应答").arg(m_loadTimeoutMs));
        break;
    }
    case Phase::Showing:
        // The text is in; the engine is still busy with the page (pictures
        // that never come). Its late answer is still expected and ignored.
        complete();
        break;
    case Phase::Reading:
        m_source.clear();
        complete();
        break;
    case Phase::Idle:
    case Phase::EngineLoading:
    case Phase::Completing:
        break;
    }
}

void WebEngineBrowser::dropFetch()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr); // abort() finishes at once; unheard
    reply->abort();
    reply->deleteLater();
}

void WebEngineBrowser::complete()
{
    m_deadline.stop();
    m_phase = Phase::Completing;
    // Emitted from the event loop, never from inside the engine's callbacks:
    // there the engine would not answer a script that a slot runs and waits
    // for. A load started meanwhile replaces this one, unannounced.
    const quint64 load = m_loadNumber;
    QMetaObject::invokeMethod(
        this,
        [this, load] {
            if (load != m_loadNumber || m_phase != Phase::Completing)
                return;
            m_phase = Phase::Idle;
            emit documentComplete(m_address);
        },
        Qt::QueuedConnection);
}
