#pragma once

#include <QList>
#include <QString>
#include <QVector>

// One row of TB_Logistics: how Taobao knows a logistics company.
struct LogisticsCompany
{
    QString companyId;   // Company_ID: the option value on the consign page
    QString companyName; // company_name: the display name orders carry
    QString buttonId;    // ButtonID: the company code ("编码")

    // The text a copy command takes from the row: the code for tag -1, the
    // name for tag 0 (the tags of the list's copy menu items).
    QString copyField(int tag) const;

    bool operator==(const LogisticsCompany &other) const;
};

// The copy text of the selected rows: each row's field `tag`, in list order,
// one a line (CR LF). An empty value while nothing is collected yet adds no
// line break, so empty values at the start are dropped.
QString copyCompanyText(const QVector<LogisticsCompany> &rows, const QList<int> &selectedRows,
                        int tag);
