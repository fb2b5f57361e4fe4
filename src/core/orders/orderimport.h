#pragma once

#include "listlayout.h"
#include "session/longoperation.h"
#include "text/csvfile.h"

#include <QString>
#include <QStringList>

// ImportData: fills one side's order table from a CSV file, under the
// progress panel. Each record after the header is one order of the account
// chosen on that side, stored under its shop name: the bought side takes 9
// fields, the sold side 9, 10 or 12. Quoted fields may hold commas and line
// breaks; spaces, tabs and stray double quotes are removed; blank lines are
// skipped. A line that does not fit, or a store failure, ends the import.
// Appending keeps the rows before the failure. Replacing deletes the
// account's rows and writes the file's in one transaction: either the whole
// file replaces them, or nothing changes.
class OrderImport : public LongOperation
{
    Q_OBJECT
public:
    explicit OrderImport(const OperationContext &context, QObject *parent = nullptr);

    // `append` keeps the account's rows; otherwise they are replaced. Busy
    // when another operation runs; Declined when no file was chosen or the
    // question was answered No; Refused when the file has no line after its
    // header but blank ones (warned, nothing changed); Done when every line
    // was imported; Failed when the file could not be read (or holds a NUL
    // character) or a line ended the import. The count is the rows imported
    // and kept (0 after a failed replace); when the outcome ran(), the side's
    // list must be reloaded.
    OperationOutcome ImportData(OrderSide side, bool append);

    static QString dialogFilter();         // "CSV格式或文本格式(*.csv;*.txt)|*.csv;*.txt"
    static QString dialogTitle();          // "导入数据"
    static QString noDataMessage();        // "导入的文件没有数据，请检查后再导入."
    static QString doneMessage(int count); // "完成导入数据,请确认. 共 n 项,请确认"

    // Whether a line of a side may have that many fields.
    static bool acceptsFieldCount(OrderSide side, int fieldCount);

private:
    // Whether a record after the header is not blank.
    static bool hasData(const QStringList &records);
    OperationOutcome fail(int count, const QString &error, const QString &statement,
                          CsvFile::ImportFailure failure);
};
