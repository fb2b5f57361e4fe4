/*
 * Store-side commands of the order lists. Each side maps to its own table and owner column through
 * tableOf and ownerColumn, and the delete commands build their statements from these. Questions
 * and results go through the Prompt passed in. Row data is read from the list model by sub-item
 * position.
 */
#include "listoperations.h"

#include "orderlistmodel.h"
#include "session/prompt.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/textmatch.h"

#include <QStringList>

namespace ListOperations {

QString tableOf(OrderSide side)
{
    return side == OrderSide::Source ? QStringLiteral("TB_Order_Source")
                                     : QStringLiteral("TB_Order_Object");
}

QString ownerColumn(OrderSide side)
{
    return side == OrderSide::Source ? QStringLiteral("nick") : QStringLiteral("seller_nick");
}

int deleteAccountRows(Database &db, OrderSide side, const QString &accountName)
{
    // Owner names compare as the store compares names (letter case and
    // trailing blanks aside), so that the owner index serves the delete.
    const QString column = ownerColumn(side);
    // Two equality tests are joined by or. The shop name is bound first and the whole account name
    // second, and a row that matches either is deleted.
    db.exec(QStringLiteral("delete from %1 where %2 or %3")
                .arg(tableOf(side), TextMatch::equal(column, QStringLiteral("?")),
                     TextMatch::equal(column, QStringLiteral("?"))),
            {shopNameOf(accountName), accountName});
    // changes() counts the rows touched by this delete, the last statement run.
    return db.changes();
}

bool Exec_DeleteItem(Database &db, Prompt &prompt, const QString &table, const QString &labelText,
                     int keySubItem, int labelSubItem, const OrderListModel &model,
                     const QList<int> &selectedRows)
{
    if (selectedRows.isEmpty()) {
        prompt.message(QStringLiteral("请选择要删除的项"), Prompt::Icon::Warning);
        return false;
    }
    QStringList keys;
    for (int r : selectedRows) {
        // The key is a number the store gave; anything else is skipped so it
        // can never reach the statement.
        bool isNumber = false;
        // Each key is rewritten with QString::number, so the text joined into the statement holds
        // only digits and an optional minus sign.
        const qint64 key = model.row(r).subItem(keySubItem).toLongLong(&isNumber);
        if (isNumber)
            keys.append(QString::number(key));
    }
    // A single selection names the row by its label sub-item; several rows are counted instead, so
    // 3 rows ask about 3 items. The count covers every selected row, including those whose key was
    // skipped.
    const QString question =
        selectedRows.size() == 1
            ? QStringLiteral("是否要删除 ") + labelText + QStringLiteral(": ") +
                  model.row(selectedRows.first()).subItem(labelSubItem).toString()
            : QStringLiteral("是否要删除选中的 %1 个项?").arg(selectedRows.size());
    if (!prompt.ask(question))
        return false;
    // Reached only after a Yes. When no selected row had a numeric key, nothing is deleted and
    // false tells the caller the list is unchanged.
    if (keys.isEmpty())
        return false;
    db.exec(QStringLiteral("Delete From ") + table + QStringLiteral(" where Uniqid in (") +
            keys.join(QLatin1Char(',')) + QLatin1Char(')'));
    return true;
}

bool deleteAll(Database &db, Prompt &prompt, OrderSide side, const QString &accountName)
{
    const bool bought = side == OrderSide::Source;
    const QString question = bought ? QStringLiteral("是否要删除[已买到宝贝]列表中的所有项?")
                                    : QStringLiteral("是否要删除[已卖出的宝贝]列表中的所有项?");
    if (!prompt.ask(question))
        return false;
    // The deleted count is not used: the message and true follow even when no row matched.
    deleteAccountRows(db, side, accountName);
    prompt.message(QStringLiteral("完成删除所有项,请确认."), Prompt::Icon::Information);
    return true;
}

QString copyText(const OrderListModel &model, const QList<int> &selectedRows, int subItem)
{
    QString text;
    for (int r : selectedRows) {
        const QStringView cell = model.row(r).subItem(subItem);
        // The first cell starts the text without a break. If that cell is empty, text stays empty
        // and the next cell starts it afresh.
        if (text.isEmpty())
            text = cell.toString();
        else
            text += QStringLiteral("\r\n") + cell.toString();
    }
    return text;
}

QUrl orderDetailUrl(const QString &tradeHost, const QString &orderNumber)
{
    if (orderNumber.isEmpty())
        return QUrl();
    // Only the host and port are taken from tradeHost; its scheme and path are ignored and http is
    // always used. When tradeHost has no port, port() is -1, which leaves the port unset.
    const QUrl host(tradeHost);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host.host());
    url.setPort(host.port());
    url.setPath(QStringLiteral("/trade/detail/trade_item_detail.htm"));
    // The number is percent-encoded before it goes into the query: 123 gives bizOrderId=123, and a
    // space would become %20.
    url.setQuery(QStringLiteral("bizOrderId=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(orderNumber)),
                 QUrl::StrictMode);
    return url;
}

void removeMobilePrefix86(Database &db)
{
    for (const QString &table : {tableOf(OrderSide::Source), tableOf(OrderSide::Object)}) {
        // Position 4 is the first character after the three-character 86-, and len-3 is the length
        // that remains. For example, 86-12345 (8 characters) becomes 12345.
        db.exec(QStringLiteral("update %1 set "
                               "receiver_mobile=substring(receiver_mobile,4,len(receiver_mobile)-3)"
                               "\r\nwhere receiver_mobile like '86-%'")
                    .arg(table));
    }
}

} // namespace ListOperations
