/*
 * Runs page scripts and waits for page loads by running a local event wait. runScript starts the
 * script and waits until its callback stores an answer, then maps the wait's result to a script
 * result. PageWait records documentComplete from its construction on, and waits until a load has
 * completed and the browser is not busy. The file also formats script arguments as compact JSON
 * and builds an error page.
 */
#include "browser.h"

#include "eventwait.h"

#include <QJsonDocument>
#include <QPointer>

#include <memory>
#include <optional>

Browser::Browser(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
    setObjectName(name);
}

Browser::~Browser() = default;

ScriptResult Browser::runScript(const QString &script, int timeoutMs, const bool *cancelFlag)
{
    // The answer may come after this wait has given up; it then lands in a
    // result nobody reads any more.
    auto answer = std::make_shared<std::optional<ScriptResult>>();
    EventWait wait(timeoutMs, cancelFlag);
    // The callback checks this guarded pointer before touching wait, which lives on this stack
    // frame. If the wait's context object has been destroyed by then, a late answer only fills the
    // shared result.
    QPointer<QObject> waker = wait.context();
    startScript(script, [answer, waker, &wait](const ScriptResult &result) {
        *answer = result;
        if (waker)
            wait.wake();
    });
    switch (wait.until([&answer] { return answer->has_value(); })) {
    case EventWait::Result::Done:
        return **answer;
    case EventWait::Result::Cancelled:
        return {ScriptResult::Status::Cancelled, {}, QStringLiteral("已取消")};
    case EventWait::Result::TimedOut:
        return {ScriptResult::Status::TimedOut,
                {},
                QStringLiteral("页面脚本在 %1 毫秒内没有应答").arg(timeoutMs)};
    case EventWait::Result::Refused:
        break;
    }
    // Refused leaves the switch and ends up here, meaning the wait would not run; the message says
    // this happens inside a database transaction.
    return {ScriptResult::Status::Refused, {}, QStringLiteral("不能在数据库事务中等待页面脚本")};
}

PageWait::PageWait(Browser &browser) : m_browser(browser)
{
    // Connected at construction, so a load that finishes before wait() is called still counts.
    m_watch = QObject::connect(&m_browser, &Browser::documentComplete, &m_browser,
                               [this] { m_completed = true; });
}

PageWait::~PageWait()
{
    // The connection's context object is the browser, not this PageWait, so it is cut here
    // explicitly.
    QObject::disconnect(m_watch);
}

EventWait::Result PageWait::wait(int timeoutMs, const bool *cancelFlag)
{
    EventWait wait(timeoutMs, cancelFlag);
    // Each load wakes the wait so that the condition is checked again.
    QObject::connect(&m_browser, &Browser::documentComplete, wait.context(),
                     [&wait] { wait.wake(); });
    return wait.until([this] { return m_completed && !m_browser.isBusy(); });
}

QString Browser::scriptArguments(const QJsonArray &values)
{
    // A JSON array as one line of text, such as [1,"a"], ready to place in a script call.
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// The URL loses any user info, and both the URL and the reason are HTML-escaped before they go
// into the page.
QString Browser::errorPageText(const QUrl &url, const QString &reason)
{
    // Written the way the engine's own error page reads, with the two lines
    // the login, the list pages and the detail pages look for.
    return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>无法显示网页</title></head>"
                          "<body><h1>此程序无法显示网页</h1>"
                          "<p>%1</p><p>%2</p>"
                          "<p>您可以尝试以下操作:</p>"
                          "<ul><li>检查网络连接是否正常</li><li>稍后重新加载此页</li></ul>"
                          "</body></html>")
        .arg(url.toString(QUrl::RemoveUserInfo).toHtmlEscaped(), reason.toHtmlEscaped());
}
