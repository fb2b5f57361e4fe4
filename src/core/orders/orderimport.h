#pragma once

#include "listlayout.h"
#include "session/longoperation.h"

#include <QString>
#include <QStringList>

// ImportData: fills one side's order table from a CSV file, under the
// progress panel. Each line after the header is one order of the account
// chosen on that side: the bought side takes 9 fields, the sold side 9, 10 or
// 12. Spaces, tabs and double quotes are removed from the lines; blank lines
// are skipped. In replace mode the account's rows are deleted first, once the
// file has been read. A line that does not fit ends the import; the rows
// before it stay.
class OrderImport : public LongOperation
{
    Q_OBJECT
public:
    explicit OrderImport(const OperationContext &context, QObject *parent = nullptr);

    // `append` keeps the account's rows; otherwise they are replaced. Busy
    // when another operation runs; Declined when no file was chosen or the
    // question was answered No; Refused when the file has no line after its
    // header (warned, nothing changed); Done when every line was imported;
    // Failed when the file could not be read or a line ended the import. The
    // count is the rows imported and kept; when the outcome ran(), the side's
    // list must be reloaded.
    OperationOutcome ImportData(OrderSide side, bool append);

    static QString dialogFilter();         // "CSV格式或文本格式(*.csv;*.txt)|*.csv;*.txt"
    static QString dialogTitle();          // "导入数据"
    static QString noDataMessage();        // "导入的文件没有数据，请检查后再导入."
    static QString doneMessage(int count); // "完成导入数据,请确认. 共 n 项,请确认"

    // Whether a line of a side may have that many fields.
    static bool acceptsFieldCount(OrderSide side, int fieldCount);

private:
    OperationOutcome fail(int count, const QString &error, const QString &statement);
};
