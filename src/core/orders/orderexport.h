#pragma once

#include "listlayout.h"

#include <QDate>
#include <QString>
#include <QStringList>

class OrderListModel;
class Prompt;

// Writing an order list to a CSV file as the list shows it (ExportCSV), and
// the one-line template that names the fields an import of that list expects
// (DownloadTemplate). Files follow the conventions of CsvFile.
namespace OrderExport {

// The export file's lines: the list's header, then one line per row in list
// order with the texts of every column after the first (the check box column
// is left out), joined with ",". A text that holds a ",", a double quote, CR
// or LF is quoted (CsvFile::appendField), so that it stays one field; every
// other text is written as it is.
QStringList exportLines(const OrderListModel &model);

// The captions of an import's fields, in field order: the list's columns from
// the fourth on, without the amount, postage, shipping time, seller and buyer
// columns and without columns that have no caption (9 bought, 12 sold).
QStringList templateCaptions(OrderSide side);

// "已买到宝贝_导入模版.csv" or "已卖出宝贝_导入模版.csv".
QString templateFileName(OrderSide side);
QString templateTitle();       // "下载导入模版"
QString templateDoneMessage(); // "完成下载导入模版，请确认."

// Write (replacing) the files without asking; false with the reason.
bool writeExportFile(const OrderListModel &model, const QString &fileName, QString *error);
bool writeTemplateFile(OrderSide side, const QString &fileName, QString *error);

// ExportCSV: proposes prefix + "csv" + today as yyyyMMdd in the save dialog,
// writes the list to the chosen file and confirms. A file that cannot be
// written shows the reason in an error box. True when the file was written;
// false when the user cancelled or the write failed.
bool ExportCSV(const OrderListModel &model, const QString &prefix, Prompt &prompt,
               const QDate &today);

// DownloadTemplate: proposes the side's template name, writes the header line
// and confirms; a failed write shows its reason. True when written.
bool DownloadTemplate(OrderSide side, Prompt &prompt);

} // namespace OrderExport
