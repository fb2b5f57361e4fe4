/*
 * Turns an order list into CSV text and writes it to a file the user picks, along with the
 * one-line import template for a side. ExportCSV and DownloadTemplate ask Prompt for a file name,
 * hand the work to writeExportFile or writeTemplateFile, and show either a confirmation or the
 * wrapped failure reason. The export writes its header first, then one line per row, through the
 * same helpers that exportLines uses to build the lines in memory. Template captions come from the
 * side's ListLayout, chosen by column position.
 */
#include "orderexport.h"

#include "orderlistmodel.h"
#include "platform/appinfo.h"
#include "session/prompt.h"
#include "text/csvfile.h"

#include <QDir>

namespace OrderExport {

namespace {

// The reason a file could not be written, as the program's error box says it.
QString writeFailure(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

// The program's error box for a file that could not be written.
void showWriteError(Prompt &prompt, const QString &error)
{
    prompt.message(error, Prompt::Icon::Error, AppInfo::title());
}

// The captions are joined as they are and do not go through CsvFile::appendField the way cells do.
QString exportHeaderLine(const OrderListModel &model)
{
    return model.layout().exportHeader().join(QLatin1Char(','));
}

// Appends one row's export line, without its line end.
void appendExportLine(QString &text, const OrderRow &row, int columns)
{
    // Column 0 is skipped and a comma goes before every field except the first. For example, 5
    // columns give cells 1 to 4 with three commas; a layout with a single column gives an empty
    // line.
    for (int c = 1; c < columns; ++c) {
        if (c > 1)
            text += QLatin1Char(',');
        CsvFile::appendField(text, row.cell(c));
    }
}

} // namespace

// Holds every line at once, with room reserved for the header plus one line per row;
// writeExportFile produces the same text without keeping it.
QStringList exportLines(const OrderListModel &model)
{
    const int columns = model.columnCount();
    const int rows = model.size();
    QStringList lines;
    lines.reserve(rows + 1);
    lines.append(exportHeaderLine(model));
    for (int r = 0; r < rows; ++r) {
        QString line;
        appendExportLine(line, model.row(r), columns);
        lines.append(line);
    }
    return lines;
}

QStringList templateCaptions(OrderSide side)
{
    const QList<ListColumn> &columns = ListLayout::of(side).columns();
    QStringList captions;
    // Columns are picked by their position in the layout, so reordering the layout's columns
    // changes which captions the template gets.
    for (int c = 3; c < columns.size(); ++c) {
        const bool leftOut = c == 5 || c == 6 || c == 7 || c == 15 || c == 16;
        if (!leftOut && !columns.at(c).caption.isEmpty())
            captions.append(columns.at(c).caption);
    }
    return captions;
}

QString templateFileName(OrderSide side)
{
    return side == OrderSide::Source ? QStringLiteral("已买到宝贝_导入模版.csv")
                                     : QStringLiteral("已卖出宝贝_导入模版.csv");
}

QString templateTitle()
{
    return QStringLiteral("下载导入模版");
}

QString templateDoneMessage()
{
    return QStringLiteral("完成下载导入模版，请确认.");
}

bool writeExportFile(const OrderListModel &model, const QString &fileName, QString *error)
{
    // The lines go to the file as they are made: a list of a hundred
    // thousand rows is never held a second time as text.
    CsvFile::LineWriter writer(fileName);
    // A failed open and a failed commit both fall through to the same wrapping, so the reason
    // CsvFile gives is always prefixed with the file name in native separators.
    if (writer.open(error)) {
        writer.line() += exportHeaderLine(model);
        writer.endLine();
        const int columns = model.columnCount();
        for (int r = 0, rows = model.size(); r < rows; ++r) {
            appendExportLine(writer.line(), model.row(r), columns);
            writer.endLine();
        }
        if (writer.commit(error))
            return true;
    }
    *error = writeFailure(fileName, *error);
    return false;
}

bool writeTemplateFile(OrderSide side, const QString &fileName, QString *error)
{
    // The template is a single line written in one call; unlike the export, it is not streamed.
    if (CsvFile::writeLines(fileName, {templateCaptions(side).join(QLatin1Char(','))}, error))
        return true;
    *error = writeFailure(fileName, *error);
    return false;
}

bool ExportCSV(const OrderListModel &model, const QString &prefix, Prompt &prompt,
               const QDate &today)
{
    const QString fileName =
        prompt.saveFileName(CsvFile::exportTitle(), CsvFile::exportFilter(),
                            CsvFile::proposedExportName(prefix, today), CsvFile::exportSuffix());
    // An empty name means the dialog was cancelled; no file is touched and no message is shown.
    if (fileName.isEmpty())
        return false;
    QString error;
    if (!writeExportFile(model, fileName, &error)) {
        showWriteError(prompt, error);
        return false;
    }
    // The confirmation passes no title, while the error box passes AppInfo::title().
    prompt.message(CsvFile::exportDoneMessage(), Prompt::Icon::Information);
    return true;
}

bool DownloadTemplate(OrderSide side, Prompt &prompt)
{
    const QString fileName = prompt.saveFileName(templateTitle(), CsvFile::exportFilter(),
                                                 templateFileName(side), CsvFile::exportSuffix());
    // Cancelling here also returns false without any message, the same as in ExportCSV.
    if (fileName.isEmpty())
        return false;
    QString error;
    if (!writeTemplateFile(side, fileName, &error)) {
        showWriteError(prompt, error);
        return false;
    }
    prompt.message(templateDoneMessage(), Prompt::Icon::Information);
    return true;
}

} // namespace OrderExport
