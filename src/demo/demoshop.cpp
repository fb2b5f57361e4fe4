#include "demoshop.h"

#include "crypto/passwordcipher.h"
#include "logistics/defaultcompanies.h"
#include "store/database.h"
#include "store/parameters.h"
#include "store/storeerror.h"
#include "store/transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The carriers that take the demo's parcels, by their code among the default
// logistics companies, with the start of the waybill numbers they write.
struct WaybillPrefix
{
    // Matched against LogisticsCompany::buttonId by companyName, so it must be a code that exists
    // among the default companies.
    const char *code;
    // Put in front of the waybill number, e.g. "7" for ZTO gives waybills such as "74300104729".
    const char *prefix;
};

// Picked by trade index modulo ten: trade 0 ships with SF, trade 1 with ZTO, and trade 10 with SF
// again.
const WaybillPrefix waybillPrefixes[] = {
    {"SF", "SF"}, {"ZTO", "7"},    {"YTO", "YT"}, {"STO", "77"}, {"YUNDA", "43"},
    {"EMS", "E"}, {"POSTB", "98"}, {"JT", "JT"},  {"JD", "JDV"}, {"DBL", "DPK"},
};
constexpr int shippingCarriers = int(std::size(waybillPrefixes));

struct Person
{
    const char *name;
    const char *mobile;
    const char *state;
    const char *city;
    const char *district;
    const char *address;
};

// people[i] supplies the receiver of trade i for every plan entry, so this table needs at least as
// many entries as plan; both have 25.
const Person people[] = {
    {"张伟", "13812345601", "浙江省", "杭州市", "西湖区", "文三路90号东部软件园3号楼"},
    {"王芳", "13912345602", "江苏省", "南京市", "鼓楼区", "中山北路200号2单元501室"},
    {"李娜", "15012345603", "广东省", "深圳市", "南山区", "科技园南区高新南一道8号"},
    {"刘洋", "15112345604", "上海", "上海市", "浦东新区", "张江路1188弄6号602室"},
    {"陈静", "18612345605", "北京", "北京市", "朝阳区", "望京街10号院2号楼1203"},
    {"杨磊", "13712345606", "四川省", "成都市", "武侯区", "天府大道北段1700号"},
    {"赵敏", "13612345607", "湖北省", "武汉市", "洪山区", "珞喻路129号"},
    {"黄强", "15212345608", "福建省", "厦门市", "思明区", "鹭江道8号国际银行大厦"},
    {"周杰", "15812345609", "山东省", "青岛市", "市南区", "香港中路61号"},
    {"吴霞", "18812345610", "河南省", "郑州市", "金水区", "花园路39号"},
    {"徐明", "13512345611", "湖南省", "长沙市", "岳麓区", "麓山南路2号"},
    {"孙丽", "13312345612", "陕西省", "西安市", "雁塔区", "小寨东路126号"},
    {"马超", "17712345613", "重庆", "重庆市", "渝中区", "解放碑民族路188号"},
    {"朱婷", "18912345614", "天津", "天津市", "和平区", "南京路219号"},
    {"胡军", "15912345615", "安徽省", "合肥市", "蜀山区", "长江西路669号"},
    {"郭静", "13012345616", "江西省", "南昌市", "东湖区", "八一大道357号"},
    {"何平", "13112345617", "辽宁省", "沈阳市", "和平区", "南京北街206号"},
    {"高洁", "13212345618", "云南省", "昆明市", "五华区", "东风西路99号"},
    {"林峰", "15312345619", "广西壮族自治区", "南宁市", "青秀区", "民族大道136号"},
    {"罗琳", "15512345620", "河北省", "石家庄市", "长安区", "中山东路39号"},
    {"梁晨", "15612345621", "浙江省", "宁波市", "鄞州区", "天童南路588号"},
    {"宋佳", "18012345622", "江苏省", "苏州市", "工业园区", "星湖街328号"},
    {"郑凯", "18112345623", "广东省", "广州市", "天河区", "天河路208号"},
    {"谢娜", "18212345624", "浙江省", "温州市", "鹿城区", "人民东路1号"},
    {"韩雪", "18312345625", "黑龙江省", "哈尔滨市", "南岗区", "西大直街92号"},
};

// How each sold order is served, in the order the trades are made.
const DemoShop::Match plan[] = {
    DemoShop::Match::All,
    DemoShop::Match::All,
    DemoShop::Match::AddressOnly,
    DemoShop::Match::All,
    DemoShop::Match::OrderNumberOnly,
    DemoShop::Match::ReceiverOnly,
    DemoShop::Match::Virtual,
    DemoShop::Match::All,
    DemoShop::Match::None,
    DemoShop::Match::All,
    DemoShop::Match::AddressOnly,
    DemoShop::Match::Refused,
    DemoShop::Match::ReceiverOnly,
    DemoShop::Match::All,
    DemoShop::Match::OrderNumberOnly,
    DemoShop::Match::All,
    DemoShop::Match::None,
    DemoShop::Match::Virtual,
    DemoShop::Match::All,
    DemoShop::Match::AddressOnly,
    DemoShop::Match::ReceiverOnly,
    DemoShop::Match::OrderNumberOnly,
    DemoShop::Match::All,
    DemoShop::Match::None,
    DemoShop::Match::All,
};

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Parts joined with single spaces; boughtOrders uses this form only where the address is meant to
// match, and writes the parts run together otherwise.
QString joinedAddress(const DemoShop::Trade &trade)
{
    return QStringList{trade.state, trade.city, trade.district, trade.address}.join(
        QLatin1Char(' '));
}

// The name of the default logistics company with that code.
QString companyName(QLatin1String code)
{
    // A linear search over the default list; the first company whose buttonId equals the code
    // wins.
    for (const LogisticsCompany &company : DefaultCompanies::companies()) {
        if (company.buttonId == code)
            return company.companyName;
    }
    // qFatal ends the program, so a carrier code missing from the default companies stops demo
    // mode at construction, not later.
    qFatal("no default logistics company %s", code.data());
}

QString timeText(const QDateTime &time)
{
    // The same format is used for the seed file, the web bought file and the store columns, so all
    // three agree to the second.
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

DemoShop::DemoShop(const QDateTime &now) : m_now(now)
{
    // The plan's length sets the number of trades; people is indexed with the same i.
    const int count = int(std::size(plan));
    for (int i = 0; i < count; ++i) {
        const Person &person = people[i];
        Trade trade;
        // Zero-padded to 16 digits after "38": i = 0 gives "380000001402715880", and i = 1 adds
        // 7919 to the number.
        trade.tid = QStringLiteral("38%1").arg(qint64(1402715880) + qint64(i) * 7919, 16, 10,
                                               QLatin1Char('0'));
        // Newest first, spread over the last three days, the newest two hours
        // old so that its supplier has shipped it already.
        trade.created = now.addSecs(-qint64(i) * 9817 - 7200);
        // Between 19.90 and 198.90; i = 5 gives 185 % 180 = 5, so 24.90.
        trade.totalFee = 19.9 + double((i * 37) % 180);
        // Cycles 0, 5, 10 as i goes 0, 1, 2.
        trade.postFee = (i % 3) * 5.0;
        trade.state = text(person.state);
        trade.city = text(person.city);
        trade.district = text(person.district);
        trade.address = text(person.address);
        trade.receiverName = text(person.name);
        trade.receiverMobile = text(person.mobile);
        // i = 0 gives "tb_buyer_01"; trade 5's nick is overwritten on the next line.
        trade.buyerNick = QStringLiteral("tb_buyer_%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        if (i == 5)
            trade.buyerNick = QStringLiteral("o'neil_shop"); // a nick with a quote
        m_trades.append(trade);

        const Match match = plan[i];
        // A None trade is still sold and seeded, but no bought order is made for it, so nothing in
        // the store can match it.
        if (match == Match::None)
            continue;
        const WaybillPrefix &carrier = waybillPrefixes[i % shippingCarriers];
        // The waybill is the prefix plus 4300000000 + i * 104729: trade 0 with SF gives
        // "SF4300000000".
        Bought bought{match, i, companyName(QLatin1String(carrier.code)),
                      QStringLiteral("%1%2")
                          .arg(QLatin1String(carrier.prefix))
                          .arg(qint64(4300000000) + qint64(i) * 104729)};
        // Virtual goods carry neither company nor waybill; boughtOrders gives them the logistics
        // type 虚拟物品 instead of 快递.
        if (match == Match::Virtual) {
            bought.company.clear();
            bought.waybill.clear();
        }
        // The plan holds one Refused entry; with several, the last one's tid would be kept.
        if (match == Match::Refused)
            m_refusedTid = trade.tid;
        m_bought.append(bought);
    }
}

QStringList DemoShop::shippedByReceiver() const
{
    QStringList tids;
    for (const Bought &bought : m_bought) {
        // Keeps All, ReceiverOnly and Virtual orders; the list follows m_bought, which is in trade
        // order, newest first.
        if (bought.match != Match::AddressOnly && bought.match != Match::OrderNumberOnly &&
            bought.match != Match::Refused)
            tids.append(m_trades.at(bought.tradeIndex).tid);
    }
    return tids;
}

QStringList DemoShop::virtualTids() const
{
    QStringList tids;
    for (const Bought &bought : m_bought) {
        // Order follows the trades, newest first.
        if (bought.match == Match::Virtual)
            tids.append(m_trades.at(bought.tradeIndex).tid);
    }
    return tids;
}

QByteArray DemoShop::seedJson() const
{
    QJsonArray array;
    // Every trade, None ones included, goes to the seed file with the same awaiting-shipment
    // status and the demo shop as seller.
    for (const Trade &trade : m_trades) {
        array.append(QJsonObject{
            {QStringLiteral("tid"), trade.tid},
            {QStringLiteral("status"), QStringLiteral("WAIT_SELLER_SEND_GOODS")},
            {QStringLiteral("created"), timeText(trade.created)},
            {QStringLiteral("total_fee"), QString::number(trade.totalFee, 'f', 2)},
            {QStringLiteral("post_fee"), QString::number(trade.postFee, 'f', 2)},
            {QStringLiteral("receiver_state"), trade.state},
            {QStringLiteral("receiver_city"), trade.city},
            {QStringLiteral("receiver_district"), trade.district},
            {QStringLiteral("receiver_address"), trade.address},
            {QStringLiteral("receiver_name"), trade.receiverName},
            {QStringLiteral("receiver_mobile"), trade.receiverMobile},
            {QStringLiteral("receiver_phone"), trade.receiverPhone},
            {QStringLiteral("buyer_nick"), trade.buyerNick},
            {QStringLiteral("seller_nick"), sellerAccount()},
        });
    }
    // Written indented, unlike the compact web files.
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QList<DemoShop::BoughtOrder> DemoShop::boughtOrders() const
{
    QList<BoughtOrder> orders;
    // Counts bought orders only, so skipped None trades leave no gaps in the bizOrderId numbers.
    int n = 0;
    for (const Bought &bought : m_bought) {
        const Trade &trade = m_trades.at(bought.tradeIndex);
        // All, Virtual and Refused orders match in all three ways; each Only case keeps its own
        // way and breaks the other two.
        const bool byAddress =
            bought.match != Match::OrderNumberOnly && bought.match != Match::ReceiverOnly;
        const bool byOrder =
            bought.match != Match::AddressOnly && bought.match != Match::ReceiverOnly;
        const bool byReceiver =
            bought.match != Match::AddressOnly && bought.match != Match::OrderNumberOnly;
        // The supplier writes what it was told; where a way of matching is
        // not meant to work the text differs as it does in real life.
        BoughtOrder order;
        // The first bought order gets 7715500000 + 4241, giving "290000007715504241".
        order.bizOrderId = QStringLiteral("29%1").arg(qint64(7715500000) + qint64(++n) * 4241, 16,
                                                      10, QLatin1Char('0'));
        // An empty tid stands for a supplier that noted no sold order; it is bound as an empty
        // string in fillStore.
        order.soldTid = byOrder ? trade.tid : QString();
        // Bought ten minutes after the sale and shipped an hour after that, so the newest trade,
        // two hours old, is already shipped.
        order.dealtime = trade.created.addSecs(600);
        order.consignTime = order.dealtime.addSecs(3600);
        // The supplier charges 62% of the sale: a 24.90 sale costs 15.438, shown as 15.44 in the
        // web file.
        order.realPrice = trade.totalFee * 0.62;
        order.postFee = trade.postFee;
        order.logisticsType =
            bought.match == Match::Virtual ? QStringLiteral("虚拟物品") : QStringLiteral("快递");
        order.logisticsCompany = bought.company;
        order.logisticsId = bought.waybill;
        // When the address must not match, the parts are run together without province or spaces,
        // e.g. "南京市鼓楼区中山北路200号2单元501室".
        order.addr = byAddress ? joinedAddress(trade) : trade.city + trade.district + trade.address;
        order.receiverName =
            byReceiver ? trade.receiverName : trade.receiverName.left(1) + QStringLiteral("先生");
        order.receiverMobile = trade.receiverMobile;
        order.receiverPhone = trade.receiverPhone;
        // Spreads orders over four suppliers by trade index: trade 5 goes to shop 2.
        order.sellerNick = QStringLiteral("供货商%1号店").arg(bought.tradeIndex % 4 + 1);
        orders.append(order);
    }
    return orders;
}

QByteArray DemoShop::webBoughtJson() const
{
    QJsonArray orders;
    // Goes through boughtOrders so the web pages list exactly what fillStore writes.
    for (const BoughtOrder &order : boughtOrders())
        orders.append(QJsonObject{
            {QStringLiteral("member"), buyerAccount()},
            {QStringLiteral("bizOrderId"), order.bizOrderId},
            {QStringLiteral("status"), QStringLiteral("卖家已发货")},
            {QStringLiteral("dealtime"), timeText(order.dealtime)},
            {QStringLiteral("real_price"), QString::number(order.realPrice, 'f', 2)},
            {QStringLiteral("post_fee"), QString::number(order.postFee, 'f', 2)},
            {QStringLiteral("consign_time"), timeText(order.consignTime)},
            {QStringLiteral("logistics_type"), order.logisticsType},
            {QStringLiteral("logistics_company"), order.logisticsCompany},
            {QStringLiteral("logistics_id"), order.logisticsId},
            {QStringLiteral("seller_nick"), order.sellerNick},
            {QStringLiteral("receiver_name"), order.receiverName},
            {QStringLiteral("receiver_mobile"), order.receiverMobile},
            {QStringLiteral("receiver_phone"), order.receiverPhone},
            {QStringLiteral("addr"), order.addr},
        });
    return QJsonDocument(orders).toJson(QJsonDocument::Compact);
}

QByteArray DemoShop::webAccountsJson()
{
    QJsonArray accounts;
    // Both accounts log in with the same password.
    for (const QString &member : {buyerAccount(), sellerAccount()})
        accounts.append(QJsonObject{{QStringLiteral("member"), member},
                                    {QStringLiteral("password"), accountPassword()}});
    return QJsonDocument(accounts).toJson(QJsonDocument::Compact);
}

void DemoShop::fillStore(Database &db, const PasswordCipher &cipher, const QString &session,
                         const QString &appKey) const
{
    // All or nothing: a failure leaves the guard open and it rolls back.
    Transaction transaction(db);
    {
        // ntype 0 for the buyer account; only the ntype 1 seller row below also gets the session,
        // refresh token and appkey.
        db.exec(QStringLiteral("insert into _Account(ntype,UserName,Password,remark) "
                               "values (0,?,?,?)"),
                {buyerAccount(), cipher.encryptPassword(buyerAccount(), accountPassword()),
                 QStringLiteral("演示: 向供货商购买商品的帐号")});
        db.exec(QStringLiteral("insert into _Account(ntype,UserName,Password,session,"
                               "refresh_token,appkey,remark) values (1,?,?,?,?,?,?)"),
                {sellerAccount(), cipher.encryptPassword(sellerAccount(), accountPassword()),
                 session, QStringLiteral("demo-refresh-token"), appKey,
                 QStringLiteral("演示: 已授权的店铺")});

        // Clearing the table first leaves exactly the default companies, with no duplicates from
        // earlier contents.
        db.exec(QStringLiteral("delete from TB_Logistics"));
        DefaultCompanies::insert(db);

        // Prepared once and reused for every bought order.
        Statement order = db.prepare(QStringLiteral(
            "insert into TB_Order_Source(doctype,nick,trade_status,dealtime,bizOrderId,"
            "bizOrderId_fk,real_price,post_fee,consign_time,logistics_type,logistics_company,"
            "logistics_id,addr,receiver_name,receiver_mobile,receiver_phone,seller_nick) "
            "values (1,?,1,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (const BoughtOrder &bought : boughtOrders()) {
            order.bindAll({buyerAccount(), timeText(bought.dealtime), bought.bizOrderId,
                           bought.soldTid, bought.realPrice, bought.postFee,
                           timeText(bought.consignTime), bought.logisticsType,
                           bought.logisticsCompany, bought.logisticsId, bought.addr,
                           bought.receiverName, bought.receiverMobile, bought.receiverPhone,
                           bought.sellerNick});
            order.exec();
            // Reset before the next bindAll so the statement can run again.
            order.reset();
        }
        // Remembered as the last used accounts, so both are preselected.
        SetParameter(db, ParameterKey::LastBuyerAccount, buyerAccount());
        SetParameter(db, ParameterKey::LastSellerAccount, sellerAccount());
    }
    // Reached only if every statement above succeeded.
    transaction.commit();
}
