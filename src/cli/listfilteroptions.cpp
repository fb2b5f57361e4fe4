/*
 * Turns command-line options into the list filter of the bought side (Source) or the sold side
 * (Object). Each field starts from a default, some read from database parameters, and a given
 * option replaces it. valueOptions and flags tell the command-line parser which options each side
 * accepts, and parseSide maps the side word. read fills the filter and validates each value; on
 * the first unusable value it returns false with a message in `error`, leaving the filter partly
 * filled.
 */
#include "listfilteroptions.h"

#include "commandline.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/parameters.h"

namespace ListFilterOptions {

QStringList valueOptions(OrderSide side)
{
    // Both sides accept these five value options; only the sold side adds association.
    QStringList options = {QStringLiteral("account"), QStringLiteral("from"), QStringLiteral("to"),
                           QStringLiteral("status"), QStringLiteral("keyword")};
    if (side == OrderSide::Object)
        options.append(QStringLiteral("association"));
    return options;
}

QStringList flags(OrderSide side)
{
    // The sold side has the one flag, join; the bought side gets an empty list.
    return side == OrderSide::Object ? QStringList{QStringLiteral("join")} : QStringList();
}

bool parseSide(const QString &word, OrderSide *side)
{
    // Matching is exact and case-sensitive, so "Bought" returns false and leaves `side` unchanged.
    if (word == QLatin1String("bought"))
        *side = OrderSide::Source;
    else if (word == QLatin1String("sold"))
        *side = OrderSide::Object;
    else
        return false;
    return true;
}

namespace {

bool readDate(const QString &text, QDate *date, const QString &option, QString *error)
{
    *date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date->isValid()) {
        *error = QStringLiteral("--%1 needs a date YYYY-MM-DD, not %2").arg(option, text);
        return false;
    }
    return true;
}

} // namespace

bool readDateOption(const CommandLine &line, const QString &option, QDate *date, QString *error)
{
    // A missing option counts as success and leaves `date` untouched, so the caller's preset
    // default stands.
    return !line.has(option) || readDate(line.value(option), date, option, error);
}

bool read(const CommandLine &line, OrderSide side, Database &db, const QDate &today,
          ListFilter *filter, QString *accountName, QString *error)
{
    const bool bought = side == OrderSide::Source;
    filter->side = side;
    *accountName = line.value(QStringLiteral("account")).trimmed();
    filter->shop = shopNameOf(*accountName);

    // Default span per side from a parameter, 7 days when unset: with 7, from is today minus 7
    // days and to is today.
    const int daysBack =
        GetIntParameter(db, bought ? ParameterKey::BoughtDaysBack : ParameterKey::SoldDaysBack, 7);
    filter->from = today.addDays(-daysBack);
    filter->to = today;
    // Each date option replaces its own default independently of the other.
    if (!readDateOption(line, QStringLiteral("from"), &filter->from, error) ||
        !readDateOption(line, QStringLiteral("to"), &filter->to, error))
        return false;

    // Default status set: code 1 for bought, code 2 for sold.
    filter->statuses = {bought ? 1 : 2};
    if (line.has(QStringLiteral("status"))) {
        // A given --status replaces the default entirely, and "none" leaves the list empty.
        filter->statuses.clear();
        const QString list = line.value(QStringLiteral("status"));
        if (list != QLatin1String("none")) {
            for (const QString &part : list.split(QLatin1Char(','))) {
                bool ok = false;
                const int code = part.trimmed().toInt(&ok);
                // Each comma-separated part must convert to 1..5. "1, 3" passes because parts are
                // trimmed, "1,,3" fails on the empty part, and a repeated code is appended twice.
                if (!ok || code < 1 || code > 5) {
                    *error =
                        QStringLiteral("--status takes codes 1 to 5 or none, not %1").arg(list);
                    return false;
                }
                filter->statuses.append(code);
            }
        }
    }
    filter->keyword = line.value(QStringLiteral("keyword"));

    if (!bought) {
        // Sold side: association starts from its parameter, 0 when unset.
        filter->association = GetIntParameter(db, ParameterKey::AssociationMode, 0);
        if (line.has(QStringLiteral("association"))) {
            bool ok = false;
            filter->association = line.value(QStringLiteral("association")).toInt(&ok);
            if (!ok || filter->association < 0 || filter->association > 4) {
                *error = QStringLiteral("--association takes 0 to 4");
                return false;
            }
        }
        // The option is already range-checked above, so this only resets an out-of-range stored
        // parameter to 0.
        if (filter->association < 0 || filter->association > 4)
            filter->association = 0;
        // joinOnly is set only for the sold side; a bought filter keeps its default.
        filter->joinOnly = line.has(QStringLiteral("join"));
    }
    return true;
}

} // namespace ListFilterOptions
