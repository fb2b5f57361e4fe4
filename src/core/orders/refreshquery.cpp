/*
 * Builds the SQL text for a list refresh. The bought side (Source) selects every column from
 * TB_Order_Source. The sold side (Object) selects a fixed column list from TB_Order_Object. It
 * takes its four supplier columns from a joined TB_Order_Source row when the association mode
 * yields a join condition, and from its own columns otherwise. Both sides then add the same
 * filters: owner equals the shop, an optional keyword match, the status list, a whole-day
 * deal-time range, and newest first.
 */
#include "refreshquery.h"

#include "store/textmatch.h"
#include "text/texthelpers.h"

#include <QStringList>

namespace RefreshQuery {

// The items are in the same order as associationCondition's modes 0 to 4.
QStringList associationItems()
{
    return {QStringLiteral("不使用关联"), QStringLiteral("收货地址"), QStringLiteral("买卖订单号"),
            QStringLiteral("收货人+手机号"), QStringLiteral("收货人+手机号+电话")};
}

QString associationCondition(int mode)
{
    // Keys are compared as the store compares text (TextMatch): letter case
    // and trailing blanks do not tell two orders apart, and a receiver name
    // of blanks only counts as empty.
    using TextMatch::equal;
    const QString address = equal(QStringLiteral("a.addr"), QStringLiteral("b.addr"));
    const QString receiver =
        equal(QStringLiteral("a.receiver_name"), QStringLiteral("b.receiver_name")) +
        QStringLiteral(" and ") +
        equal(QStringLiteral("a.receiver_mobile"), QStringLiteral("b.receiver_mobile"));
    // Modes 1, 3 and 4 also require the sold row's receiver name not to be blank, so rows without
    // a name do not join on matching empty keys.
    const QString named =
        QStringLiteral(" and ") + TextMatch::notBlank(QStringLiteral("a.receiver_name"));
    switch (mode) {
    case 1:
        return address + named;
    case 2:
        // Mode 2 links a sold order to the bought rows whose bizOrderId_fk holds its number, with
        // no name test.
        return equal(QStringLiteral("a.bizOrderId"), QStringLiteral("b.bizOrderId_fk"));
    case 3:
        return receiver + named;
    case 4:
        return receiver + QStringLiteral(" and ") +
               equal(QStringLiteral("a.receiver_phone"), QStringLiteral("b.receiver_phone")) +
               named;
    // Any mode outside 1 to 4 gives no condition, so build uses the sold table's own supplier
    // columns.
    default:
        return QString();
    }
}

namespace {

QString statusList(const QList<int> &statuses)
{
    // Starting with -1 means the list is never empty, even when no status is checked. Only codes 1
    // to 5 are taken, each once and in ascending order. Example: {3, 1, 9} gives "-1,1,3".
    QString list = QStringLiteral("-1");
    for (int code = 1; code <= 5; ++code) {
        if (statuses.contains(code))
            list += QLatin1Char(',') + QString::number(code);
    }
    return list;
}

void addKeyword(QStringList &lines, const QString &keyword, const QString &prefix)
{
    if (keyword.isEmpty())
        return;
    // The keyword is quoted once and placed between % wildcards, so it matches anywhere in the
    // order number, the logistics id or the address. The three tests are OR-ed inside one
    // parenthesis so that together they form a single and-term.
    const QString quoted = QuotedSQL(keyword);
    lines << QStringLiteral("and (")
          << QStringLiteral("(%1bizOrderId like '%%2%')").arg(prefix, quoted)
          << QStringLiteral("or (%1logistics_id like '%%2%')").arg(prefix, quoted)
          << QStringLiteral("or (%1addr like '%%2%')").arg(prefix, quoted) << QStringLiteral(")");
}

// The owner test: the rows whose owner name is the shop name, compared as the
// store compares text.
QString ownerIs(const QString &column, const QString &shop)
{
    return QStringLiteral("where ") +
           TextMatch::equal(column, QLatin1Char('\'') + QuotedSQL(shop) + QLatin1Char('\''));
}

QString dayRange(const ListFilter &filter)
{
    // Runs from the first day's midnight to the last second of the last day, so both end days are
    // included.
    return QStringLiteral("between '%1 00:00:00' and '%2 23:59:59'")
        .arg(filter.from.toString(QStringLiteral("yyyy-MM-dd")),
             filter.to.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace

QString build(const ListFilter &filter)
{
    const QString keyword = filter.keyword.trimmed();
    QStringList lines;
    if (filter.side == OrderSide::Source) {
        lines << QStringLiteral("select * from TB_Order_Source")
              << ownerIs(QStringLiteral("nick"), filter.shop);
        addKeyword(lines, keyword, QString());
        lines << QStringLiteral("and trade_status in (%1)").arg(statusList(filter.statuses))
              << QStringLiteral("and dealtime ") + dayRange(filter)
              << QStringLiteral("order by dealtime desc");
        return lines.join(QStringLiteral("\r\n"));
    }

    lines << QStringLiteral("select") << QStringLiteral("a.identcode,a.tag_memo,a.tag_color,")
          << QStringLiteral("a.doctype,a.nick,a.trade_status,a.dealtime")
          << QStringLiteral(",a.bizOrderId,a.real_price,a.post_fee")
          << QStringLiteral(",a.consign_time")
          << QStringLiteral(",a.addr,a.receiver_name,a.receiver_mobile,a.receiver_phone, "
                            "a.seller_nick,a.uniqid");
    const QString condition = associationCondition(filter.association);
    if (!condition.isEmpty()) {
        lines << QStringLiteral(",b.bizOrderId_fk") << QStringLiteral(",b.logistics_type")
              << QStringLiteral(",b.logistics_company") << QStringLiteral(",b.logistics_id")
              << QStringLiteral("from TB_Order_Object a")
              << (filter.joinOnly ? QStringLiteral("inner") : QStringLiteral("left")) +
                     QStringLiteral(" join TB_Order_Source b")
              << QStringLiteral("on ") + condition;
    } else {
        lines << QStringLiteral(",a.bizOrderId_fk") << QStringLiteral(",a.logistics_type")
              << QStringLiteral(",a.logistics_company") << QStringLiteral(",a.logistics_id")
              << QStringLiteral("from TB_Order_Object a");
    }
    // The owner test opens the where clause, which is why every later filter line starts with
    // "and".
    lines << ownerIs(QStringLiteral("a.seller_nick"), filter.shop);
    addKeyword(lines, keyword, QStringLiteral("a."));
    lines << QStringLiteral("and a.trade_status in (%1)").arg(statusList(filter.statuses))
          << QStringLiteral("and a.dealtime ") + dayRange(filter)
          << QStringLiteral("order by a.dealtime desc");
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace RefreshQuery
