/*
 * Reads and writes the interface type kept in _users.nType, and shows store errors through the
 * prompt instead of passing them on.
 */
#include "interfacechoice.h"

#include "prompt.h"
#include "store/database.h"
#include "store/storeerror.h"

InterfaceChoice::InterfaceChoice(Database &db, Prompt &prompt) : m_db(db), m_prompt(prompt) {}

QString InterfaceChoice::caption(InterfaceType type)
{
    // Any type other than TopApi gets the web pages caption.
    return type == InterfaceType::TopApi ? QStringLiteral("淘宝标准API接口发货")
                                         : QStringLiteral("模拟访问淘宝网页发货");
}

InterfaceType InterfaceChoice::offered()
{
    try {
        Statement users = m_db.prepare(QStringLiteral("select * from _users"));
        // Only the first row is read. A value that is not a number, or names neither type, falls
        // through to the web pages below.
        if (users.next()) {
            bool ok = false;
            const int stored = users.value(QStringLiteral("nType")).toInt(&ok);
            if (ok &&
                (stored == int(InterfaceType::WebPages) || stored == int(InterfaceType::TopApi)))
                return InterfaceType(stored);
        }
    } catch (const StoreError &error) {
        // After showing the error the default is still returned, so offered() always yields a
        // type.
        m_prompt.message(error.message(), Prompt::Icon::Error);
    }
    return InterfaceType::WebPages;
}

bool InterfaceChoice::confirm(InterfaceType type)
{
    try {
        // Every row takes the choice. An empty table keeps nothing, so the
        // next start offers the first item again.
        m_db.exec(QStringLiteral("update _users set nType=?"), {int(type)});
    } catch (const StoreError &error) {
        m_prompt.message(error.message(), Prompt::Icon::Error);
        return false;
    }
    return true;
}

InterfaceChooser::~InterfaceChooser() = default;
