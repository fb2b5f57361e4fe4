/*
 * Runs the detail half of a download one tick at a time. Each tick navigates the detail browser to
 * the first queued link, waits for the page, pauses, and hands the source to ProcessHtml_Source,
 * which parses it, stores the record and only then drops the link. A link therefore stays at the
 * head of m_links while its page is retried, so the same order is fetched again on the next tick.
 * A lost session opens a login through WebLogin and starts a 200 ms watch timer; the resumeDetails
 * signal restarts the tick. Every ending goes through stop, which halts both timers and finishes
 * once.
 */
#include "orderdetailloop.h"

#include "detailpageparser.h"
#include "session/browser.h"
#include "session/debuglog.h"
#include "session/eventwait.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "text/texthelpers.h"
#include "weblogin.h"

#include <QTimer>

namespace {

// How long one detail page may take; the browser gives up well before.
constexpr int DetailPageTimeoutMs = 180000;

// The page shows this for an empty logistics field; ProcessHtml_Source turns it into an empty
// value before storing.
const QString Dash = QStringLiteral("—");

// A page amount as the store takes it: a plain number, a leading minus sign
// allowed. Anything else is refused, as the store refuses it in a statement.
bool isAmount(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A single leading minus is stripped before the decimal check, so "-12.50" is checked as
    // "12.50".
    return IsDecimalText(trimmed.startsWith(QLatin1Char('-')) ? trimmed.mid(1) : trimmed);
}

// A date-time of the page as stored: null when empty; a text that is not a
// date refuses the row.
QVariant storedTime(const QString &text, const QString &statement)
{
    const QString trimmed = text.trimmed();
    // Empty text becomes SQL null instead of refusing the row.
    if (trimmed.isEmpty())
        return QVariant();
    QString error;
    const QDateTime time = ParseStoreDateTime(trimmed, &error);
    if (!time.isValid())
        throw StoreError(error, statement);
    // Stored as the store's text form of the time, not as a QDateTime.
    return DateTimeToText(time);
}

} // namespace

// The tick runs at the configured interval and the login watch every 200 ms. resumeDetails is
// connected once here; loginResumed ignores it unless this loop is waiting for a login.
OrderDetailLoop::OrderDetailLoop(const OperationContext &context, Browser &detailBrowser,
                                 WebLogin &login, QObject *parent)
    : LongOperation(context, CancelRule::Untouched, parent), m_browser(detailBrowser),
      m_login(login)
{
    m_timer =
        createTickTimer(QStringLiteral("_TimerBizOrder"), context.settings.web.detailIntervalMs,
                        [this] { TimerBizOrderTimer(); });
    m_loginWatch =
        createTickTimer(QStringLiteral("_DetailLoginWatch"), 200, [this] { watchLogin(); });
    connect(&m_login, &WebLogin::resumeDetails, this, &OrderDetailLoop::loginResumed);
}

QString OrderDetailLoop::insertStatement(int side)
{
    // Sixteen placeholders in the column order of store's values list. Side 0 writes
    // TB_Order_Source; any other side writes TB_Order_Object.
    return QStringLiteral("Insert Into %1(\r\n"
                          "doctype,nick,trade_status,bizOrderId,dealtime,real_price,post_fee\r\n"
                          ",consign_time,logistics_type,logistics_company,logistics_id,addr\r\n"
                          ",seller_nick,receiver_name,receiver_mobile,receiver_phone)\r\n"
                          "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
        .arg(side == 0 ? QStringLiteral("TB_Order_Source") : QStringLiteral("TB_Order_Object"));
}

void OrderDetailLoop::start(int side, const QStringList &links, const QString &accountText)
{
    begin();
    m_side = side;
    m_links = links;
    // m_total stays fixed while m_links shrinks, so m_total - size + 1 is the 1-based number of
    // the current page. With 10 links and 3 already dequeued, the caption reads 4/10.
    // m_errorRetries is not refilled here; only resetBudget does that.
    m_total = int(links.size());
    m_accountText = accountText.trimmed();
    m_stored = 0;
    m_waitingForLogin = false;
    // The interval is read again, so a changed setting applies to each new run.
    m_timer->setInterval(context().settings.web.detailIntervalMs);
    m_timer->start();
}

void OrderDetailLoop::stop(const OperationOutcome &outcome)
{
    m_timer->stop();
    m_loginWatch->stop();
    m_waitingForLogin = false;
    // Several paths reach stop (cancel, failure, done, login watch); the isRunning check reports
    // the outcome only once.
    if (isRunning())
        finish(outcome);
}

void OrderDetailLoop::TimerBizOrderTimer()
{
    // An empty queue returns without restarting the timer.
    if (m_links.isEmpty())
        return;
    Progress &progress = context().progress;
    DebugLog &log = context().log;
    progress.setCaption(
        QStringLiteral("正在下载订单...(%1/%2)").arg(m_total - m_links.size() + 1).arg(m_total));
    progress.setCount(int(m_total - m_links.size() + 1), m_total);
    progress.show();
    // Only peeked. The link leaves the queue in ProcessHtml_Source, so every retry path fetches it
    // again.
    const QString address = m_links.first();
    if (cancelRequested())
        return stop(OperationOutcome::of(OperationOutcome::Status::Cancelled, m_stored));
    if (log.isVisible())
        log.append(QStringLiteral("Get:") + address);

    // The wait watches the shared cancel flag itself, so a cancel ends the wait without running
    // out the timeout.
    const bool *cancelFlag = &context().state.CancelRequested;
    PageWait pageLoaded(m_browser);
    m_browser.navigate(QUrl(address));
    const EventWait::Result waited = pageLoaded.wait(DetailPageTimeoutMs, cancelFlag);
    if (cancelRequested() || waited == EventWait::Result::Cancelled)
        return stop(OperationOutcome::of(OperationOutcome::Status::Cancelled, m_stored));
    // A timeout or an empty document ends the whole loop as failed. Unlike the browser's error
    // page, it is not retried.
    if (waited != EventWait::Result::Done || m_browser.documentSource().isEmpty()) {
        const QString warning = QStringLiteral("[ 2 ] 下载失败，请检查网络或IE环境是否正常.");
        context().prompt.message(warning, Prompt::Icon::Warning);
        return stop(OperationOutcome::of(OperationOutcome::Status::Failed, m_stored, warning));
    }
    // The configured pause runs between the load and reading the source, and it can be cancelled
    // too.
    EventWait::pause(context().settings.web.detailPauseMs, cancelFlag);
    if (cancelRequested())
        return stop(OperationOutcome::of(OperationOutcome::Status::Cancelled, m_stored));
    // The source is read again after the pause rather than reusing the one checked above.
    const QString page = m_browser.documentSource();
    if (log.isVisible() && log.showsDetail())
        log.append(QStringLiteral("_WebBrowserGet:") + page);
    ProcessHtml_Source(page);
}

void OrderDetailLoop::ProcessHtml_Source(const QString &page)
{
    DebugLog &log = context().log;
    // The browser's error page costs one retry from the budget shared by the whole download. While
    // budget remains, the same link is fetched on the next tick. Starting from ErrorBudget 999,
    // the 999th such page brings the budget to 0 and ends the loop.
    if (page.contains(QStringLiteral("此程序无法显示网页"))) {
        --m_errorRetries;
        log.append(QStringLiteral("*HTTP ERR TRY"));
        if (m_errorRetries != 0 && !m_links.isEmpty()) {
            m_timer->start();
            return;
        }
        const QString message =
            QStringLiteral("[2]无法使用IE正常访问淘宝网,请检查网络或IE是否正常.");
        context().prompt.message(message, Prompt::Icon::Error);
        log.append(page);
        return stop(OperationOutcome::of(OperationOutcome::Status::Failed, m_stored, message));
    }

    const DetailParse parse =
        parseDetailPage(page, m_side, m_accountText, context().settings.web.tmallTitleMarker());
    // The order line is logged even when the debug log is hidden.
    if (!parse.orderLine.isEmpty())
        log.append(parse.orderLine);
    if (log.isVisible()) {
        log.append(parse.summaryLine);
        if (log.showsDetail())
            log.append(page);
    }
    DetailRecord record = parse.record;

    if (record.bizOrderId.isEmpty()) {
        // Taobao's login form instead of the order: log in again with the
        // account in TLOGIN; the login's success fetches this page again.
        context().state.TLOGIN.ResumeDetails = 1;
        m_waitingForLogin = true;
        // The watch ends the loop if ResumeDetails goes back to 0 or a cancel is requested. The
        // link stays queued for the resumed fetch.
        m_loginWatch->start();
        m_login.openLoginPage();
        return;
    }
    for (QString *value :
         {&record.logistics_type, &record.logistics_company, &record.logistics_id}) {
        // The dash is stored as an empty value.
        if (*value == Dash)
            value->clear();
    }
    // Checked before store, so such a row is never written. No error budget is spent, so this
    // repeats for as long as the page keeps showing these texts.
    const bool notLoaded = record.addr.contains(QStringLiteral("地址加载失败")) ||
                           record.addr.contains(QStringLiteral("正在加载中")) ||
                           record.addr.contains(QStringLiteral("系统繁忙"));
    try {
        if (notLoaded) {
            // The page came before its address did: the same page again.
            log.append(QStringLiteral("ERR:") + record.addr);
        } else {
            store(record);
            // Removed only after store returns, including when store skipped an order that was
            // already stored.
            m_links.removeFirst();
        }
    } catch (const StoreError &error) {
        log.append(QStringLiteral("ERR:") + error.statement());
        context().prompt.message(error.message(), Prompt::Icon::Error);
        return stop(
            OperationOutcome::of(OperationOutcome::Status::Failed, m_stored, error.message()));
    }
    // listChanged is emitted only when the queue drains, right after stop. The failure and cancel
    // paths never emit it.
    if (m_links.isEmpty()) {
        context().prompt.message(QStringLiteral("下载完成，请确认."), Prompt::Icon::Information);
        stop(OperationOutcome::of(OperationOutcome::Status::Done, m_stored));
        emit listChanged(m_side);
        return;
    }
    m_timer->start();
}

// Skips orders already stored, refuses rows whose amounts or times the store would reject, then
// inserts. Each refusal throws StoreError carrying shown, the statement followed by its values
// joined with '|'.
void OrderDetailLoop::store(const DetailRecord &record)
{
    Database &db = context().db;
    const QString table =
        m_side == 0 ? QStringLiteral("TB_Order_Source") : QStringLiteral("TB_Order_Object");
    const QString statement = insertStatement(m_side);
    // The account's own column (the buyer on the bought side, the shop on
    // the sold side) is the row's owner: stored as the shop name, which the
    // list selects and the download deletes by. A sub-account's page may
    // name the member as "shop:member".
    const QString nick = m_side == 0 ? shopNameOf(record.nick) : record.nick;
    const QString sellerNick = m_side == 1 ? shopNameOf(record.seller_nick) : record.seller_nick;
    // Built before any check, so amount refusals, date refusals and a failing insert all report
    // the full row.
    const QString shown = statement + QStringLiteral(" -- ") +
                          QStringList{record.doctype,
                                      QuotedSQL(nick),
                                      QString::number(record.tradeStatus()),
                                      QuotedSQL(record.bizOrderId),
                                      record.dealtime,
                                      record.real_price,
                                      record.post_fee,
                                      record.consign_time,
                                      QuotedSQL(record.logistics_type),
                                      QuotedSQL(record.logistics_company),
                                      QuotedSQL(record.logistics_id),
                                      QuotedSQL(record.addr),
                                      QuotedSQL(sellerNick),
                                      QuotedSQL(record.receiver_name),
                                      QuotedSQL(record.receiver_mobile),
                                      QuotedSQL(record.receiver_phone)}
                              .join(QLatin1Char('|'));
    // An order counts as stored when a row with its bizOrderId already has a deal time. A row with
    // a null dealtime does not stop the insert.
    const QVariant known =
        db.scalar(QStringLiteral("select count(*) from %1 where dealtime is not null and "
                                 "bizOrderId=?")
                      .arg(table),
                  {record.bizOrderId});
    // Returns without counting, and the caller still dequeues the link.
    if (known.toLongLong() != 0)
        return;
    for (const QString *amount : {&record.real_price, &record.post_fee}) {
        // The refused text is quoted in the message shown to the user.
        if (!isAmount(*amount))
            throw StoreError(QStringLiteral("金额不是数字: \"%1\"").arg(*amount), shown);
    }
    // doctype goes in as an integer, amounts as trimmed text and times through storedTime, in
    // insertStatement's column order.
    const QVariantList values{record.doctype.toInt(),
                              nick,
                              record.tradeStatus(),
                              record.bizOrderId,
                              storedTime(record.dealtime, shown),
                              record.real_price.trimmed(),
                              record.post_fee.trimmed(),
                              storedTime(record.consign_time, shown),
                              record.logistics_type,
                              record.logistics_company,
                              record.logistics_id,
                              record.addr,
                              sellerNick,
                              record.receiver_name,
                              record.receiver_mobile,
                              record.receiver_phone};
    // The row is logged before the insert whether or not the debug log is shown.
    context().log.append(shown);
    try {
        db.exec(statement, values);
    } catch (const StoreError &error) {
        // Rethrown with shown, so the log names the row and not only the bare statement.
        throw StoreError(error.message(), shown);
    }
    // Counts only inserted rows; stop reports this number.
    ++m_stored;
}

void OrderDetailLoop::loginResumed()
{
    // Ignored when no login wait is pending or the loop has already ended.
    if (!m_waitingForLogin || !isRunning())
        return;
    m_waitingForLogin = false;
    m_loginWatch->stop();
    // Restarts the tick, so the link still at the head is fetched again.
    m_timer->start();
}

void OrderDetailLoop::watchLogin()
{
    // Polls while a login is pending and restarts itself until loginResumed stops it or the wait
    // is given up.
    if (!m_waitingForLogin)
        return;
    // "关闭" on the login panel or the cancel button gave the resumption up.
    if (context().state.TLOGIN.ResumeDetails == 0 || cancelRequested())
        return stop(OperationOutcome::of(OperationOutcome::Status::Cancelled, m_stored));
    m_loginWatch->start();
}
