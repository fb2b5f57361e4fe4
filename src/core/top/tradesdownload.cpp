/*
 * Downloads a seller's sold trades page by page and stores them. start() checks the authorization,
 * asks the user and requests page 1 at once. Each successful reply goes through ProcessXML_Trades,
 * which merges the trades by order number and then either arms the tick timer for the next page,
 * restarts once from page 1 when the total grew, or hands over to storeTrades. An error reply
 * either ends the run or, with pages already received and errors ignored, stores them as
 * incomplete. storeTrades writes everything in one transaction and reports the outcome through
 * finish.
 */
#include "tradesdownload.h"

#include "config/appsettings.h"
#include "orders/listoperations.h"
#include "sellerauthorization.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "store/textmatch.h"
#include "store/transaction.h"
#include "text/texthelpers.h"
#include "text/tradestatus.h"

#include <QTimer>

namespace {

// CR LF, used to break lines in the question and in the log entry of a store error.
const QString LineEnd = QStringLiteral("\r\n");

QString downloadingCaption()
{
    return QStringLiteral("正在下载订单中...");
}

// The text of one element of a trade piece.
QString element(const QString &piece, const char *tag)
{
    // Only the first occurrence in the piece counts, and entities are decoded after the cut, so an
    // escaped '<' inside a value cannot end the element early.
    const QString name = QString::fromLatin1(tag);
    return DecodeEntities(TextBetween(piece, QLatin1Char('<') + name + QLatin1Char('>'),
                                      QStringLiteral("</") + name + QLatin1Char('>')));
}

// An amount as a number for the store; null (the column's default) when the
// reply has no usable amount.
QVariant amount(const QString &text)
{
    // Blanks around the number are dropped first: " 12.50 " gives 12.5, while an empty element or
    // any other text gives a null QVariant rather than 0.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? QVariant(value) : QVariant();
}

} // namespace

// Until setIgnoreErrors is called, every error reply ends the download.
TradesDownload::TradesDownload(const OperationContext &context, TopClient &client, QObject *parent)
    : LongOperation(context, CancelRule::Untouched, parent), m_client(client),
      m_ignoreErrors([] { return false; })
{
    // Each tick of this timer requests page m_pageNo; start() sets its interval again from the
    // settings.
    m_timer = createTickTimer(QStringLiteral("_TimerTrades"), context.settings.top.pageIntervalMs,
                              [this] { taobao_trades_sold_get(); });
}

QString TradesDownload::question(const TradesDownloadOptions &options)
{
    // allStatuses picks which of the two openings is used; both are followed by the account text
    // in parentheses.
    const QString beginning =
        options.allStatuses
            ? QStringLiteral("勾选了所有订单状态，你是否下载账号的所有状态订单?   (淘宝账号:")
            : QStringLiteral("是否要下载买家已付款订单?   (淘宝账号:");
    // After a blank line comes the deal-time filter, both days as yyyy-MM-dd.
    return beginning + options.accountText + QLatin1Char(')') + LineEnd + LineEnd +
           QStringLiteral("筛选条件:") + LineEnd + QStringLiteral("成交时间:") +
           options.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
           options.to.toString(QStringLiteral("yyyy-MM-dd"));
}

QStringList TradesDownload::pageRequest(int pageNo, const TradesDownloadOptions &options)
{
    // These are only the own lines, unsorted and unsigned; TopClient::call adds the common
    // parameters, sorts and signs them.
    QStringList request{QStringLiteral("page_no=") + QString::number(pageNo),
                        QStringLiteral("page_size=") + QString::number(PageSize)};
    // Without allStatuses only trades waiting for the seller to ship are asked for; with it no
    // status line is sent at all.
    if (!options.allStatuses)
        request << QStringLiteral("status=WAIT_SELLER_SEND_GOODS");
    // The range covers whole days, from the first day at 00:00:00 to the last day at 23:59:59, so
    // equal from and to days ask for one day.
    request << QStringLiteral("fields=status,tid,created,total_fee,post_fee,receiver_state,"
                              "receiver_city,receiver_district,receiver_address,receiver_name,"
                              "receiver_mobile,receiver_phone,buyer_nick,seller_nick")
            << QStringLiteral("method=taobao.trades.sold.get")
            << QStringLiteral("start_created=") +
                   options.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")
            << QStringLiteral("end_created=") + options.to.toString(QStringLiteral("yyyy-MM-dd")) +
                   QStringLiteral(" 23:59:59");
    return request;
}

OperationOutcome TradesDownload::start(const TradesDownloadOptions &options)
{
    // A running operation keeps the panel shown; none may start beside it.
    if (isBusy())
        return OperationOutcome::of(OperationOutcome::Status::Busy);

    const OperationContext &c = context();
    // A refusal is returned as it is; the user has already been warned.
    if (const auto refusal = SellerAuthorization::authorizeClient(
            c.db, c.settings.top, c.state.TLOGIN, m_client, c.prompt, c.log))
        return *refusal;

    // Declining returns before any field is reset, so the previous run's state stays readable.
    if (!c.prompt.ask(question(options), Prompt::Icon::Question))
        return OperationOutcome::of(OperationOutcome::Status::Declined);

    // The state is reset only once the user agreed; m_firstTotal of -1 marks that page 1's total
    // is not known yet.
    m_options = options;
    m_timer->setInterval(c.settings.top.pageIntervalMs);
    begin(1, downloadingCaption());
    m_pageNo = 1;
    m_total = 0;
    m_totalResults.clear();
    m_trades.clear();
    m_tradeIndex.clear();
    m_firstTotal = -1;
    m_readAgain = false;
    m_incomplete = false;
    // Page 1 is requested synchronously, before start() returns.
    taobao_trades_sold_get();
    // Started: `finished` reports the end, even when the first page ended it.
    return OperationOutcome::of(OperationOutcome::Status::Running);
}

void TradesDownload::taobao_trades_sold_get()
{
    // m_pageCount counts the pieces of this reply alone, duplicates included, and decides whether
    // another page follows.
    m_pageCount = 0;
    // Cleared before the call so that ProcessXML_Trades reads this request's reply and not an
    // older one.
    m_client.clearLastReply();
    const QString reply = m_client.call(pageRequest(m_pageNo, m_options));
    // Any reply without an error response counts as a page, even one with no trades.
    if (!TopClient::isErrorReply(reply)) {
        ProcessXML_Trades();
        return;
    }

    // The reason goes through the log's masking before it is logged or shown.
    const QString reason = context().log.masked(TopClient::errorReason(reply));
    // A missed page is never an empty one. Under "忽略发货错误" the pages
    // that came are kept; without any page, or without that box, the
    // download fails and the stored orders stay as they were.
    if (m_ignoreErrors() && !m_trades.isEmpty()) {
        // The log names the missed page; storeTrades then updates and adds instead of replacing.
        context().log.append(QStringLiteral("下载第 %1 页失败: ").arg(m_pageNo) + reason);
        m_incomplete = true;
        storeTrades();
        return;
    }
    // A reason mentioning "more seconds" is shown as a warning with the described error; any other
    // reason as an error with its raw text.
    if (reason.contains(QStringLiteral("more seconds")))
        context().prompt.message(QStringLiteral("下载失败.\r\n") +
                                     TopClient::DescribeTopError(reason),
                                 Prompt::Icon::Warning);
    else
        context().prompt.message(QStringLiteral("下载失败.\r\n错误原因: ") + reason,
                                 Prompt::Icon::Error);
    // Count 0: nothing was stored.
    finish(OperationOutcome::of(OperationOutcome::Status::Failed, 0, reason));
}

void TradesDownload::ProcessXML_Trades()
{
    const QString reply = m_client.LastReply();
    const QString totalText =
        TextBetween(reply, QStringLiteral("<total_results>"), QStringLiteral("</total_results>"));
    // Only the first pass over page 1 sets m_firstTotal; a restart sets it itself. Example: page 1
    // says 250, so pages 1 and 2 come full and page 3 brings 50.
    if (m_pageNo == 1 && m_firstTotal < 0)
        m_firstTotal = totalText.toInt();
    m_totalResults = totalText;

    // One row per order number: a trade paid between two page requests
    // shifts the pages, and the same trade can come twice.
    for (const QString &piece : SplitText(reply, QStringLiteral("</trade>"), 99999)) {
        const QString tid = element(piece, "tid").trimmed();
        if (tid.isEmpty())
            continue;
        ++m_pageCount;
        const qsizetype known = m_tradeIndex.value(tid, -1);
        if (known >= 0) {
            m_trades[known] = piece;
        } else {
            m_tradeIndex.insert(tid, m_trades.size());
            m_trades.append(piece);
        }
    }
    // m_total is the number of distinct order numbers, which is what gets stored and reported.
    m_total = int(m_trades.size());
    Progress &progress = context().progress;
    // The caption shows received over total, such as (150/250); setCount takes the reply's total
    // as a number.
    progress.setCaption(downloadingCaption() + QLatin1Char('(') + QString::number(m_total) +
                        QLatin1Char('/') + m_totalResults + QLatin1Char(')'));
    progress.setCount(m_total, m_totalResults.toInt());

    // A full page means more may follow, so the next page is asked for after the timer interval.
    // With exactly 200 trades, page 3 comes back empty and the download stops there.
    if (m_pageCount == PageSize) {
        ++m_pageNo;
        m_timer->start();
        return;
    }
    // Example: page 1 said 250 and page 3 says 253. The pages are read again from page 1 with 253
    // as the new total, keeping the trades collected so far. If the total grows again on that
    // second pass, the run is marked incomplete instead of restarting a third time.
    if (totalText.toInt() > m_firstTotal) {
        // Trades were added while the pages were read: the pages moved.
        if (!m_readAgain) {
            m_readAgain = true;
            m_firstTotal = totalText.toInt();
            m_pageNo = 1;
            m_timer->start();
            return;
        }
        m_incomplete = true;
    }
    storeTrades();
}

void TradesDownload::storeTrades()
{
    Database &db = context().db;
    DebugLog &log = context().log;
    const LoginState &login = context().state.TLOGIN;
    // The orders belong to the shop: the list shows the shop part of the
    // account name, and the download stores and replaces under it.
    const QString owner = login.ObjectShop;
    // Holds the statement run last, so that a store error can be logged together with it.
    QString lastStatement;
    try {
        Transaction transaction(db);
        if (!m_incomplete) {
            // Every page came: the trades replace the stored orders of the
            // shop, deleted as "删除所有项" deletes them.
            lastStatement =
                QStringLiteral("delete from TB_Order_Object (account %1)").arg(login.ObjectName);
            ListOperations::deleteAccountRows(db, OrderSide::Object, login.ObjectName);
        }
        // Matches on the order number and the shop, with seller_nick compared the way
        // TextMatch::equal compares. It is prepared once and rebound for each trade.
        Statement update = db.prepare(
            QStringLiteral(
                "update TB_Order_Object set dealtime=?,doctype=1,trade_status=?,addr=?,"
                "receiver_name=?,receiver_mobile=?,receiver_phone=?,nick=?,real_price=?,post_fee=?"
                "\r\nwhere bizOrderId=? and ") +
            TextMatch::equal(QStringLiteral("seller_nick"), QStringLiteral("?")));
        // Both statements always write doctype as 1.
        Statement insert =
            db.prepare(QStringLiteral("Insert Into TB_Order_Object (\r\n"
                                      "dealtime,doctype,seller_nick,trade_status,bizOrderId\r\n"
                                      ",addr,receiver_name\r\n"
                                      ",receiver_mobile,receiver_phone,nick\r\n"
                                      ",real_price,post_fee)\r\n"
                                      "values (?,1,?,?,?,?,?,?,?,?,?,?)"));
        for (const QString &piece : std::as_const(m_trades)) {
            const QString tid = element(piece, "tid").trimmed();
            // State, city, district and street are joined with single blanks; an empty part leaves
            // two blanks in a row.
            const QString addr = element(piece, "receiver_state") + QLatin1Char(' ') +
                                 element(piece, "receiver_city") + QLatin1Char(' ') +
                                 element(piece, "receiver_district") + QLatin1Char(' ') +
                                 element(piece, "receiver_address");
            // The status text is turned into the stored status code.
            const QVariant status = StatusTextToCode(element(piece, "status"));
            if (m_incomplete) {
                // A download that missed a page keeps the stored orders and
                // brings those it received up to date.
                update.bindAll({element(piece, "created"), status, addr,
                                element(piece, "receiver_name"), element(piece, "receiver_mobile"),
                                element(piece, "receiver_phone"), element(piece, "buyer_nick"),
                                amount(element(piece, "total_fee")),
                                amount(element(piece, "post_fee")), tid, owner});
                lastStatement = update.expandedSql();
                update.exec();
                // When no row matched (changes is 0), the trade is new and falls through to the
                // insert.
                if (db.changes() > 0)
                    continue;
            }
            insert.bindAll({element(piece, "created"), owner, status, tid, addr,
                            element(piece, "receiver_name"), element(piece, "receiver_mobile"),
                            element(piece, "receiver_phone"), element(piece, "buyer_nick"),
                            amount(element(piece, "total_fee")),
                            amount(element(piece, "post_fee"))});
            lastStatement = insert.expandedSql();
            // Inserts are logged as they run; an update shows up in the log only when it fails.
            log.append(lastStatement);
            insert.exec();
        }
        // The commit comes after the last trade; an exception before it leaves the transaction
        // uncommitted.
        transaction.commit();
    } catch (const StoreError &error) {
        // All or nothing: the stored orders stay as they were.
        log.append(error.message() + LineEnd + lastStatement);
        // Nothing is shown: the panel stays until the user cancels it.
        finish(OperationOutcome::of(OperationOutcome::Status::Failed, 0, error.message()),
               Panel::KeepShown);
        return;
    }

    // An incomplete download reports Failed but carries the number stored, so the caller can tell
    // it apart from a run that stored nothing.
    if (m_incomplete) {
        const QString warning =
            QStringLiteral("下载未完成: 部分订单页未能下载，已保存收到的 %1 个订单，"
                           "原有订单保留，请稍后重新下载.")
                .arg(m_total);
        context().prompt.message(warning, Prompt::Icon::Warning);
        finish(OperationOutcome::of(OperationOutcome::Status::Failed, m_total, warning));
        return;
    }
    context().prompt.message(QStringLiteral("完成下载,请确认."), Prompt::Icon::Information);
    // The count is the number of rows inserted, one for each distinct order number.
    finish(OperationOutcome::of(OperationOutcome::Status::Done, m_total));
}
