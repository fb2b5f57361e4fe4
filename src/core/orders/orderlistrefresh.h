#pragma once

#include "refreshquery.h"

class Database;
class DebugLog;
class OrderListModel;
class Progress;
class Prompt;
struct SessionState;

// RefreshData: reloads one order list from the store with the side's
// filters, under the progress panel, and pre-checks the rows that are ready
// to ship. The cancel button stops it; the rows read so far stay.
class OrderListRefresh
{
public:
    OrderListRefresh(Database &db, SessionState &state, Progress &progress, DebugLog &log,
                     Prompt &prompt);

    struct Result
    {
        bool ran = false;       // false when another operation was running
        bool failed = false;    // a store error was shown
        bool cancelled = false; // the user pressed cancel
        int rows = 0;           // rows in the list afterwards
    };

    Result RefreshData(const ListFilter &filter, OrderListModel &model);

    // "当前显示: 共 n 项": the total bar's caption.
    static QString totalCaption(int rows);

private:
    Database &m_db;
    SessionState &m_state;
    Progress &m_progress;
    DebugLog &m_log;
    Prompt &m_prompt;
};
