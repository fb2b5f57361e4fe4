/*
 * Builds the logistics export file from company rows and runs the save dialog around it. ExportCSV
 * asks for a name, write hands the lines to CsvFile, and the prompt reports how it went.
 */
#include "logisticsexport.h"

#include "platform/appinfo.h"
#include "session/prompt.h"
#include "text/csvfile.h"

namespace LogisticsExport {

QString namePrefix()
{
    return QStringLiteral("快递_");
}

QStringList lines(const QVector<LogisticsCompany> &companies)
{
    QStringList result;
    // One slot more than the companies, for the header line.
    result.reserve(companies.size() + 1);
    result.append(QStringLiteral("编码,快递公司名称"));
    for (const LogisticsCompany &company : companies)
        result.append(company.buttonId + QLatin1Char(',') + company.companyName);
    return result;
}

bool write(const QString &fileName, const QVector<LogisticsCompany> &companies, QString *error)
{
    return CsvFile::writeLines(fileName, lines(companies), error);
}

bool ExportCSV(Prompt &prompt, const QVector<LogisticsCompany> &companies, const QDate &today)
{
    const QString fileName = prompt.saveFileName(CsvFile::exportTitle(), CsvFile::exportFilter(),
                                                 CsvFile::proposedExportName(namePrefix(), today),
                                                 CsvFile::exportSuffix());
    // An empty name is how the dialog reports Cancel; nothing is written or shown.
    if (fileName.isEmpty())
        return false;
    QString error;
    if (!write(fileName, companies, &error)) {
        // Shown as the program's own error box would show it.
        prompt.message(error, Prompt::Icon::Error, AppInfo::title());
        // The error box has already been shown, so the caller only learns that nothing was
        // exported.
        return false;
    }
    prompt.message(CsvFile::exportDoneMessage(), Prompt::Icon::Information);
    return true;
}

} // namespace LogisticsExport
