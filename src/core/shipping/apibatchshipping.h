#pragma once

#include "top/topclient.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Database;
class DebugLog;
class OrderListModel;
class Progress;
class Prompt;
class QTimer;
struct SessionState;
struct TopSettings;

// The shipping options of the sold side's toolbar.
struct ShippingOptions
{
    bool ignoreErrors = false; // "忽略发货错误": a refused row is unchecked, the batch goes on
    bool resend = false;       // "修改已发订单": ship as a re-send
    bool noFlag = false;       // "不执行标旗": no memo request for a row without a colour
};

// What happened to one row of a batch.
struct ShippedRow
{
    enum class Outcome { Shipped, Skipped, Failed };

    QString orderNumber;
    Outcome outcome = Outcome::Shipped;
    QString reason; // msg,sub_code,sub_msg of the refusal; empty when shipped
};

// The end of a batch.
struct ShippingResult
{
    QList<ShippedRow> rows; // in the order they were worked on
    int shipped = 0;
    int skipped = 0;
    bool stopped = false;   // a refusal or a store error ended the batch early
    bool cancelled = false; // the cancel button ended it
    QString error;          // why it stopped
};

// Ships the checked rows of the sold list through the TOP API, one row per
// tick of _TimerUpload: the row's memo and flag first when it has them, then
// the shipment (offline, re-send, or virtual goods). A shipped row is marked
// shipped in the store and shows "卖家已发货"; the check marks are the work
// queue, so rows the user checks or unchecks during the batch count.
class ApiBatchShipping : public QObject
{
    Q_OBJECT
public:
    static constexpr int TickIntervalMs = 100;

    enum class Start {
        Busy,          // another operation was running
        NothingToShip, // no checked row left after pruning (warned)
        NotAuthorized, // the account has no complete shop authorization (warned)
        Declined,      // the question was answered No
        StoreFailed,   // reading the account failed (shown)
        Started,
    };

    ApiBatchShipping(Database &db, SessionState &state, Progress &progress, DebugLog &log,
                     Prompt &prompt, TopClient &client, const TopSettings &top,
                     OrderListModel &model, QObject *parent = nullptr);

    // The options as the check boxes hold them, asked at every row.
    void setOptionsSource(std::function<ShippingOptions()> source)
    {
        m_options = std::move(source);
    }
    void setOptions(const ShippingOptions &options)
    {
        m_options = [options] { return options; };
    }

    // _SendClick in API mode: prunes the checked rows, reads the seller
    // account's authorization, asks, and starts the batch.
    Start SendClick();

    bool isRunning() const { return m_running; }
    QTimer *timer() const { return m_timer; } // _TimerUpload

    // Unchecks the checked rows that cannot be shipped: no waybill number
    // unless virtual goods, or a status other than paid.
    static void pruneCheckedRows(OrderListModel &model);
    // The memo flag code of a colour text: "红色" 1 … "粉红色" 5, else 0.
    static QString flagCode(const QString &colour);

signals:
    void finished(const ShippingResult &result);

private:
    void TimerUploadTimer();
    void taobao_logistics_offline_send(const QString &orderNumber, const QString &waybill,
                                       const QString &companyCode, const QString &method,
                                       const QString &colour, const QString &memo);
    QString taobao_trade_memo_add(const QString &orderNumber, const QString &colour,
                                  const QString &memo, bool update);
    void endBatch();
    void stopBatch(const QString &error);

    Database &m_db;
    SessionState &m_state;
    Progress &m_progress;
    DebugLog &m_log;
    Prompt &m_prompt;
    TopClient &m_client;
    const TopSettings &m_top;
    OrderListModel &m_model;
    std::function<ShippingOptions()> m_options;
    QTimer *m_timer;

    bool m_running = false;
    ShippingResult m_result;
};
