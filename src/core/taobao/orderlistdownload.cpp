/*
 * Runs the list half of a download. start checks the request, asks for confirmation, pages through
 * the order list synchronously in PostWebPage and readPage, deletes the range's stored orders,
 * then hands the collected detail links to OrderDetailLoop. listPageRequest builds each page as a
 * GET query for the bought side or a form POST for the sold side. readListPage adds the matching
 * detail links to m_paging and decides whether another page follows. start resets m_paging,
 * m_statusTexts and m_detailForms before the paging, which only reads and extends them.
 */
#include "orderlistdownload.h"

#include "orderdetailloop.h"
#include "session/debuglog.h"
#include "session/eventwait.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/storeerror.h"

namespace {

// How long one list page may take. The browser gives up on a page by itself
// well before (its error page then ends the paging); this only guards
// against a page that never completes.
constexpr int ListPageTimeoutMs = 180000;

// Index i matches status box i here and texts[i] in statusTexts.
const char *const FilterCodes[5] = {"SEND", "PAID", "NOT_PAID", "DROP", "SUCCESS"};

// Zero-padded year-month-day, used in the query, the confirmation text and the delete bounds.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// These lines frame the page source in the detail log: a prefix followed by 73 dashes.
const QString Separator1 = QStringLiteral("1.") + QString(73, QLatin1Char('-'));
const QString Separator2 = QStringLiteral("2.") + QString(73, QLatin1Char('-'));

} // namespace

// Unlike the detail loop, this operation uses ClearAtStart.
OrderListDownload::OrderListDownload(const OperationContext &context, Browser &listBrowser,
                                     OrderDetailLoop &detailLoop, QObject *parent)
    : LongOperation(context, CancelRule::ClearAtStart, parent), m_browser(listBrowser),
      m_detailLoop(detailLoop)
{}

// Exactly one ticked box gives that box's code; no ticked box, or two or more, gives ALL, and
// statusTexts does the filtering afterwards. Only box 1 ticked gives PAID; boxes 1 and 4 give ALL.
QString OrderListDownload::auctionStatus(const std::array<bool, 5> &statuses)
{
    int ticked = -1;
    for (int i = 0; i < 5; ++i) {
        if (!statuses[size_t(i)])
            continue;
        if (ticked >= 0)
            return QStringLiteral("ALL");
        ticked = i;
    }
    return ticked < 0 ? QStringLiteral("ALL") : QString::fromLatin1(FilterCodes[ticked]);
}

// Concatenates the link texts of the ticked boxes in box order. Boxes 0 and 4 give box 0's four
// texts followed by box 4's one.
QStringList OrderListDownload::statusTexts(const std::array<bool, 5> &statuses)
{
    const QStringList texts[5] = {
        {QStringLiteral("卖家已发货"), QStringLiteral("快件已签收"), QStringLiteral("物流运输中"),
         QStringLiteral("快件已揽收")},
        {QStringLiteral("买家已付款")},
        {QStringLiteral("等待买家付款")},
        {QStringLiteral("交易关闭")},
        {QStringLiteral("交易成功")},
    };
    QStringList collected;
    for (int i = 0; i < 5; ++i) {
        if (statuses[size_t(i)])
            collected += texts[i];
    }
    return collected;
}

// Side 0 sends a GET to the bought list with the filter in the query. Page 0 carries no paging
// fields; page n carries prePageNo=n and pageNum=n+1, so pageIndex 2 gives prePageNo=2&pageNum=3.
// Any other side sends a form POST to the sold list with pageNum equal to pageIndex.
PageRequest OrderListDownload::listPageRequest(const WebHosts &hosts, int side, const QDate &from,
                                               const QDate &to, const QString &auctionStatus,
                                               int pageIndex)
{
    const QString origin = WebHosts::bareOrigin(hosts.tradeHost);
    if (side == 0) {
        QString query = QStringLiteral("action=itemlist/QueryAction&event_submit_do_query=1"
                                       "&wrap=searchbar-expanded&bizOrderTimeBegin=") +
                        dateText(from) + QStringLiteral("&bizOrderTimeEnd=") + dateText(to) +
                        QStringLiteral("&commentStatus=ALL&auctionStatus=") + auctionStatus +
                        QStringLiteral("&tradeDissension=ALL");
        if (pageIndex > 0)
            query += QStringLiteral("&prePageNo=%1&clickMore=0&pageNum=%2")
                         .arg(pageIndex)
                         .arg(pageIndex + 1);
        return PageRequest::get(
            QUrl(origin + QStringLiteral("/trade/itemlist/listBoughtItems.htm?") + query));
    }
    // The form body is sent as Latin-1; its variable parts are the page number, the two dates and
    // the status code.
    const QString body =
        QStringLiteral("event_submit_do_query=1&closeorder_flag=1&isArchive=false"
                       "&isArchiveDefault=0&user_type=1&pageNum=") +
        QString::number(pageIndex) +
        QStringLiteral("&order=desc&order_type=orderList&isQueryMore=&select_shop_name="
                       "&isOwnOfficialShop=false&sellerNumID=305172948&from_flag=&timeStamp="
                       "&sessionID=&authType=1&auctionTitle=&bizOrderTimeBegin=") +
        dateText(from) +
        QStringLiteral("&bizOrderHourBegin=00&bizOrderMinBegin=00&bizOrderTimeEnd=") +
        dateText(to) +
        QStringLiteral("&bizOrderHourEnd=23&bizOrderMinEnd=59&buyerNick=&auctionStatus=") +
        auctionStatus +
        QStringLiteral("&commentStatus=ALL&bizOrderId=&logisticsService=ALL&tradeDissension=ALL"
                       "&auctionType=0&shopName=All&action=itemlist%2FQueryAction");
    return PageRequest::postForm(
        QUrl(origin + QStringLiteral("/trade/itemlist/list_sold_items.htm")), body.toLatin1(),
        QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
}

OperationOutcome OrderListDownload::start(const WebDownloadRequest &request)
{
    // Cleared before the busy check, so a Busy result never reports an old refused field.
    m_refused = RefusedField::None;
    if (isBusy())
        return OperationOutcome::of(OperationOutcome::Status::Busy);
    SessionState &state = context().state;
    Prompt &prompt = context().prompt;
    // These resets run even when the request is then refused or declined.
    m_detailLoop.resetBudget();
    state.CancelRequested = false;
    state.TLOGIN.ResumeDetails = 0;
    state.TLOGIN.ActiveSide = request.side;

    const auto refuse = [&](const QString &warning, RefusedField field) {
        prompt.message(warning, Prompt::Icon::Warning);
        m_refused = field;
        return OperationOutcome::of(OperationOutcome::Status::Refused, 0, warning);
    };
    if (!request.from.isValid())
        return refuse(QStringLiteral("请输入成交日期."), RefusedField::From);
    if (!request.to.isValid())
        return refuse(QStringLiteral("请输入成交日期."), RefusedField::To);
    // A request with no ticked status is refused before any prompt.
    if (std::none_of(request.statuses.begin(), request.statuses.end(), [](bool b) { return b; }))
        return refuse(QStringLiteral("请选择要下载单据的交易状态."), RefusedField::Status);

    m_statusTexts = statusTexts(request.statuses);
    const QString question = QStringLiteral("是否要下载订单?   (淘宝账号:") + request.accountText +
                             QStringLiteral(")\r\n\r\n筛选条件:\r\n成交时间:") +
                             dateText(request.from) + QStringLiteral(" 至 ") +
                             dateText(request.to) + QStringLiteral("\r\n交易状态:[") +
                             m_statusTexts.join(QLatin1Char(',')) + QStringLiteral("]");
    if (!prompt.ask(question))
        return OperationOutcome::of(OperationOutcome::Status::Declined);

    // Reset before begin, so paging from an earlier request never carries over.
    m_paging = ListPaging();
    m_detailForms = detailPageForms(context().settings.web);
    begin();
    // PostWebPage returns false only when a page's wait ends neither done nor cancelled. A page
    // that readPage refuses ends the paging with its own message shown.
    if (!PostWebPage(request)) {
        const QString warning = QStringLiteral("下载失败，请检查是否正常登录淘宝");
        prompt.message(warning, Prompt::Icon::Warning);
        return finish(OperationOutcome::of(OperationOutcome::Status::Failed, 0, warning),
                      Panel::KeepShown);
    }
    if (cancelRequested())
        return finish(OperationOutcome::of(OperationOutcome::Status::Cancelled));
    // No links means nothing is deleted, so the range's stored rows stay as they were.
    if (m_paging.detailLinks.isEmpty()) {
        prompt.message(QStringLiteral("很抱歉，没有找到相关的订单信息"), Prompt::Icon::Warning);
        return finish(OperationOutcome::of(OperationOutcome::Status::Done));
    }
    // The delete runs only after at least one link was found, and before the detail loop stores
    // anything.
    try {
        deleteRange(request);
    } catch (const StoreError &error) {
        context().log.append(QStringLiteral("ERR:") + error.statement());
        prompt.message(error.message(), Prompt::Icon::Error);
        return finish(OperationOutcome::of(OperationOutcome::Status::Failed, 0, error.message()));
    }
    // The detail loop counts as running before the paging stops counting:
    // no other operation can start in between.
    const int links = int(m_paging.detailLinks.size());
    m_detailLoop.start(request.side, m_paging.detailLinks, request.accountText);
    // Done carries the number of queued links, not stored orders; the panel stays shown for the
    // detail loop.
    return finish(OperationOutcome::of(OperationOutcome::Status::Done, links), Panel::KeepShown);
}

bool OrderListDownload::PostWebPage(const WebDownloadRequest &request)
{
    Progress &progress = context().progress;
    DebugLog &log = context().log;
    progress.ShowProcessPanel(request.side);
    progress.setCaption(QStringLiteral("正在获取订单数..."));
    progress.show();
    const QString filter = auctionStatus(request.statuses);
    bool result = true;
    // The loop ends on a cancel, a failed wait, a page readPage refuses, or the last page.
    while (!cancelRequested()) {
        const PageRequest page = listPageRequest(context().settings.web, request.side, request.from,
                                                 request.to, filter, m_paging.pageIndex);
        if (log.isVisible()) {
            log.append(QStringLiteral("Request URL:") + page.url.toString());
            if (request.side == 1)
                log.append(QStringLiteral("Form Data:") + QString::fromLatin1(page.postBody));
        }
        PageWait pageLoaded(m_browser);
        m_browser.load(page);
        const EventWait::Result waited =
            pageLoaded.wait(ListPageTimeoutMs, &context().state.CancelRequested);
        // A cancel leaves result as it was, and start then reports Cancelled.
        if (cancelRequested() || waited == EventWait::Result::Cancelled)
            break;
        if (waited != EventWait::Result::Done) {
            result = false;
            break;
        }
        // A refused page ends the paging; links taken from earlier pages are still used by start.
        if (!readPage(request.side))
            break;
        result = true;
        if (m_paging.lastPage)
            break;
        // pageIndex is read here as readListPage left it, the page to request next.
        progress.setCaption(QStringLiteral("正在获取订单数...第 %1 页 (已获取: %2)")
                                .arg(m_paging.pageIndex)
                                .arg(m_paging.detailLinks.size()));
    }
    return result;
}

bool OrderListDownload::readPage(int side)
{
    DebugLog &log = context().log;
    const QString page = m_browser.documentSource();
    // An empty document marks the last page and returns false without a prompt, only a log line.
    if (page.isEmpty()) {
        log.append(QStringLiteral("*NextPage-ERROR"));
        m_paging.lastPage = true;
        return false;
    }
    const ListPageReading reading =
        readListPage(page, m_browser.address(), side, m_statusTexts, m_detailForms, m_paging);
    // Examined link texts go to the log even when it is hidden.
    for (const QString &text : reading.examinedTexts)
        log.append(text);
    if (log.isVisible() && log.showsDetail()) {
        log.append(Separator1);
        log.append(page);
        log.append(Separator2);
    }
    // Ends the paging with an error prompt, hides the progress and logs the page.
    const auto stop = [&](const QString &message) {
        context().prompt.message(message, Prompt::Icon::Error);
        context().progress.hide();
        log.append(page);
        return false;
    };
    switch (reading.verdict) {
    case ListPageReading::Verdict::BrowserError:
        return stop(QStringLiteral("[ 1 ] 无法使用IE正常访问淘宝网,请检查网络或IE是否正常."));
    case ListPageReading::Verdict::SessionTimeout:
        return stop(QStringLiteral("[ 2 ] 淘宝会话超时，请重新登录."));
    case ListPageReading::Verdict::Read:
        break;
    }
    // Only the sold side's reading has a next-page item.
    if (side == 1 && log.isVisible())
        log.append(QStringLiteral("*NextPage:") + reading.nextPageItem);
    return true;
}

void OrderListDownload::deleteRange(const WebDownloadRequest &request)
{
    // Only the account's own orders of the range: the rows its list shows
    // (owner column equal to the account's shop name). Other accounts' orders
    // of the same days stay.
    const bool bought = request.side == 0;
    // The owner column is nick on the bought side and seller_nick on the sold side, the same
    // columns store fills through shopNameOf.
    const QString statement =
        QStringLiteral("delete from %1 where dealtime between ? and ? and %2 = ?")
            .arg(bought ? QStringLiteral("TB_Order_Source") : QStringLiteral("TB_Order_Object"),
                 bought ? QStringLiteral("nick") : QStringLiteral("seller_nick"));
    // The day bounds become 00:00:00 and 23:59:59, so both end days are included whole.
    context().db.exec(statement, {dateText(request.from) + QStringLiteral(" 00:00:00"),
                                  dateText(request.to) + QStringLiteral(" 23:59:59"),
                                  shopNameOf(request.accountText.trimmed())});
}
