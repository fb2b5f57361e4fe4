#include "logisticsstore.h"

#include "store/database.h"
#include "store/textmatch.h"

namespace {

// A like pattern that finds `text` anywhere: the pattern signs "%" and "_"
// and the escape sign itself are escaped so they match only themselves.
QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

LogisticsCompany readCompany(const Statement &query)
{
    LogisticsCompany company;
    company.companyId = query.text(0);
    company.companyName = query.text(1);
    company.buttonId = query.text(2);
    return company;
}

const QString selectColumns()
{
    return QStringLiteral("select Company_ID,company_name,ButtonID from TB_Logistics");
}

} // namespace

LogisticsStore::LogisticsStore(Database &db) : m_db(db) {}

QVector<LogisticsCompany> LogisticsStore::search(const QString &text) const
{
    QString sql = selectColumns() + QStringLiteral("\r\nwhere 1=1");
    QVariantList values;
    if (!text.trimmed().isEmpty()) {
        sql += QStringLiteral("\r\nand (\r\n(company_name like ? escape '\\')"
                              "\r\nor (ButtonId like ? escape '\\')\r\n)");
        const QString pattern = containsPattern(text);
        values = {pattern, pattern};
    }
    // The table has no key of its own; rowid is the order rows were written.
    sql += QStringLiteral("\r\norder by rowid");
    Statement query = m_db.prepare(sql, values);
    QVector<LogisticsCompany> companies;
    while (query.next())
        companies.append(readCompany(query));
    return companies;
}

std::optional<LogisticsCompany> LogisticsStore::companyByName(const QString &name) const
{
    // Orders and the base data write company names their own way: letter
    // case and trailing blanks do not make another company.
    Statement query =
        m_db.prepare(selectColumns() + QStringLiteral(" where ") +
                         TextMatch::equal(QStringLiteral("company_name"), QStringLiteral("?")) +
                         QStringLiteral(" order by rowid limit 1"),
                     {name});
    if (!query.next())
        return std::nullopt;
    return readCompany(query);
}

QString LogisticsStore::totalCaption(int rows)
{
    return QStringLiteral("当前显示: 共 %1 项").arg(rows);
}
