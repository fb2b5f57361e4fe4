#pragma once

#include "orders/refreshquery.h"

#include <QDate>
#include <QStringList>

class CommandLine;
class Database;

// The list filters of the command line, read the way the window's controls
// would hold them at start.
namespace ListFilterOptions {

// Option names that take a value / flags, for a side's commands.
QStringList valueOptions(OrderSide side);
QStringList flags(OrderSide side);

// Builds the filter of a side from the options, with the window's start
// values where an option is missing. False with a message when a value is
// not usable.
bool read(const CommandLine &line, OrderSide side, Database &db, const QDate &today,
          ListFilter *filter, QString *accountName, QString *error);

// Reads --OPTION YYYY-MM-DD into `date` when given; false with a message
// when the value is no date.
bool readDateOption(const CommandLine &line, const QString &option, QDate *date, QString *error);

// "bought" / "sold" to a side; false for anything else.
bool parseSide(const QString &word, OrderSide *side);

} // namespace ListFilterOptions
