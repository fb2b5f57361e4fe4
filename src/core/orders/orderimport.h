#pragma once

#include "listlayout.h"

#include <QString>
#include <QStringList>

class Database;
class DebugLog;
class Progress;
class Prompt;
struct SessionState;

// ImportData: fills one side's order table from a CSV file, under the
// progress panel. Each line after the header is one order of the account
// chosen on that side: the bought side takes 9 fields, the sold side 9, 10 or
// 12. Spaces, tabs and double quotes are removed from the lines; blank lines
// are skipped. In replace mode the account's rows are deleted first, once the
// file has been read. A line that does not fit ends the import; the rows
// before it stay.
class OrderImport
{
public:
    OrderImport(Database &db, SessionState &state, Progress &progress, DebugLog &log,
                Prompt &prompt);

    enum class Outcome {
        Busy,      // another operation was running; nothing was asked
        Cancelled, // no file chosen, or the question answered No
        NoData,    // the file has no line after its header: warned, nothing changed
        Imported,  // every line was imported
        Failed,    // the file could not be read, or a line ended the import
    };

    struct Result
    {
        Outcome outcome = Outcome::Cancelled;
        int count = 0; // rows imported and kept
        bool failed() const { return outcome == Outcome::Failed; }
        // The side's list must be reloaded: the import ran into the store.
        bool ran() const { return outcome == Outcome::Imported || outcome == Outcome::Failed; }
    };

    // `append` keeps the account's rows; otherwise they are replaced.
    Result ImportData(OrderSide side, bool append);

    static QString dialogFilter();         // "CSV格式或文本格式(*.csv;*.txt)|*.csv;*.txt"
    static QString dialogTitle();          // "导入数据"
    static QString noDataMessage();        // "导入的文件没有数据，请检查后再导入."
    static QString doneMessage(int count); // "完成导入数据,请确认. 共 n 项,请确认"

    // Whether a line of a side may have that many fields.
    static bool acceptsFieldCount(OrderSide side, int fieldCount);

private:
    Result fail(int count, const QString &error, const QString &statement);

    Database &m_db;
    SessionState &m_state;
    Progress &m_progress;
    DebugLog &m_log;
    Prompt &m_prompt;
};
