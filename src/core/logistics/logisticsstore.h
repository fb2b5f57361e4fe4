#pragma once

#include "logisticscompany.h"

#include <QString>
#include <QVector>

#include <optional>

class Database;

// Reading the logistics company table TB_Logistics.
class LogisticsStore
{
public:
    explicit LogisticsStore(Database &db);

    // The companies whose name or code contains `text` (letter case of Latin
    // letters ignored), in table order. A text that is empty or only blanks
    // lists every company. The text is matched as written: "%", "_" and "'"
    // are plain characters, not pattern signs. Throws StoreError.
    QVector<LogisticsCompany> search(const QString &text) const;

    // The first company whose name is `name`, letter case of Latin letters
    // and trailing blanks aside, with its stored values as they are (callers
    // trim the code and identifier as they need).
    // Nothing when no company has that name. Throws StoreError.
    std::optional<LogisticsCompany> companyByName(const QString &name) const;

    // "当前显示: 共 n 项": the list window's status text.
    static QString totalCaption(int rows);

private:
    Database &m_db;
};
