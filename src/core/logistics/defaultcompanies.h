#pragma once

#include "logisticscompany.h"

#include <QVector>

class Database;

// The logistics companies a new store starts with: the common Chinese
// carriers with the codes Taobao's shipping calls take, so that a batch can
// ship before the user has imported base data of their own.
namespace DefaultCompanies {

// The companies in the order they are stored.
QVector<LogisticsCompany> companies();

// Adds the companies to TB_Logistics (which the caller has emptied or just
// created). Throws StoreError.
void insert(Database &db);

} // namespace DefaultCompanies
