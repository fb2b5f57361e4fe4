#include "defaultcompanies.h"

#include "store/database.h"

namespace {

struct Entry
{
    const char *companyId; // the option value on the consign page
    const char *name;
    const char *code; // the company code of the shipping calls
};

// "OTHER" stands for a company that the consign page does not list.
const Entry entries[] = {
    {"505", "顺丰速运", "SF"},
    {"500", "中通快递", "ZTO"},
    {"101", "圆通速递", "YTO"},
    {"100", "申通快递", "STO"},
    {"102", "韵达快递", "YUNDA"},
    {"2", "EMS", "EMS"},
    {"4", "邮政快递包裹", "POSTB"},
    {"1216", "极兔速递", "JT"},
    {"5000000110730", "京东快递", "JD"},
    {"107", "德邦快递", "DBL"},
    {"502", "百世快递", "HTKY"},
    {"504", "天天快递", "TTKDEX"},
    {"1207", "优速快递", "UC"},
    {"103", "宅急送", "ZJS"},
    {"-1", "其他", "OTHER"},
};

} // namespace

namespace DefaultCompanies {

QVector<LogisticsCompany> companies()
{
    QVector<LogisticsCompany> list;
    list.reserve(int(std::size(entries)));
    for (const Entry &entry : entries)
        list.append({QString::fromUtf8(entry.companyId), QString::fromUtf8(entry.name),
                     QString::fromUtf8(entry.code)});
    return list;
}

void insert(Database &db)
{
    Statement statement = db.prepare(QStringLiteral(
        "insert into TB_Logistics(Company_ID,company_name,ButtonID) values (?,?,?)"));
    for (const LogisticsCompany &company : companies()) {
        statement.bindAll({company.companyId, company.companyName, company.buttonId});
        statement.exec();
        statement.reset();
    }
}

} // namespace DefaultCompanies
