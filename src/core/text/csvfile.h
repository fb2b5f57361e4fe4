#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The conventions of the program's CSV files (order lists and logistics
// companies): written as GBK with CR LF after every line; read as UTF-8 when
// the bytes are valid UTF-8 (with or without a byte order mark, as spreadsheet
// programs save today), otherwise as GBK; CR LF, CR or LF end a line.
namespace CsvFile {

// The save dialog's settings and the message of every export.
QString exportFilter();      // "csv 文件(*.csv)|*.csv"
QString exportSuffix();      // "csv"
QString exportTitle();       // "导出数据"
QString exportDoneMessage(); // "完成数据导出,请确认."
// prefix + "csv" + the date as yyyymmdd, e.g. "已买_csv20261212".
QString proposedExportName(const QString &prefix, const QDate &today);

// The texts every import shows.
QString importQuestion(); // "请确认是否要从文件导入数据?"
QString importCaption();  // "正在从文件导入数据..."
// importCaption() + "(" + line + "/" + total + ")"
QString importProgressCaption(int lineNumber, int lineCount);
// "导入失败请检查csv文件内容是否正确.\r\n其中 " + count + " 项已被导入." +
// "ERROR:" + error
QString importFailureMessage(int importedCount, const QString &error);

// Decodes file bytes (UTF-8 when valid, else GBK) and splits them into lines.
// A line end after the last line does not make an extra empty line.
QStringList decodeLines(const QByteArray &bytes);
// Encodes lines as GBK, each followed by CR LF.
QByteArray encodeLines(const QStringList &lines);

// Reads a whole file as lines. False with a message when it cannot be read.
bool readLines(const QString &fileName, QStringList *lines, QString *error);
// Writes (replacing) a file. False with a message when it cannot be written.
bool writeLines(const QString &fileName, const QStringList &lines, QString *error);

// A line holding nothing but blanks and control characters: no data.
bool isBlankLine(const QString &line);

} // namespace CsvFile
