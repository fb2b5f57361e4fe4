#include "logistics/defaultcompanies.h"
#include "logistics/logisticsstore.h"
#include "orders/refreshquery.h"
#include "store/database.h"
#include "store/storeopener.h"
#include "store/storeschema.h"
#include "testfolder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList columnsOf(Database &db, const QString &table)
{
    QStringList names;
    Statement info = db.prepare(QStringLiteral("pragma table_info(%1)").arg(table));
    while (info.next())
        names.append(info.text(1).toLower());
    return names;
}

// Each row of a two-column query as "first<separator>second".
QStringList rowTexts(Database &db, const QString &sql, QChar separator)
{
    QStringList rows;
    Statement s = db.prepare(sql);
    while (s.next())
        rows.append(s.text(0) + separator + s.text(1));
    return rows;
}

QStringList parameterRows(Database &db)
{
    // Rows are ordered by NM, so the list compares in a fixed order, for example 40=7 before 50=7.
    return rowTexts(db, QStringLiteral("select NM, ParaValue from _parameter order by NM"),
                    QLatin1Char('='));
}

QStringList schemaText(Database &db)
{
    // The sql column holds each object's creation statement, so equal text means no table or index
    // changed.
    return rowTexts(db, QStringLiteral("select name, sql from sqlite_master order by name"),
                    QLatin1Char(':'));
}

TEST(StoreSchema, NewStoreHasEveryTableColumnAndSetting)
{
    TestFolder folder;
    Database db;
    const StoreOpening opening = openStore(db, folder.storeFile(), defaultStorePassword());
    ASSERT_TRUE(opening.opened) << opening.message.toStdString();
    EXPECT_TRUE(opening.created);
    EXPECT_TRUE(opening.upgradeError.isEmpty());

    // The list is expected in declaration order: columnsOf keeps table_info order, so a reordered
    // column fails the test as well as a missing one.
    const QStringList orderColumns = {QStringLiteral("uniqid"),
                                      QStringLiteral("doctype"),
                                      QStringLiteral("nick"),
                                      QStringLiteral("trade_status"),
                                      QStringLiteral("bizorderid"),
                                      QStringLiteral("bizorderid_fk"),
                                      QStringLiteral("dealtime"),
                                      QStringLiteral("real_price"),
                                      QStringLiteral("post_fee"),
                                      QStringLiteral("consign_time"),
                                      QStringLiteral("logistics_type"),
                                      QStringLiteral("logistics_company"),
                                      QStringLiteral("logistics_id"),
                                      QStringLiteral("addr"),
                                      QStringLiteral("seller_nick"),
                                      QStringLiteral("receiver_name"),
                                      QStringLiteral("receiver_mobile"),
                                      QStringLiteral("receiver_phone")};
    EXPECT_EQ(columnsOf(db, QStringLiteral("TB_Order_Source")), orderColumns);
    // The sold table has every bought column plus three more at its end.
    const QStringList objectColumns =
        orderColumns + QStringList{QStringLiteral("identcode"), QStringLiteral("tag_memo"),
                                   QStringLiteral("tag_color")};
    EXPECT_EQ(columnsOf(db, QStringLiteral("TB_Order_Object")), objectColumns);
    EXPECT_EQ(columnsOf(db, QStringLiteral("TB_Logistics")),
              (QStringList{QStringLiteral("company_id"), QStringLiteral("company_name"),
                           QStringLiteral("buttonid")}));
    EXPECT_EQ(columnsOf(db, QStringLiteral("_Account")),
              (QStringList{QStringLiteral("uniqid"), QStringLiteral("ntype"),
                           QStringLiteral("username"), QStringLiteral("password"),
                           QStringLiteral("session"), QStringLiteral("refresh_token"),
                           QStringLiteral("appkey"), QStringLiteral("remark")}));
    // These are the settings a new store starts with; 10 and 20 are present but have empty values.
    EXPECT_EQ(parameterRows(db),
              (QStringList{QStringLiteral("0=0"), QStringLiteral("10="), QStringLiteral("20="),
                           QStringLiteral("30=1"), QStringLiteral("40=7"), QStringLiteral("50=7"),
                           QStringLiteral("90=1")}));
    // A new store has exactly one user, and that user's nType is 0.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from _users")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select nType from _users")).toInt(), 0);

    // uniqid is assigned by the store.
    db.exec(QStringLiteral("Insert Into TB_Order_Object(bizOrderId)\r\nselect '1'"));
    // The insert names only bizOrderId, so the row's uniqid has to come from the store and must
    // match the id lastInsertId reports.
    EXPECT_EQ(db.scalar(QStringLiteral("select uniqid from TB_Order_Object")).toLongLong(),
              db.lastInsertId());
    // tag_color on the new row is expected to read as an empty string.
    EXPECT_EQ(db.scalar(QStringLiteral("select tag_color from TB_Order_Object")).toString(),
              QString());
}

// A new store can ship at once: the common carriers are listed with the codes
// Taobao's shipping calls take, each name found as a batch looks it up.
TEST(StoreSchema, NewStoreListsTheCommonCarriers)
{
    TestFolder folder;
    Database db;
    ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);

    // An empty search term is expected to return the whole default list, in its order.
    EXPECT_EQ(LogisticsStore(db).search(QString()), DefaultCompanies::companies());
    const std::pair<const char *, const char *> carriers[] = {
        {"顺丰速运", "SF"},        {"中通快递", "ZTO"},  {"圆通速递", "YTO"}, {"申通快递", "STO"},
        {"韵达快递", "YUNDA"},     {"百世快递", "HTKY"}, {"极兔速递", "JT"},  {"EMS", "EMS"},
        {"邮政快递包裹", "POSTB"}, {"京东快递", "JD"},   {"德邦快递", "DBL"},
    };
    // Each name must resolve through companyByName to its button code and a non-empty company id.
    for (const auto &[name, code] : carriers) {
        const auto found = LogisticsStore(db).companyByName(QString::fromUtf8(name));
        ASSERT_TRUE(found.has_value()) << name;
        EXPECT_EQ(found->buttonId, QString::fromLatin1(code)) << name;
        EXPECT_FALSE(found->companyId.isEmpty()) << name;
    }
}

// A store of the older layout: no parameter 90, no nType, no authorization
// columns, none of the three sold-order columns.
void writeOldLayout(const QString &file, bool withSessionOnly)
{
    // The file is opened with Database directly rather than openStore, so no schema or upgrade
    // step runs over these tables.
    Database db;
    db.open(file, defaultStorePassword());
    db.exec(QStringLiteral(
        "create table TB_Order_Source (uniqid integer primary key, doctype integer, nick text,"
        " trade_status integer, bizOrderId text, bizOrderId_fk text, dealtime text, real_price "
        "money,"
        " post_fee money, consign_time text, logistics_type text, logistics_company text,"
        " logistics_id text, addr text, seller_nick text, receiver_name text, receiver_mobile text,"
        " receiver_phone text);"
        "create table TB_Order_Object (uniqid integer primary key, doctype integer, nick text,"
        " trade_status integer, bizOrderId text, bizOrderId_fk text, dealtime text, real_price "
        "money,"
        " post_fee money, consign_time text, logistics_type text, logistics_company text,"
        " logistics_id text, addr text, seller_nick text, receiver_name text, receiver_mobile text,"
        " receiver_phone text);"
        "create table TB_Logistics (Company_ID text, company_name text, ButtonID text);"
        "create table _users (UserName text);"
        "insert into _users values('x');"
        "create table _parameter (NM integer, ParaValue text);"
        "insert into _parameter values(0, '2');"
        "insert into _parameter values(40, '3');"
        "insert into TB_Order_Object(uniqid, bizOrderId) values(5, '123');"));
    // withSessionOnly adds only the session column, which is the layout where the upgrade must
    // treat the authorization columns as already handled.
    db.exec(withSessionOnly
                ? QStringLiteral("create table _Account (uniqid integer primary key, ntype integer,"
                                 " UserName text, Password text, remark text, session text)")
                : QStringLiteral("create table _Account (uniqid integer primary key, ntype integer,"
                                 " UserName text, Password text, remark text)"));
}

TEST(StoreUpgrade, OlderLayoutGetsEveryStep)
{
    TestFolder folder;
    writeOldLayout(folder.storeFile(), false);
    Database db;
    const StoreOpening opening = openStore(db, folder.storeFile(), defaultStorePassword());
    ASSERT_TRUE(opening.opened);
    EXPECT_FALSE(opening.created);
    EXPECT_TRUE(opening.upgradeError.isEmpty()) << opening.upgradeError.toStdString();

    // Settings 0 and 40 keep their old values and only 90 is added; none of the other new-store
    // defaults appear.
    EXPECT_EQ(parameterRows(db),
              (QStringList{QStringLiteral("0=2"), QStringLiteral("40=3"), QStringLiteral("90=1")}));
    EXPECT_TRUE(columnsOf(db, QStringLiteral("_users")).contains(QStringLiteral("ntype")));
    EXPECT_EQ(db.scalar(QStringLiteral("select nType from _users")).toInt(), 0);
    const QStringList account = columnsOf(db, QStringLiteral("_Account"));
    // Upgrade columns are appended, so only the last three names are checked.
    EXPECT_EQ(account.mid(account.size() - 3),
              (QStringList{QStringLiteral("session"), QStringLiteral("refresh_token"),
                           QStringLiteral("appkey")}));
    const QStringList object = columnsOf(db, QStringLiteral("TB_Order_Object"));
    EXPECT_EQ(object.mid(object.size() - 3),
              (QStringList{QStringLiteral("identcode"), QStringLiteral("tag_memo"),
                           QStringLiteral("tag_color")}));
    // The user's company list is theirs: an upgrade adds no company.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TB_Logistics")).toInt(), 0);
    // Existing rows get the columns' empty defaults.
    EXPECT_EQ(db.scalar(QStringLiteral("select tag_memo || '|' || identcode from TB_Order_Object"))
                  .toString(),
              QStringLiteral("|"));
}

TEST(StoreUpgrade, SessionAloneDecidesForTheAuthorizationColumns)
{
    TestFolder folder;
    writeOldLayout(folder.storeFile(), true);
    Database db;
    ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
    const QStringList account = columnsOf(db, QStringLiteral("_Account"));
    // Because session already exists, the upgrade adds neither refresh_token nor appkey: session
    // alone decides whether that step runs.
    EXPECT_TRUE(account.contains(QStringLiteral("session")));
    EXPECT_FALSE(account.contains(QStringLiteral("appkey")));
    EXPECT_FALSE(account.contains(QStringLiteral("refresh_token")));
}

TEST(StoreUpgrade, CurrentStoreIsLeftUnchanged)
{
    TestFolder folder;
    {
        Database db;
        ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
        // Parameter 90 is set to 0 so the reopen can be seen to leave it as is rather than restore
        // it to 1.
        db.exec(QStringLiteral("Update _parameter set ParaValue='0' where NM=90"));
    }
    Database before;
    // A plain Database takes the snapshot, so reading it runs no upgrade step.
    before.open(folder.storeFile(), defaultStorePassword());
    const QStringList schema = schemaText(before);
    const QStringList parameters = parameterRows(before);
    // schema_version changes on any schema edit, so an equal value shows the reopen altered
    // nothing.
    const QVariant version = before.scalar(QStringLiteral("pragma schema_version"));
    before.close();

    Database db;
    const StoreOpening opening = openStore(db, folder.storeFile(), defaultStorePassword());
    ASSERT_TRUE(opening.opened);
    EXPECT_FALSE(opening.created);
    EXPECT_EQ(schemaText(db), schema);
    EXPECT_EQ(parameterRows(db), parameters);
    EXPECT_EQ(db.scalar(QStringLiteral("pragma schema_version")), version);
}

QStringList indexNames(Database &db)
{
    QStringList names;
    // "sql is not null" leaves out the automatic indexes SQLite makes for constraints, which have
    // no creation statement.
    Statement s = db.prepare(QStringLiteral(
        "select name from sqlite_master where type='index' and sql is not null order by name"));
    while (s.next())
        names.append(s.text(0));
    return names;
}

const QStringList &currentIndexes()
{
    // The names are listed sorted, to match indexNames' "order by name".
    static const QStringList names = {
        QStringLiteral("ix_object_owner_key"), QStringLiteral("ix_source_addr_key"),
        QStringLiteral("ix_source_order_key"), QStringLiteral("ix_source_owner_key"),
        QStringLiteral("ix_source_receiver_key")};
    return names;
}

// A store written by the previous version: today's tables with its indexes on
// the plain columns. Opening it replaces them with the indexes the statements
// use, and keeps the rows.
TEST(StoreUpgrade, PlainColumnIndexesAreReplaced)
{
    TestFolder folder;
    {
        Database db;
        ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
        // The current indexes are dropped and the previous version's plain-column ones are created
        // in their place.
        for (const QString &name : currentIndexes())
            db.exec(QStringLiteral("drop index ") + name);
        // The trailing space and mixed case in 'Shop ' and 'S1' let the count below show both that
        // the row survives and that it matches through lower(rtrim(...)).
        db.exec(QStringLiteral(
            "create index ix_source_owner on TB_Order_Source(nick, dealtime);"
            "create index ix_object_owner on TB_Order_Object(seller_nick, dealtime);"
            "create index ix_source_addr on TB_Order_Source(addr);"
            "create index ix_source_order on TB_Order_Source(bizOrderId_fk);"
            "create index ix_source_receiver on TB_Order_Source(receiver_name, receiver_mobile);"
            "insert into TB_Order_Source(nick, bizOrderId_fk) values('Shop ', 'S1');"));
    }
    Database db;
    const StoreOpening opening = openStore(db, folder.storeFile(), defaultStorePassword());
    ASSERT_TRUE(opening.opened);
    EXPECT_FALSE(opening.created);
    EXPECT_TRUE(opening.upgradeError.isEmpty()) << opening.upgradeError.toStdString();
    // Only the _key indexes remain, so the plain ones were removed.
    EXPECT_EQ(indexNames(db), currentIndexes());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TB_Order_Source where "
                                       "lower(rtrim(nick))='shop' and "
                                       "lower(rtrim(bizOrderId_fk))='s1'"))
                  .toInt(),
              1);
    // integrity_check returns the single row "ok" when the file is consistent after the indexes
    // are rebuilt.
    EXPECT_EQ(db.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

// The refresh finds the owner's rows and each association's bought rows
// through the indexes, not by reading whole tables.
TEST(StoreIndexes, RefreshStatementsUseThem)
{
    TestFolder folder;
    Database db;
    ASSERT_TRUE(openStore(db, folder.storeFile(), defaultStorePassword()).opened);
    const struct
    {
        OrderSide side;
        // Association 0 reads only the owner's rows; 1 to 4 also look up bought rows through addr,
        // bizOrderId_fk or the receiver columns, with modes 3 and 4 sharing one index.
        int association;
        QStringList indexes; // each must appear in the plan
    } cases[] = {
        {OrderSide::Source, 0, {QStringLiteral("ix_source_owner_key")}},
        {OrderSide::Object, 0, {QStringLiteral("ix_object_owner_key")}},
        {OrderSide::Object,
         1,
         {QStringLiteral("ix_object_owner_key"), QStringLiteral("ix_source_addr_key")}},
        {OrderSide::Object,
         2,
         {QStringLiteral("ix_object_owner_key"), QStringLiteral("ix_source_order_key")}},
        {OrderSide::Object,
         3,
         {QStringLiteral("ix_object_owner_key"), QStringLiteral("ix_source_receiver_key")}},
        {OrderSide::Object,
         4,
         {QStringLiteral("ix_object_owner_key"), QStringLiteral("ix_source_receiver_key")}},
    };
    for (const auto &c : cases) {
        // Every filter field is set, so the built statement carries each condition the indexes
        // have to serve.
        ListFilter filter;
        filter.side = c.side;
        filter.shop = QStringLiteral("Shop ");
        filter.from = QDate(2024, 5, 1);
        filter.to = QDate(2024, 5, 31);
        filter.statuses = {1, 2};
        filter.association = c.association;
        filter.keyword = QStringLiteral("x");
        QStringList plan;
        Statement explain =
            db.prepare(QStringLiteral("explain query plan ") + RefreshQuery::build(filter));
        while (explain.next())
            plan.append(explain.text(3));
        const QString text = plan.join(QLatin1Char('\n'));
        for (const QString &index : c.indexes)
            EXPECT_TRUE(text.contains(QStringLiteral("INDEX ") + index))
                << "mode " << c.association << ":\n"
                << text.toStdString();
        // "SCAN TABLE" in the detail would mean a whole table is read.
        EXPECT_FALSE(text.contains(QStringLiteral("SCAN TABLE")))
            << "mode " << c.association << ":\n"
            << text.toStdString();
    }
}

TEST(StoreUpgrade, FailingStepStopsTheRestButKeepsTheStoreOpen)
{
    TestFolder folder;
    {
        Database db;
        db.open(folder.storeFile(), defaultStorePassword());
        // No _Account table: the third step fails.
        db.exec(QStringLiteral("create table _parameter (NM integer, ParaValue text);"
                               "create table _users (nType int);"
                               "create table TB_Order_Object (uniqid integer primary key)"));
    }
    Database db;
    const StoreOpening opening = openStore(db, folder.storeFile(), defaultStorePassword());
    // opened stays true; the failed step is reported only through upgradeError.
    EXPECT_TRUE(opening.opened);
    EXPECT_TRUE(opening.upgradeError.contains(QStringLiteral("_Account")))
        << opening.upgradeError.toStdString();
    // The steps before ran, the ones after did not.
    EXPECT_EQ(parameterRows(db), QStringList{QStringLiteral("90=1")});
    // TB_Order_Object exists, so a later step could have added identcode; its absence shows the
    // run stopped at the failure.
    EXPECT_FALSE(
        columnsOf(db, QStringLiteral("TB_Order_Object")).contains(QStringLiteral("identcode")));
}

} // namespace
