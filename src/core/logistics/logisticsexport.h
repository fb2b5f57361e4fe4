#pragma once

#include "logisticscompany.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class Prompt;

// The logistics company export file: the header "编码,快递公司名称", then one
// line a company, its code and its name. The file conventions are those of
// every CSV file of the program (CsvFile).
namespace LogisticsExport {

// "快递_": the start of the proposed file name.
QString namePrefix();

// The lines of the file, header first.
QStringList lines(const QVector<LogisticsCompany> &companies);

// Writes (replacing) the file. False with a message when it cannot be
// written.
bool write(const QString &fileName, const QVector<LogisticsCompany> &companies, QString *error);

// The list window's export: asks for the file (proposing "快递_csv" + today),
// writes the rows the list shows and says so. A file that cannot be written
// is reported as an error. False when cancelled or the write failed.
bool ExportCSV(Prompt &prompt, const QVector<LogisticsCompany> &companies, const QDate &today);

} // namespace LogisticsExport
