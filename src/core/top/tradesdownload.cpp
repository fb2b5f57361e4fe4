#include "tradesdownload.h"

#include "config/appsettings.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/prompt.h"
#include "session/sessionstate.h"
#include "shipping/sellerauthorization.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "text/texthelpers.h"
#include "text/tradestatus.h"

#include <QTimer>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

QString downloadingCaption()
{
    return QStringLiteral("正在下载订单中...");
}

// The five predefined XML entities and numeric character references: the
// reply is XML, so a "&" or "<" inside a value arrives written as an entity.
QString xmlDecoded(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const qsizetype end = c == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i) : -1;
        if (end < 0 || end - i > 10) {
            out += c;
            continue;
        }
        const QString name = text.mid(i + 1, end - i - 1);
        QString replacement;
        if (name == QLatin1String("amp"))
            replacement = QStringLiteral("&");
        else if (name == QLatin1String("lt"))
            replacement = QStringLiteral("<");
        else if (name == QLatin1String("gt"))
            replacement = QStringLiteral(">");
        else if (name == QLatin1String("quot"))
            replacement = QStringLiteral("\"");
        else if (name == QLatin1String("apos"))
            replacement = QStringLiteral("'");
        else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t codePoint = code;
                replacement = QString::fromUcs4(&codePoint, 1);
            }
        }
        if (replacement.isEmpty()) {
            out += c;
            continue;
        }
        out += replacement;
        i = end;
    }
    return out;
}

// The text of one element of a trade piece.
QString element(const QString &piece, const char *tag)
{
    const QString name = QString::fromLatin1(tag);
    return xmlDecoded(TextBetween(piece, QLatin1Char('<') + name + QLatin1Char('>'),
                                  QStringLiteral("</") + name + QLatin1Char('>')));
}

// An amount as a number for the store; null (the column's default) when the
// reply has no usable amount.
QVariant amount(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? QVariant(value) : QVariant();
}

} // namespace

TradesDownload::TradesDownload(Database &db, SessionState &state, Progress &progress, DebugLog &log,
                               Prompt &prompt, TopClient &client, const TopSettings &top,
                               QObject *parent)
    : QObject(parent), m_db(db), m_state(state), m_progress(progress), m_log(log), m_prompt(prompt),
      m_client(client), m_top(top), m_ignoreErrors([] { return false; }), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("_TimerTrades"));
    m_timer->setInterval(PageIntervalMs);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &TradesDownload::TimerTradesTimer);
}

QString TradesDownload::question(const TradesDownloadOptions &options)
{
    const QString beginning =
        options.allStatuses
            ? QStringLiteral("勾选了所有订单状态，你是否下载账号的所有状态订单?   (淘宝账号:")
            : QStringLiteral("是否要下载买家已付款订单?   (淘宝账号:");
    return beginning + options.accountText + QLatin1Char(')') + LineEnd + LineEnd +
           QStringLiteral("筛选条件:") + LineEnd + QStringLiteral("成交时间:") +
           options.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
           options.to.toString(QStringLiteral("yyyy-MM-dd"));
}

QStringList TradesDownload::pageRequest(int pageNo, const TradesDownloadOptions &options)
{
    QStringList request{QStringLiteral("page_no=") + QString::number(pageNo),
                        QStringLiteral("page_size=") + QString::number(PageSize)};
    if (!options.allStatuses)
        request << QStringLiteral("status=WAIT_SELLER_SEND_GOODS");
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

TradesDownload::Start TradesDownload::downtradesClick(const TradesDownloadOptions &options)
{
    // A running operation keeps the panel shown; none may start beside it.
    if (m_running || m_progress.isVisible())
        return Start::Busy;

    switch (SellerAuthorization::authorizeClient(m_db, m_top, m_state.TLOGIN, m_client, m_prompt,
                                                 m_log)) {
    case SellerAuthorization::Outcome::NotAuthorized:
        return Start::NotAuthorized;
    case SellerAuthorization::Outcome::StoreFailed:
        return Start::StoreFailed;
    case SellerAuthorization::Outcome::Ready:
        break;
    }

    if (!m_prompt.ask(question(options), Prompt::Icon::Question))
        return Start::Declined;

    m_options = options;
    m_running = true;
    m_progress.ShowProcessPanel(1);
    m_progress.setCaption(downloadingCaption());
    m_progress.show();
    m_pageNo = 1;
    m_total = 0;
    m_totalResults.clear();
    taobao_trades_sold_get();
    return Start::Started;
}

void TradesDownload::TimerTradesTimer()
{
    m_timer->stop();
    taobao_trades_sold_get();
}

void TradesDownload::taobao_trades_sold_get()
{
    m_pageCount = 0;
    m_client.clearLastReply();
    const QString reply = m_client.call(pageRequest(m_pageNo, m_options));
    if (!TopClient::isErrorReply(reply) || m_ignoreErrors()) {
        ProcessXML_Trades();
        return;
    }

    const QString reason = m_client.redacted(TopClient::errorReason(reply));
    if (reason.contains(QStringLiteral("more seconds")))
        m_prompt.message(QStringLiteral("下载失败.\r\n") + TopClient::DescribeTopError(reason),
                         Prompt::Icon::Warning);
    else
        m_prompt.message(QStringLiteral("下载失败.\r\n错误原因: ") + reason, Prompt::Icon::Error);
    m_progress.hide();
    finish(true, reason);
}

void TradesDownload::ProcessXML_Trades()
{
    const QString reply = m_client.LastReply();
    const QString seller = m_state.TLOGIN.ObjectName;
    QString lastStatement;
    bool inTransaction = false;
    try {
        // One transaction a page: a hundred rows are written at once, and a
        // failure keeps the rows written before it.
        m_db.begin();
        inTransaction = true;
        if (m_pageNo == 1) {
            m_total = 0;
            // Only a real page replaces the stored orders: an error reply let
            // through by "忽略发货错误" holds no trade and must not empty the
            // seller's list.
            if (!TopClient::isErrorReply(reply)) {
                Statement remove = m_db.prepare(
                    QStringLiteral("delete from TB_Order_Object where seller_nick=?"), {seller});
                lastStatement = remove.expandedSql();
                remove.exec();
            }
        }
        m_totalResults = TextBetween(reply, QStringLiteral("<total_results>"),
                                     QStringLiteral("</total_results>"));

        Statement insert =
            m_db.prepare(QStringLiteral("Insert Into TB_Order_Object (\r\n"
                                        "dealtime,doctype,seller_nick,trade_status,bizOrderId\r\n"
                                        ",addr,receiver_name\r\n"
                                        ",receiver_mobile,receiver_phone,nick\r\n"
                                        ",real_price,post_fee)\r\n"
                                        "values (?,1,?,?,?,?,?,?,?,?,?,?)"));
        const QStringList pieces = SplitText(reply, QStringLiteral("</trade>"), 99999);
        for (const QString &piece : pieces) {
            const QString tid = element(piece, "tid").trimmed();
            if (tid.isEmpty())
                continue;
            const QString addr = element(piece, "receiver_state") + QLatin1Char(' ') +
                                 element(piece, "receiver_city") + QLatin1Char(' ') +
                                 element(piece, "receiver_district") + QLatin1Char(' ') +
                                 element(piece, "receiver_address");
            insert.bindAll({element(piece, "created"), element(piece, "seller_nick"),
                            StatusTextToCode(element(piece, "status")), tid, addr,
                            element(piece, "receiver_name"), element(piece, "receiver_mobile"),
                            element(piece, "receiver_phone"), element(piece, "buyer_nick"),
                            amount(element(piece, "total_fee")),
                            amount(element(piece, "post_fee"))});
            lastStatement = insert.expandedSql();
            m_log.append(lastStatement);
            insert.exec();
            ++m_pageCount;
        }
        inTransaction = false;
        m_db.commit();
    } catch (const StoreError &error) {
        // What was written before the failure stays.
        if (inTransaction) {
            try {
                m_db.commit();
            } catch (const StoreError &) {
                m_db.rollback();
            }
        }
        m_log.append(error.message() + LineEnd + lastStatement);
        // Nothing is shown: the panel stays until the user cancels it.
        finish(true, error.message());
        return;
    }

    m_total += m_pageCount;
    m_progress.setCaption(downloadingCaption() + QLatin1Char('(') + QString::number(m_total) +
                          QLatin1Char('/') + m_totalResults + QLatin1Char(')'));
    m_progress.setCount(m_total, m_totalResults.toInt());

    if (m_pageCount == PageSize) {
        ++m_pageNo;
        m_timer->start();
        return;
    }
    m_prompt.message(QStringLiteral("完成下载,请确认."), Prompt::Icon::Information);
    m_progress.hide();
    finish(false, QString());
}

void TradesDownload::finish(bool failed, const QString &error)
{
    m_running = false;
    Result result;
    result.downloaded = m_total;
    result.failed = failed;
    result.error = error;
    emit finished(result);
}
