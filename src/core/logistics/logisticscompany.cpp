/*
 * Row helpers for the logistics list: they pick the field a copy command takes, and compare whole
 * rows over all three fields.
 */
#include "logisticscompany.h"

QString LogisticsCompany::copyField(int tag) const
{
    // Any negative tag picks the code; zero and every positive tag pick the name.
    return tag < 0 ? buttonId : companyName;
}

bool LogisticsCompany::operator==(const LogisticsCompany &other) const
{
    return companyId == other.companyId && companyName == other.companyName &&
           buttonId == other.buttonId;
}

QString copyCompanyText(const QVector<LogisticsCompany> &rows, const QList<int> &selectedRows,
                        int tag)
{
    QString text;
    for (int r : selectedRows) {
        // Row indexes outside the list are skipped rather than failing.
        if (r < 0 || r >= rows.size())
            continue;
        const QString value = rows.at(r).copyField(tag);
        if (text.isEmpty())
            text = value;
        else
            text += QStringLiteral("\r\n") + value;
    }
    return text;
}
