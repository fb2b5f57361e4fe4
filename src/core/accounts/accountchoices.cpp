/*
 * Builds the buyer and seller account pickers from every _Account row, keeping each password at
 * the same index as its name. Then each side's remembered account name, read from a parameter, is
 * resolved to a picker index.
 */
#include "accountchoices.h"

#include "store/database.h"
#include "store/parameters.h"

namespace {

// Returns the first case-insensitive match. With no match it returns 0 for a non-empty list and -1
// for an empty one.
int rememberedIndex(const QStringList &names, const QString &remembered)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(remembered, Qt::CaseInsensitive) == 0)
            return i;
    }
    return names.isEmpty() ? -1 : 0;
}

} // namespace

AccountChoices GetUserList(Database &db)
{
    AccountChoices choices;
    Statement accounts = db.prepare(QStringLiteral("select * from _Account"));
    const int type = accounts.columnIndex(QStringLiteral("ntype"));
    const int name = accounts.columnIndex(QStringLiteral("Username"));
    const int password = accounts.columnIndex(QStringLiteral("password"));
    while (accounts.next()) {
        const qint64 kind = accounts.integer(type);
        // ntype 0 rows go to buyers and ntype 1 rows to sellers; any other type is skipped.
        if (kind == 0) {
            choices.buyerNames.append(accounts.text(name).trimmed());
            choices.buyerPasswords.append(accounts.text(password).trimmed());
        } else if (kind == 1) {
            choices.sellerNames.append(accounts.text(name).trimmed());
            choices.sellerPasswords.append(accounts.text(password).trimmed());
        }
    }
    choices.buyerIndex =
        rememberedIndex(choices.buyerNames, GetParameter(db, ParameterKey::LastBuyerAccount));
    choices.sellerIndex =
        rememberedIndex(choices.sellerNames, GetParameter(db, ParameterKey::LastSellerAccount));
    return choices;
}
