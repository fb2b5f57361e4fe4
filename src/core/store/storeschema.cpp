/*
 * Writes the store's SQL layout through plain exec calls on the Database. create builds every
 * table, the settings rows, the default carriers and the indexes inside one transaction. upgrade
 * adds the rows and columns an older file lacks, and each step has its own existence test, so
 * running it again changes nothing. ensureIndexes replaces the byte-comparing indexes with ones on
 * TextMatch keys. openStore calls create for a file without tables, and otherwise calls upgrade
 * and then ensureIndexes.
 */
#include "storeschema.h"

#include "database.h"
#include "logistics/defaultcompanies.h"
#include "textmatch.h"
#include "transaction.h"

#include <QStringList>

namespace {

// The statements of the program join their lines with CR LF.
QString lines(const QStringList &parts)
{
    // The parts are joined as given with no trailing break, so {"a", "b"} gives "a\r\nb".
    return parts.join(QStringLiteral("\r\n"));
}

// Columns shared by both order tables. Date-times are texts
// "yyyy-mm-dd hh:nn:ss" so that between and order by work on them.
QString orderTable(const QString &name, const QString &extraColumns)
{
    // %2 follows the last shared column directly, so extraColumns must begin with a comma, or be
    // empty as it is for TB_Order_Source. Under SQLite's type rules the money columns get NUMERIC
    // affinity and the nvarchar lengths are not enforced.
    return QStringLiteral("create table %1 (\r\n"
                          " uniqid integer primary key autoincrement,\r\n"
                          " doctype integer,\r\n"
                          " nick nvarchar(100),\r\n"
                          " trade_status integer,\r\n"
                          " bizOrderId nvarchar(64),\r\n"
                          " bizOrderId_fk nvarchar(64),\r\n"
                          " dealtime text,\r\n"
                          " real_price money,\r\n"
                          " post_fee money,\r\n"
                          " consign_time text,\r\n"
                          " logistics_type nvarchar(100),\r\n"
                          " logistics_company nvarchar(100),\r\n"
                          " logistics_id nvarchar(100),\r\n"
                          " addr nvarchar(500),\r\n"
                          " seller_nick nvarchar(100),\r\n"
                          " receiver_name nvarchar(100),\r\n"
                          " receiver_mobile nvarchar(64),\r\n"
                          " receiver_phone nvarchar(64)%2)")
        .arg(name, extraColumns);
}

// True when the query yields at least one row. Only the first row is stepped to, and the Statement
// goes out of scope at the return.
bool hasRows(Database &db, const QString &query)
{
    Statement statement = db.prepare(query);
    return statement.next();
}

} // namespace

namespace StoreSchema {

bool isEmpty(Database &db)
{
    // Only sqlite_master entries of type 'table' are counted. The count is read as a 64-bit
    // integer and compared with zero.
    return db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table'"))
               .toLongLong() == 0;
}

void create(Database &db)
{
    // The guard begins the transaction at once. Any exec below that throws leaves the block with
    // the guard still open, and its destructor then rolls back every table already made.
    Transaction transaction(db);
    {
        db.exec(orderTable(QStringLiteral("TB_Order_Source"), QString()));
        // These three tag columns are the ones upgrade appends to older files, with the same
        // definitions and in the same order, so a new file and an upgraded one end up alike.
        db.exec(orderTable(QStringLiteral("TB_Order_Object"),
                           QStringLiteral(",\r\n identcode nvarchar(256) not null default '',\r\n"
                                          " tag_memo ntext not null default '',\r\n"
                                          " tag_color nvarchar(12) not null default ''")));
        db.exec(QStringLiteral("create table TB_Logistics (\r\n"
                               " Company_ID nvarchar(64),\r\n"
                               " company_name nvarchar(100),\r\n"
                               " ButtonID nvarchar(64))"));
        // A new store can ship at once: it starts with the common carriers.
        // An existing store's list is the user's and is never touched.
        DefaultCompanies::insert(db);
        // session, refresh_token and appkey are the columns upgrade adds when session is missing.
        db.exec(QStringLiteral("create table _Account (\r\n"
                               " uniqid integer primary key autoincrement,\r\n"
                               " ntype integer,\r\n"
                               " UserName nvarchar(100),\r\n"
                               " Password nvarchar(254),\r\n"
                               " session nvarchar(254) not null default '',\r\n"
                               " refresh_token nvarchar(254) not null default '',\r\n"
                               " appkey nvarchar(24) not null default '',\r\n"
                               " remark nvarchar(254))"));
        // The single _users row comes from the insert below.
        db.exec(QStringLiteral("create table _users (\r\n nType Int not null default 0)"));
        db.exec(QStringLiteral("create table _parameter (\r\n"
                               " NM integer primary key,\r\n"
                               " ParaValue nvarchar(254))"));
        // NM is the primary key, so each setting exists once. upgrade later supplies only the NM
        // 90 row to files that lack it.
        db.exec(QStringLiteral("Insert Into _parameter(NM,ParaValue)\r\n"
                               "select 0,'0' union all select 10,'' union all select 20,''"
                               " union all select 30,'1' union all select 40,'7'"
                               " union all select 50,'7' union all select 90,'1'"));
        // This is the one _users row that create promises.
        db.exec(QStringLiteral("Insert Into _users(nType)\r\nselect 0"));
        // The indexes are made inside the same transaction, so a failure there also undoes the
        // tables.
        ensureIndexes(db);
    }
    // A failure above leaves the guard open: it rolls everything back.
    transaction.commit();
}

void upgrade(Database &db)
{
    // The row is inserted only when no row has NM 90. Because NM is the primary key, a second
    // insert would fail rather than duplicate it.
    if (!hasRows(db, QStringLiteral("select * from _parameter where NM=90")))
        db.exec(lines({QStringLiteral("Insert Into _parameter(NM,ParaValue)"),
                       QStringLiteral("select 90,'1'")}));

    // The default of 0 fills the column for rows that already exist.
    if (!db.columnExists(QStringLiteral("_users"), QStringLiteral("nType")))
        db.exec(lines({QStringLiteral("alter Table _users"),
                       QStringLiteral("add nType Int not null default 0")}));

    // The presence of session alone decides for all three authorization columns.
    if (!db.columnExists(QStringLiteral("_Account"), QStringLiteral("session"))) {
        // SQLite refuses to add a not null column without a non-null default. The '' default meets
        // that rule and gives existing rows an empty string instead of NULL.
        db.exec(lines({QStringLiteral("alter Table _Account"),
                       QStringLiteral("add session nvarchar(254) not null default ''")}));
        db.exec(lines({QStringLiteral("alter Table _Account"),
                       QStringLiteral("add refresh_token nvarchar(254) not null default ''")}));
        db.exec(lines({QStringLiteral("alter Table _Account"),
                       QStringLiteral("add appkey nvarchar(24) not null default ''")}));
    }

    // Each of the three tag columns is tested and added on its own, so a file that already has
    // some of them gets only the rest.
    const QString objectTable = QStringLiteral("TB_Order_Object");
    if (!db.columnExists(objectTable, QStringLiteral("identcode")))
        db.exec(lines({QStringLiteral("alter Table TB_Order_Object"),
                       QStringLiteral("add column identcode nvarchar(256) not null default ''")}));
    if (!db.columnExists(objectTable, QStringLiteral("tag_memo")))
        db.exec(lines({QStringLiteral("alter Table TB_Order_Object"),
                       QStringLiteral("add column tag_memo ntext not null default ''")}));
    if (!db.columnExists(objectTable, QStringLiteral("tag_color")))
        db.exec(lines({QStringLiteral("alter Table TB_Order_Object"),
                       QStringLiteral("add column tag_color nvarchar(12) not null default ''")}));
}

void ensureIndexes(Database &db)
{
    // Indexes of earlier versions compared bytes; the statements no longer
    // use them, so they only slow down every write.
    static const char *const replaced[] = {"ix_source_owner", "ix_object_owner", "ix_source_addr",
                                           "ix_source_order", "ix_source_receiver"};
    for (const char *name : replaced)
        db.exec(QStringLiteral("drop index if exists ") + QString::fromLatin1(name));

    using TextMatch::key;
    // Each index is built on the exact text key() produces, so the statements' comparisons can use
    // it. For example, key("nick") gives lower(rtrim(nick)), which makes ix_source_owner_key an
    // index on (lower(rtrim(nick)), dealtime). "if not exists" keeps repeat runs to a lookup.
    const QString statements[] = {
        // The lists select by owner and day range, newest first.
        QStringLiteral("create index if not exists ix_source_owner_key on TB_Order_Source(%1, "
                       "dealtime)")
            .arg(key(QStringLiteral("nick"))),
        QStringLiteral("create index if not exists ix_object_owner_key on TB_Order_Object(%1, "
                       "dealtime)")
            .arg(key(QStringLiteral("seller_nick"))),
        // The sold list looks its bought order up by address, by order
        // number or by receiver and mobile; without these a large store
        // compares every sold row with every bought row.
        QStringLiteral("create index if not exists ix_source_addr_key on TB_Order_Source(%1)")
            .arg(key(QStringLiteral("addr"))),
        QStringLiteral("create index if not exists ix_source_order_key on TB_Order_Source(%1)")
            .arg(key(QStringLiteral("bizOrderId_fk"))),
        QStringLiteral("create index if not exists ix_source_receiver_key on "
                       "TB_Order_Source(%1, %2)")
            .arg(key(QStringLiteral("receiver_name")), key(QStringLiteral("receiver_mobile"))),
    };
    // A failing statement throws out of ensureIndexes. The drops and creates before it have
    // already run unless an enclosing transaction rolls them back.
    for (const QString &statement : statements)
        db.exec(statement);
}

} // namespace StoreSchema
