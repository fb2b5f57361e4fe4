// The order detail page parser on small page fixtures: each fixture holds
// only the markers its case needs.

#include "taobao/detailpageparser.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// The text that marks a page as Tmall. Cases pass it as the marker unless they test another, and
// the Tmall fixtures contain it literally.
const QString TmallMarker = QStringLiteral("title=天猫tmall.com");

// A Taobao bought-order page with every field in its first place.
const QString TaobaoBought =
    QStringLiteral(R"(<a class="user-nick" href="//i.taobao.com">buyer_tom</a>
<ol><li class=" current "><span class="state">卖家已发货</span></li>
<li><span class="state">卖家发货</span><span class="datetime"> 2024-05-02 10:00:00 </span></li></ol>
<div class="logistics-list"><dl><dt>发货方式：</dt><dd> 快递 </dd></dl>
<DL><DT>物流公司：</DT><DD class=company> 圆通速递 </DD></DL>
<dl><dt>运单号码：</dt><dd><span class="log-id"> YT123 </span></dd></dl>
<div class="contact-info"><dl><dt>昵称:</dt><dd><span class="nick">shop_ann<a class="ww">旺旺</a></span></dd></dl></div>
<div class="tabs-panels"><dl><dt>收货地址:</dt>
<dd>张三，13800000000，0571-8888，西湖路1号，310000</dd></dl>
<div class="misc-info"><dl><dt>订单编号:</dt><dd> 1001 </dd></dl>
<dl><dt>付款时间:</dt><dd>2024-05-01 09:00:00<span>(已付款)</span></dd></dl></div>
<!-- end order-info -->
<table><tbody class="order"><tr><td><br>实付款:<strong>12.50</strong><ul><li>(快递 : 5.00)</li></ul></td></tr></tbody></table>)");

// A Taobao sold-order page, its details in the logistics table.
const QString TaobaoSold = QStringLiteral(R"(<span class="nickname">buyer_tom</span>
<strong>当前订单状态:<span class="wait"> 买家已付款，等待卖家发货 </span></strong>
<ol><li><span class="state">卖家发货</span><span class="datetime">2024-05-02 10:00:00</span></li></ol>
<a class="user-nick" href="#">shop_ann</a>
<table class="simple-list logistics-info"><tr><th>运送方式:</th><td> 快递 </td></tr>
<tr><th>物流公司名称:</th><td>中通快递</td></tr>
<tr><th>运单号:</th><td>ZT456 <a href="#">查看</a></td></tr>
<tr><th>收货地址:</th><td><span class="addr">张三，13800000000，0571-8888，西湖路1号，310000</span></td></tr>
<tr><td><div class="misc-info"><dl><dt>订单编号:</dt><DD>2002</dd></dl>
<dl><dt>成交时间:</dt><dd>2024-05-01 08:00:00<span>(超时)</span></dd></dl></div></td></tr></table>
<tbody class="order"><tr><td><br>实收款:<strong>30.00</strong><li>(快递 : 10.00 ) </li></td></tr></tbody>)");

// A Tmall order page seen by the buyer. Its address has ten pieces, the
// second of them no mobile number.
const QString TmallBought = QStringLiteral(R"(<a title=天猫tmall.com href="//www.tmall.com">
<a class="j_UserNick sn-user-nick" title=buyer_tom href="#">buyer_tom</A>
<dd class=short-dd-nick title=旗舰店A>旗舰店A</dd>
<dd class="imfor-title"><h3>订单状态: 卖家已发货 </h3></dd>
<table><tr><td class="trade-dropdown-title">发货时间:</td><td class="trade-dropdown-data"> 2024-05-03 11:00:00 </td></tr></table>
<div><span>物流:</span><a data-company-name="韵达快递" data-mail-no="YD789">韵达快递</a></div>
<DIV class=address-detail data-show-address="false">李四，0571-88888888，浙江省，13900000000，0571-1234567，杭州市，西湖区，文三路1号，310000，中国</DIV>
<li class="table-list separate-top"><div class="trade-imfor-dd imfor-short-dd">3003</div>
<TABLE><TR><TD class=trade-dropdown-title>成交时间：</TD><TD class=trade-dropdown-data>2024-05-01 07:00:00</TD></TR></tbody>
<TD class=header-content-logistics><DIV class=font-high-light>6.00</DIV><EM>88.00</EM>)");

// One parse input with its expected record. page, side, account and marker go straight to
// parseDetailPage, while tmall and values describe only the result.
struct Case
{
    const char *name;
    // The case names pair 0 with bought pages and 1 with sold pages.
    int side;
    // This flag is not passed to the parser. It sets the expected doctype ('1' when set, '0'
    // otherwise) and, with side 1, decides which field takes the account.
    bool tmall; // the layout the page must be read in
    QString page;
    // The logged-in member's name. When the page names nobody, it becomes the expected nick, or
    // seller_nick on Tmall sold pages.
    QString account = QStringLiteral("picker_name");
    // The last case replaces this to show that Tmall detection rests on this exact text, so a page
    // carrying a different Tmall title is read as Taobao.
    QString marker = TmallMarker;
    // The fields that differ from what a page without any marker gives:
    // the status "交易关闭", freight "0.00", amount "0", and the account
    // text as the logged-in member's name.
    QList<QPair<QString, QString>> values;
};

// Builds the full record expected for a case. It starts from the defaults a page without markers
// yields, places the account, then overlays the case's own values. It returns all seventeen fields
// in the order DetailRecord::fields must use.
QList<QPair<QString, QString>> expectedFields(const Case &c)
{
    // The cases pair each status with a trade_status code: 交易关闭 with 4, 卖家已发货 with 1, the
    // waiting-for-shipment status with 2, and 交易成功 with 5.
    QMap<QString, QString> values{
        {QStringLiteral("doctype"), c.tmall ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("status"), QStringLiteral("交易关闭")},
        {QStringLiteral("trade_status"), QStringLiteral("4")},
        {QStringLiteral("real_price"), QStringLiteral("0")},
        {QStringLiteral("post_fee"), QStringLiteral("0.00")},
    };
    // On a Tmall sold page the account is the seller, so it fills seller_nick and nick stays empty
    // unless the case sets it. On every other page it fills nick. For "Tmall sold, only the
    // marker" with account shop_ann, this gives seller_nick shop_ann and an empty nick.
    values.insert(c.tmall && c.side == 1 ? QStringLiteral("seller_nick") : QStringLiteral("nick"),
                  c.account);
    // Case values go in after the account, so a name found on the page replaces the account in
    // that field.
    for (const auto &[name, value] : c.values)
        values.insert(name, value);
    QList<QPair<QString, QString>> fields;
    // A fixed name list, not the map's keys, sets the field order. QMap::value turns every field
    // the map lacks into an empty string, which is what the parser must give for absent fields.
    for (const QString &name :
         {QStringLiteral("doctype"), QStringLiteral("nick"), QStringLiteral("status"),
          QStringLiteral("trade_status"), QStringLiteral("bizOrderId"), QStringLiteral("dealtime"),
          QStringLiteral("real_price"), QStringLiteral("post_fee"), QStringLiteral("consign_time"),
          QStringLiteral("logistics_type"), QStringLiteral("logistics_company"),
          QStringLiteral("logistics_id"), QStringLiteral("addr"), QStringLiteral("seller_nick"),
          QStringLiteral("receiver_name"), QStringLiteral("receiver_mobile"),
          QStringLiteral("receiver_phone")})
        fields.append({name, values.value(name)});
    return fields;
}

using Values = QList<QPair<QString, QString>>;

// Shorthand for a case that differs from the defaults in a single field.
Values value(const char *name, const QString &text)
{
    return {{QString::fromLatin1(name), text}};
}

TEST(DetailPageParser, RecordsOfEachLayout)
{
    // The small pages carry only the markers their case needs, so every other field keeps its
    // default. For example, a two-word address sets addr but no receiver fields, and freight given
    // in words leaves post_fee at 0.00. Virtual goods set logistics_type only when no shipping
    // method is present. In the ten-piece Tmall addresses, receiver_mobile and receiver_phone are
    // the fourth and fifth pieces of TmallBought, but the second and third pieces in the Tmall
    // sold case.
    const Case cases[] = {
        {"Taobao bought, every field in its first place",
         0,
         false,
         TaobaoBought,
         QStringLiteral("picker_name"),
         TmallMarker,
         {{QStringLiteral("nick"), QStringLiteral("buyer_tom")},
          {QStringLiteral("status"), QStringLiteral("卖家已发货")},
          {QStringLiteral("trade_status"), QStringLiteral("1")},
          {QStringLiteral("bizOrderId"), QStringLiteral("1001")},
          {QStringLiteral("dealtime"), QStringLiteral("2024-05-01 09:00:00")},
          {QStringLiteral("real_price"), QStringLiteral("12.50")},
          {QStringLiteral("post_fee"), QStringLiteral("5.00")},
          {QStringLiteral("consign_time"), QStringLiteral("2024-05-02 10:00:00")},
          {QStringLiteral("logistics_type"), QStringLiteral("快递")},
          {QStringLiteral("logistics_company"), QStringLiteral("圆通速递")},
          {QStringLiteral("logistics_id"), QStringLiteral("YT123")},
          {QStringLiteral("addr"),
           QStringLiteral("张三，13800000000，0571-8888，西湖路1号，310000")},
          {QStringLiteral("seller_nick"), QStringLiteral("shop_ann")},
          {QStringLiteral("receiver_name"), QStringLiteral("张三")},
          {QStringLiteral("receiver_mobile"), QStringLiteral("13800000000")},
          {QStringLiteral("receiver_phone"), QStringLiteral("0571-8888")}}},
        {"Taobao bought, last step reached",
         0,
         false,
         QStringLiteral("<li class=\" step \">x</li><li class=\"last  current \">"
                        "<span class=state> 交易成功 </span></li>"),
         QStringLiteral("picker_name"),
         TmallMarker,
         {{QStringLiteral("status"), QStringLiteral("交易成功")},
          {QStringLiteral("trade_status"), QStringLiteral("5")}}},
        {"Taobao bought, status cut up to </strong> keeps its </span>",
         0,
         false,
         QStringLiteral("<strong>当前订单状态：<span class=\"wait\">卖家已发货</span></strong>"),
         QStringLiteral("picker_name"),
         TmallMarker,
         {{QStringLiteral("status"), QStringLiteral("卖家已发货</span>")},
          {QStringLiteral("trade_status"), QStringLiteral("1")}}},
        {"Taobao bought, address of four pieces inside a tag",
         0,
         false,
         QStringLiteral("<div class=\"tabs-panels\"><div class=\"addr_and_note\"><dd>"
                        "<span title=x>赵六，13600000000，南路3号，100000</span></dd>"
                        "<!-- end order-info -->"),
         QStringLiteral("picker_name"),
         TmallMarker,
         {{QStringLiteral("addr"), QStringLiteral("赵六，13600000000，南路3号，100000")},
          {QStringLiteral("receiver_name"), QStringLiteral("赵六")},
          {QStringLiteral("receiver_mobile"), QStringLiteral("13600000000")}}},
        {"Taobao bought, address of three words",
         0,
         false,
         QStringLiteral("<td class=\"label\">收货地址:</td><td> 王五 13700000000 0571-1111 </td>"),
         QStringLiteral("picker_name"),
         TmallMarker,
         {{QStringLiteral("addr"), QStringLiteral("王五 13700000000 0571-1111")},
          {QStringLiteral("receiver_name"), QStringLiteral("王五")},
          {QStringLiteral("receiver_mobile"), QStringLiteral("13700000000")},
          {QStringLiteral("receiver_phone"), QStringLiteral("0571-1111")}}},
        {"Taobao bought, address of two words gives no receiver", 0, false,
         QStringLiteral("<dt>收货地址:</dt><dd>王五 13700000000</dd>"),
         QStringLiteral("picker_name"), TmallMarker,
         value("addr", QStringLiteral("王五 13700000000"))},
        {"Taobao bought, freight in words and no amount",
         0,
         false,
         QStringLiteral("<li>(快递:卖家承担)</li>"),
         QStringLiteral("picker_name"),
         TmallMarker,
         {}},
        {"Taobao bought, amount and freight in their last places",
         0,
         false,
         QStringLiteral("<div class=\"tabs-panels\">订单总金额：<strong>7.00</strong>"
                        "<li>(快递 : 2.00)</li><!-- end order-info -->"),
         QStringLiteral("picker_name"),
         TmallMarker,
         {{QStringLiteral("real_price"), QStringLiteral("7.00")},
          {QStringLiteral("post_fee"), QStringLiteral("2.00")}}},
        {"Taobao bought, the login form instead of an order",
         0,
         false,
         QStringLiteral("<form id=\"J_Form\"><input name=\"TPL_username\"></form>"),
         QStringLiteral("buyer_tom"),
         TmallMarker,
         {}},
        {"Taobao bought, virtual goods", 0, false,
         QStringLiteral("<p class=\"post-type\">(虚拟物品)</p>"), QStringLiteral("picker_name"),
         TmallMarker, value("logistics_type", QStringLiteral("虚拟物品"))},
        {"Taobao bought, virtual goods with a shipping method keep the method", 0, false,
         QStringLiteral("<DT>发货方式：</DT><DD class=x> 自己联系 </DD>"
                        "<p class=\"post-type\">(虚拟物品)</p>"),
         QStringLiteral("picker_name"), TmallMarker,
         value("logistics_type", QStringLiteral("自己联系"))},
        {"Taobao bought, the table layout with upper-case markers",
         0,
         false,
         QStringLiteral(
             "<dt>发货时间:</dt><dd> 2024-01-02 03:04:05</dd>"
             "<td class=\"label\">运送方式：</td><td> EMS </td>"
             "<td class=\"label\">物流公司：</td><TD>中国邮政</td>"
             "<td class=\"label\">运单号：</td><td> E1 </td>"
             "<span class=\"label\">订单编号:</span> <span class=\"order-num\"> 1002 </span>"
             "<SPAN class=label>成交时间：</SPAN> <SPAN class=trade-time>2024-01-01 "
             "00:00:00</SPAN><BR>实付款:<strong>9.90</strong>"
             "<td class=\"post-fee\"><span> 1.00 </span></td>"),
         QStringLiteral("picker_name"),
         TmallMarker,
         // The shipping time is not trimmed after its <dd>.
         {{QStringLiteral("consign_time"), QStringLiteral(" 2024-01-02 03:04:05")},
          {QStringLiteral("logistics_type"), QStringLiteral("EMS")},
          {QStringLiteral("logistics_company"), QStringLiteral("中国邮政")},
          {QStringLiteral("logistics_id"), QStringLiteral("E1")},
          {QStringLiteral("bizOrderId"), QStringLiteral("1002")},
          {QStringLiteral("dealtime"), QStringLiteral("2024-01-01 00:00:00")},
          {QStringLiteral("real_price"), QStringLiteral("9.90")},
          {QStringLiteral("post_fee"), QStringLiteral("1.00")}}},
        {"Taobao bought, waybill and seller in later places",
         0,
         false,
         QStringLiteral("<dt>运单号码：</dt><dd class=\"logistics-id\"><span> SF9 </span></dd>"
                        "<i data-nick=\" shop<b> \"></i>"),
         QStringLiteral("picker_name"),
         TmallMarker,
         {{QStringLiteral("logistics_id"), QStringLiteral("SF9")},
          {QStringLiteral("seller_nick"), QStringLiteral("shop")}}},
        {"Taobao sold, every field in its first place",
         1,
         false,
         TaobaoSold,
         QStringLiteral("picker_name"),
         TmallMarker,
         {{QStringLiteral("nick"), QStringLiteral("buyer_tom")},
          {QStringLiteral("status"), QStringLiteral("买家已付款，等待卖家发货")},
          {QStringLiteral("trade_status"), QStringLiteral("2")},
          {QStringLiteral("bizOrderId"), QStringLiteral("2002")},
          {QStringLiteral("dealtime"), QStringLiteral("2024-05-01 08:00:00")},
          {QStringLiteral("real_price"), QStringLiteral("30.00")},
          {QStringLiteral("post_fee"), QStringLiteral("10.00")},
          {QStringLiteral("consign_time"), QStringLiteral("2024-05-02 10:00:00")},
          {QStringLiteral("logistics_type"), QStringLiteral("快递")},
          {QStringLiteral("logistics_company"), QStringLiteral("中通快递")},
          {QStringLiteral("logistics_id"), QStringLiteral("ZT456")},
          {QStringLiteral("addr"),
           QStringLiteral("张三，13800000000，0571-8888，西湖路1号，310000")},
          {QStringLiteral("seller_nick"), QStringLiteral("shop_ann")},
          {QStringLiteral("receiver_name"), QStringLiteral("张三")},
          {QStringLiteral("receiver_mobile"), QStringLiteral("13800000000")},
          {QStringLiteral("receiver_phone"), QStringLiteral("0571-8888")}}},
        {"Taobao sold, details outside the logistics table",
         1,
         false,
         QStringLiteral(
             "<th>运送方式:</th><td>平邮</td><th>物流公司名称:</th><td>申通</td>"
             "<th>运单号:</th><TD>ST1<a>查</a></td>"
             "<span class=\"label\">订单编号:</span> <span class=\"order-num\">2003</span>"
             "<span class=\"label\">成交时间:</span> <span "
             "class=\"trade-time\">2024-02-02 02:02:02</span>"
             "<br>实收款:<strong>5.00</strong><li>(快递 : 1.50 ) </li>"),
         QStringLiteral("picker_name"),
         TmallMarker,
         {{QStringLiteral("logistics_type"), QStringLiteral("平邮")},
          {QStringLiteral("logistics_company"), QStringLiteral("申通")},
          {QStringLiteral("logistics_id"), QStringLiteral("ST1")},
          {QStringLiteral("bizOrderId"), QStringLiteral("2003")},
          {QStringLiteral("dealtime"), QStringLiteral("2024-02-02 02:02:02")},
          {QStringLiteral("real_price"), QStringLiteral("5.00")},
          {QStringLiteral("post_fee"), QStringLiteral("1.50")}}},
        {"Taobao sold, names from the account and data-nick, freight in words",
         1,
         false,
         QStringLiteral("<i data-nick=\"shop_ann\"></i><li>(快递 : 包邮 ) </li>"
                        "<p class=\"post-type\">(虚拟物品)</p>"),
         QStringLiteral("shop_ann"),
         TmallMarker,
         {{QStringLiteral("seller_nick"), QStringLiteral("shop_ann")},
          {QStringLiteral("logistics_type"), QStringLiteral("虚拟物品")}}},
        {"Tmall bought",
         0,
         true,
         TmallBought,
         QStringLiteral("picker_name"),
         TmallMarker,
         {{QStringLiteral("nick"), QStringLiteral("buyer_tom")},
          {QStringLiteral("status"), QStringLiteral("卖家已发货")},
          {QStringLiteral("trade_status"), QStringLiteral("1")},
          {QStringLiteral("bizOrderId"), QStringLiteral("3003")},
          {QStringLiteral("dealtime"), QStringLiteral("2024-05-01 07:00:00")},
          {QStringLiteral("real_price"), QStringLiteral("88.00")},
          {QStringLiteral("post_fee"), QStringLiteral("6.00")},
          {QStringLiteral("consign_time"), QStringLiteral("2024-05-03 11:00:00")},
          {QStringLiteral("logistics_type"), QStringLiteral("韵达快递")},
          {QStringLiteral("logistics_company"), QStringLiteral("韵达快递")},
          {QStringLiteral("logistics_id"), QStringLiteral("YD789")},
          {QStringLiteral("addr"), QStringLiteral("李四，0571-88888888，浙江省，13900000000，"
                                                  "0571-1234567，杭州市，西湖区，文三路1号，"
                                                  "310000，中国")},
          {QStringLiteral("seller_nick"), QStringLiteral("旗舰店A")},
          {QStringLiteral("receiver_name"), QStringLiteral("李四")},
          {QStringLiteral("receiver_mobile"), QStringLiteral("13900000000")},
          {QStringLiteral("receiver_phone"), QStringLiteral("0571-1234567")}}},
        {"Tmall sold, names in their second places, mobile second of ten pieces",
         1,
         true,
         QStringLiteral("title=天猫tmall.com"
                        "<a class=\"j_UserNick sn-user-nick\" href=\"#\"> shop_ann<i>v</i></A>"
                        "<span class=short-dd-nick title=buyer_tom>buyer_tom</span>"
                        "<DIV class=address-detail style=\"VISIBILITY: visible\" "
                        "data-show-address=\"false\"><span class=a>王五，13700000000，0571-2222，"
                        "a，b，c，d，e，f，g</span></DIV>"),
         QStringLiteral("picker_name"),
         TmallMarker,
         {{QStringLiteral("nick"), QStringLiteral("buyer_tom")},
          {QStringLiteral("seller_nick"), QStringLiteral("shop_ann")},
          {QStringLiteral("addr"),
           QStringLiteral("王五，13700000000，0571-2222，a，b，c，d，e，f，g")},
          {QStringLiteral("receiver_name"), QStringLiteral("王五")},
          {QStringLiteral("receiver_mobile"), QStringLiteral("13700000000")},
          {QStringLiteral("receiver_phone"), QStringLiteral("0571-2222")}}},
        {"Tmall sold, only the marker: the account is the seller",
         1,
         true,
         TmallMarker,
         QStringLiteral("shop_ann"),
         TmallMarker,
         {}},
        {"Tmall bought, only the marker: the account is the buyer",
         0,
         true,
         TmallMarker,
         QStringLiteral("buyer_tom"),
         TmallMarker,
         {}},
        {"a Tmall page under another Tmall marker reads as Taobao",
         0,
         false,
         TmallBought,
         QStringLiteral("picker_name"),
         QStringLiteral("title=天猫tmall.hk"),
         {}},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE puts the case name into every failure reported in this iteration.
        SCOPED_TRACE(c.name);
        // Only the record is compared here. The same DetailParse's summaryLine and orderLine are
        // checked in the tests below.
        const DetailRecord record = parseDetailPage(c.page, c.side, c.account, c.marker).record;
        const QList<QPair<QString, QString>> fields = record.fields();
        const QList<QPair<QString, QString>> expected = expectedFields(c);
        // Asserting the size first stops this case before at() could run past the end of the
        // shorter list.
        ASSERT_EQ(fields.size(), expected.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // Names are compared as well, so a record with fields in the wrong order fails even
            // when its values match.
            EXPECT_EQ(fields.at(i).first, expected.at(i).first);
            // The field name is printed because the trace names only the case, not the field that
            // differs.
            EXPECT_EQ(fields.at(i).second, expected.at(i).second)
                << fields.at(i).first.toStdString();
        }
    }
}

// summaryLine writes each field as a label and its value, each ending in '|', in record order but
// without trade_status. The labels mix ':' and '：' exactly as written here.
TEST(DetailPageParser, SummaryLineLabelsEveryField)
{
    // The account is empty, so buyer_tom in the line can only have come from the page.
    const DetailParse parse = parseDetailPage(TmallBought, 0, QString(), TmallMarker);
    EXPECT_EQ(
        parse.summaryLine,
        QStringLiteral("订单类型:1|买家昵称:buyer_tom|订单状态：卖家已发货|订单号：3003|"
                       "成交时间：2024-05-01 07:00:00|金额(含运费)：88.00|运费：6.00|"
                       "发货时间：2024-05-03 11:00:00|发货方式：韵达快递|物流公司：韵达快递|"
                       "运单号码：YD789|收货地址：李四，0571-88888888，浙江省，13900000000，"
                       "0571-1234567，杭州市，西湖区，文三路1号，310000，中国|"
                       "卖家昵称：旗舰店A|收货人：李四|手机：13900000000|电话：0571-1234567|"));
    // The status shows the page's words, not the code.
    EXPECT_TRUE(parseDetailPage(QStringLiteral("<strong>当前订单状态：<span class=\"wait\">"
                                               "卖家已发货</span></strong>"),
                                0, QString(), TmallMarker)
                    .summaryLine.contains(QStringLiteral("|订单状态：卖家已发货</span>|")));
}

TEST(DetailPageParser, OrderLineOnlyOnTaobaoBoughtPages)
{
    // Line breaks go, then pairs of spaces, left to right: three leave one,
    // four none.
    const QString page = QStringLiteral("<div class=\"tabs-panels\">a\r\n  b   c    d \n e"
                                        "<!-- end order-info -->");
    // Trace: dropping \r\n and \n gives "a  b   c    d  e". Removing pairs of spaces left to right
    // then turns "a  b" into "ab", three spaces between b and c into one, four spaces between c
    // and d into none, and "d  e" into "de", giving "ab cde".
    EXPECT_EQ(parseDetailPage(page, 0, QString(), TmallMarker).orderLine,
              QStringLiteral("order:ab cde"));
    // An empty Taobao bought page still gets the bare "order:" prefix.
    EXPECT_EQ(parseDetailPage(QString(), 0, QString(), TmallMarker).orderLine,
              QStringLiteral("order:"));
    // Side 1 gives no order line even for the same page.
    EXPECT_TRUE(parseDetailPage(page, 1, QString(), TmallMarker).orderLine.isEmpty());
    // The Tmall marker suppresses the order line even on a bought page.
    EXPECT_TRUE(parseDetailPage(TmallMarker + page, 0, QString(), TmallMarker).orderLine.isEmpty());
}

} // namespace
