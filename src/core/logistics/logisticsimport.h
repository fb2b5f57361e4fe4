#pragma once

#include <QString>
#include <QStringList>

class Database;
class DebugLog;
class Progress;
class Prompt;

// The base data import ("导入快递基础数据"): replaces the whole logistics
// company table from a CSV file of Company_ID,Company_Name,ButtonID lines.
// Fields are stored exactly as the file holds them (blanks, tabs and quotes
// included). The rows go in one transaction for speed; when a line fails the
// rows before it are committed and stay.
class LogisticsImport
{
public:
    struct Result
    {
        bool ran = false;    // false: cancelled, answered No, or another operation runs
        bool failed = false; // the import ended with the failure message
        int imported = 0;    // rows stored
    };

    LogisticsImport(Database &db, Prompt &prompt, Progress &progress, DebugLog &log);

    // Asks for the file and a confirmation, then imports with the progress
    // panel over the bought list and ends with a message saying how it went.
    Result NImportEMSClick();

    // The texts of the open dialog and of the end message.
    static QString openFilter(); // "*.csv(csv格式或文本)|*.csv;*.txt"
    static QString openTitle();  // "导入数据-格式: Company_ID,Company_Name,ButtonID"
    static QString doneMessage(int count); // "导入数据,请确认. 共 " + count + " 项"

private:
    // Imports `fileName` under the progress panel and shows how it went.
    Result importFile(const QString &fileName);
    // Stores the lines after the header; throws StoreError for a failed
    // statement and counts into `imported` as rows are stored.
    void storeLines(const QStringList &lines, int *imported);
    void serveProgress(int lineNumber, int lineCount);
    bool commitWhatSucceeded();
    void rollbackQuietly();

    Database &m_db;
    Prompt &m_prompt;
    Progress &m_progress;
    DebugLog &m_log;
};
