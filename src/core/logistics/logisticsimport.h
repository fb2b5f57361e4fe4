#pragma once

#include "session/longoperation.h"

#include <QString>
#include <QStringList>

class Transaction;

// The base data import ("导入快递基础数据"): replaces the whole logistics
// company table from a CSV file of Company_ID,Company_Name,ButtonID lines.
// Fields are stored exactly as the file holds them (blanks, tabs and quotes
// included). The rows go in batches of one transaction each for speed; when
// a line fails the rows before it are committed and stay.
class LogisticsImport : public LongOperation
{
    Q_OBJECT
public:
    explicit LogisticsImport(const OperationContext &context, QObject *parent = nullptr);

    // Asks for the file and a confirmation, then imports with the progress
    // panel over the bought list and ends with a message saying how it went.
    // Busy, Declined (no file, or answered No), Done or Failed, with the rows
    // stored as count.
    OperationOutcome importBaseData();

    // The texts of the open dialog and of the end message.
    static QString openFilter(); // "*.csv(csv格式或文本)|*.csv;*.txt"
    static QString openTitle();  // "导入数据-格式: Company_ID,Company_Name,ButtonID"
    static QString doneMessage(int count); // "导入数据,请确认. 共 " + count + " 项"

private:
    // Imports `fileName` under the progress panel and shows how it went.
    OperationOutcome importFile(const QString &fileName);
    // Stores the lines after the header; throws StoreError for a failed
    // statement. `imported` counts the rows stored, `committed` those
    // committed so far.
    void storeLines(const QStringList &lines, Transaction &transaction, int *imported,
                    int *committed);
};
