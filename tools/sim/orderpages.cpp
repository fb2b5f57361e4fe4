#include "orderpages.h"

#include "webpages.h"

#include <QStringList>

#include <algorithm>

namespace OrderPages {

namespace {

const QString Comma = QStringLiteral("，"); // the full-width comma between address pieces
const QString Loading = QStringLiteral("正在加载中");
const QString Virtual = QStringLiteral("虚拟物品");

// Text between tags: only what would end the text is escaped, so that the
// values the program cuts out read as given.
QString text(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

// An attribute value, quoted or not.
QString attribute(const QString &value)
{
    return text(value).replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

// The site's header with the member's name.
QString taobaoHeader(const QString &member, const QString &origin)
{
    return QStringLiteral("<div class=\"site-nav\">亲，欢迎来淘宝！<a class=\"user-nick\" "
                          "href=\"%1/my_taobao.htm\">%2</a></div>\n")
        .arg(origin, text(member));
}

// One row of a list: the order's status as the link to its detail page, and
// the same link once more as "订单详情" (which the program passes over).
QString listRow(const WebOrder &order, const QString &origin, const QString &otherParty)
{
    return QStringLiteral("<tr class=\"order-row\">"
                          "<td class=\"order-id\">订单号：%1</td>"
                          "<td class=\"deal-time\">成交时间：%2</td>"
                          "<td class=\"party\">%3</td>"
                          "<td class=\"amount\">%4</td>"
                          "<td class=\"status\"><a href=\"%5\">%6</a></td>"
                          "<td class=\"detail\"><a href=\"%5\">订单详情</a></td>"
                          "</tr>\n")
        .arg(text(order.bizOrderId), text(order.dealtime), text(otherParty), text(order.realPrice),
             attribute(origin + order.detailPath()), text(order.status));
}

QString listTable(const ListPage &page, const QString &origin, bool bought)
{
    if (page.orders.isEmpty())
        return QStringLiteral("<div class=\"list-empty\">没有符合条件的宝贝</div>\n");
    QString rows;
    for (const WebOrder &order : page.orders)
        rows += listRow(order, origin, bought ? order.sellerNick : order.buyerNick);
    return QStringLiteral("<table class=\"order-list\">\n%1</table>\n").arg(rows);
}

// The receiver's line of a Taobao page: name, mobile, telephone, address and
// postcode, five pieces even when the telephone is empty.
QString taobaoAddress(const WebOrder &order, bool loading)
{
    if (loading)
        return Loading;
    return QStringList{order.receiverName, order.receiverMobile, order.receiverPhone, order.place(),
                       order.zip}
        .join(Comma);
}

// The receiver's line of a Tmall page, ten pieces: name, mobile, telephone,
// country, province, city, district, town (empty), street, postcode. A
// mobile that is not an 11-digit number stands in the fourth piece and the
// telephone in the fifth, behind two empty pieces, where the program looks
// for them then; the country is left out to keep ten pieces.
QString tmallAddress(const WebOrder &order, bool loading)
{
    if (loading)
        return Loading;
    const QString &mobile = order.receiverMobile;
    const bool elevenDigits =
        mobile.size() == 11 &&
        std::all_of(mobile.cbegin(), mobile.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (elevenDigits)
        return QStringList{
            order.receiverName, mobile,     order.receiverPhone, QStringLiteral("中国大陆"),
            order.state,        order.city, order.district,      QString(),
            order.street,       order.zip}
            .join(Comma);
    return QStringList{order.receiverName,  QString(),   QString(),  mobile,
                       order.receiverPhone, order.state, order.city, order.district,
                       order.street,        order.zip}
        .join(Comma);
}

// Virtual goods have no shipping method line on either Taobao layout; the
// page says "(虚拟物品)" beside the freight instead, and the program takes
// the method from there when it found none: that rule is used here on
// purpose for every order shipped as virtual goods.
QString postType(const WebOrder &order)
{
    return order.logisticsType == Virtual
               ? QStringLiteral("<p class=\"post-type\">(虚拟物品)</p>\n")
               : QStringLiteral("<p class=\"post-type\">(快递)</p>\n");
}

// A step of the progress bar with its time; nothing when the time is empty.
QString step(const QString &state, const QString &time)
{
    if (time.isEmpty())
        return QString();
    return QStringLiteral("<li class=\"step\"><span class=\"state\">%1</span><span "
                          "class=\"datetime\">%2</span></li>\n")
        .arg(state, text(time));
}

QString taobaoBought(const WebOrder &order, const QString &origin, bool loading)
{
    // The step the order stands at, marked " current ". A finished order
    // has reached the bar's last step, marked "last  current" (two blanks):
    // that is a later way the program has for the status, used here on
    // purpose for every finished order. The status line above the bar is
    // there too but never needed: cut from it, a status keeps its closing
    // span tag, which the program would not take for "交易关闭".
    const QString current =
        order.status == QStringLiteral("交易成功")
            ? QStringLiteral("<li class=\"last  current \"><span class=\"state\">%1</span></li>\n")
            : QStringLiteral("<li class=\" current \"><span class=\"state\">%1</span></li>\n");

    // The shipping method's entry is followed by further <dt> entries: the
    // program reads the method up to the next "</dt>". Virtual goods have
    // none (see postType).
    QString logistics = QStringLiteral("<div class=\"logistics-list\">\n<dl>\n");
    if (order.logisticsType != Virtual)
        logistics +=
            QStringLiteral("<dt>发货方式：</dt><dd>%1</dd>\n").arg(text(order.logisticsType));
    logistics += QStringLiteral("<DT>物流公司：</DT><DD>%1</DD>\n"
                                "<dt>运单号码：</dt><dd><span class=\"log-id\">%2</span></dd>\n"
                                "</dl>\n</div>\n")
                     .arg(text(order.logisticsCompany), text(order.logisticsId));

    const QString body =
        taobaoHeader(order.buyerNick, origin) +
        QStringLiteral("<h2 class=\"detail-title\">交易详情</h2>\n"
                       "<div class=\"trade-status\"><strong>当前订单状态：<span "
                       "class=\"wait\">%1</span></strong></div>\n"
                       "<ol class=\"trade-steps\">\n")
            .arg(text(order.status)) +
        step(QStringLiteral("拍下商品"), order.dealtime) +
        step(QStringLiteral("卖家发货"), order.consignTime) + current.arg(text(order.status)) +
        QStringLiteral("</ol>\n") + logistics +
        QStringLiteral("<div class=\"contact-info\"><dl><dt>昵称:</dt><dd><span "
                       "class=\"nick\">%1</span></dd></dl></div>\n")
            .arg(text(order.sellerNick)) +
        QStringLiteral("<table class=\"order-table\">\n<tbody class=\"order\">\n"
                       "<tr><td class=\"item\">宝贝</td><td class=\"amount\"><ul><li>(快递 : "
                       "%1)</li></ul>%2<br>实付款:<strong>%3</strong></td></tr>\n"
                       "</tbody>\n</table>\n")
            .arg(text(order.postFee), postType(order), text(order.realPrice)) +
        QStringLiteral("<div class=\"tabs-panels\">\n<div class=\"order-info\">\n"
                       "<dl><dt>收货地址:</dt><dd>%1</dd></dl>\n"
                       "<div class=\"misc-info\"><dl><dt>订单编号:</dt><dd>%2</dd>"
                       "<dt>付款时间:</dt><dd>%3</dd></dl></div>\n"
                       "</div>\n<!-- end order-info -->\n</div>\n")
            .arg(text(taobaoAddress(order, loading)), text(order.bizOrderId), text(order.dealtime));
    return WebPages::document(QStringLiteral("已买到的宝贝 - 交易详情"), body);
}

QString taobaoSold(const WebOrder &order, const QString &origin, bool loading)
{
    // One table holds the address, the logistics and the order's numbers. The
    // waybill is followed by a link: the program reads it up to the next "<".
    // The order number's opening tag is upper case, its closing one not: the
    // program takes the number after "<DD>" and up to "</dd>".
    QString table =
        QStringLiteral("<table class=\"simple-list logistics-info\">\n"
                       "<tr><th>收货地址:</th><td><span class=\"addr\">%1</span></td></tr>\n")
            .arg(text(taobaoAddress(order, loading)));
    if (order.logisticsType != Virtual)
        table += QStringLiteral("<tr><th>运送方式:</th><td>%1</td></tr>\n")
                     .arg(text(order.logisticsType));
    table += QStringLiteral("<tr><th>物流公司名称:</th><td>%1</td></tr>\n"
                            "<tr><th>运单号:</th><td>%2 <a href=\"#\">查看物流</a></td></tr>\n"
                            "<tr><td colspan=\"2\"><div class=\"misc-info\"><dl><dt>订单编号:</dt>"
                            "<DD>%3</dd><dt>成交时间:</dt><dd>%4</dd></dl></div></td></tr>\n"
                            "</table>\n")
                 .arg(text(order.logisticsCompany), text(order.logisticsId), text(order.bizOrderId),
                      text(order.dealtime));

    const QString body =
        taobaoHeader(order.sellerNick, origin) +
        QStringLiteral("<h2 class=\"detail-title\">交易详情</h2>\n"
                       "<div class=\"order-status\"><strong>当前订单状态:<span "
                       "class=\"wait\">%1</span></strong></div>\n"
                       "<ol class=\"trade-steps\">\n")
            .arg(text(order.status)) +
        step(QStringLiteral("买家下单"), order.dealtime) +
        step(QStringLiteral("卖家发货"), order.consignTime) + QStringLiteral("</ol>\n") +
        QStringLiteral("<div class=\"buyer-info\">买家：<span class=\"nickname\">%1</span></div>\n")
            .arg(text(order.buyerNick)) +
        table +
        QStringLiteral("<table class=\"order-table\">\n<tbody class=\"order\">\n"
                       "<tr><td class=\"item\">宝贝</td><td class=\"amount\"><ul><li>(快递 : "
                       "%1 ) </li></ul>%2<br>实收款:<strong>%3</strong></td></tr>\n"
                       "</tbody>\n</table>\n")
            .arg(text(order.postFee), postType(order), text(order.realPrice));
    return WebPages::document(QStringLiteral("已卖出的宝贝 - 交易详情"), body);
}

QString tmall(const WebOrder &order, const QString &origin, bool loading)
{
    // Tmall's pages mix upper-case tags and unquoted attribute values; the
    // member's name is an unquoted title ended by a blank. The shipping
    // method is the company's name, as Tmall shows no other.
    const QString body =
        QStringLiteral("<div id=\"site-nav\"><A class=tmall-logo href=\"http://www.tmall.com/\" "
                       "title=天猫tmall.com>天猫TMALL</A> <A class=\"j_UserNick sn-user-nick\" "
                       "title=%1 href=\"%2/my_taobao.htm\">%3</A></div>\n")
            .arg(attribute(order.buyerNick), origin, text(order.buyerNick)) +
        QStringLiteral("<dl class=\"trade-imfor\"><dd class=\"imfor-title\"><h3>订单状态:%1</h3>"
                       "</dd></dl>\n")
            .arg(text(order.status)) +
        QStringLiteral("<div class=\"logistics\"><span>物流:</span><a class=\"logistics-link\" "
                       "data-company-name=\"%1\" data-mail-no=\"%2\">%3 %4</a></div>\n")
            .arg(attribute(order.logisticsCompany), attribute(order.logisticsId),
                 text(order.logisticsCompany), text(order.logisticsId)) +
        QStringLiteral("<div class=\"address\">收货地址：<DIV class=address-detail "
                       "data-show-address=\"false\">%1</DIV></div>\n")
            .arg(text(tmallAddress(order, loading))) +
        QStringLiteral("<ul class=\"trade-list\">\n<li class=\"table-list separate-top\">"
                       "<table><tbody>\n"
                       "<tr><td>订单编号：</td><td><div class=\"trade-imfor-dd "
                       "imfor-short-dd\">%1</div></td></tr>\n"
                       "<TR><TD class=trade-dropdown-title>成交时间：</TD><TD "
                       "class=trade-dropdown-data>%2</TD></TR>\n"
                       "<tr><td class=\"trade-dropdown-title\">发货时间:</td><td "
                       "class=\"trade-dropdown-data\">%3</td></tr>\n"
                       "</tbody></table></li>\n</ul>\n")
            .arg(text(order.bizOrderId), text(order.dealtime), text(order.consignTime)) +
        QStringLiteral(
            "<dl class=\"seller\"><dt>卖家：</dt><DD class=short-dd-nick title=%1>%2</DD>"
            "</dl>\n")
            .arg(attribute(order.sellerNick), text(order.sellerNick)) +
        QStringLiteral("<table class=\"header\"><tr><TD class=header-content-logistics>运费：<DIV "
                       "class=font-high-light>%1</DIV>实付款：<EM>%2</EM></TD></tr></table>\n")
            .arg(text(order.postFee), text(order.realPrice));
    return WebPages::document(QStringLiteral("天猫 - 订单详情"), body);
}

} // namespace

QByteArray boughtList(const QString &member, const ListPage &page, const QString &origin,
                      bool wrapPager)
{
    QString body = taobaoHeader(member, origin) +
                   QStringLiteral("<h2 class=\"list-title\">已买到的宝贝</h2>\n") +
                   listTable(page, origin, true);
    // No orders, no pager.
    if (page.pageCount > 0) {
        body += QStringLiteral("<div class=\"pagination\">\n<ul class=\"pagination-list\">\n");
        for (int n = 1; n <= page.pageCount; ++n)
            body += n == page.page ? QStringLiteral("<li class=\"item active\">%1</li>\n").arg(n)
                                   : QStringLiteral("<li class=\"item\">%1</li>\n").arg(n);
        body += QStringLiteral("</ul>\n");
        body += page.page == page.pageCount && !wrapPager
                    ? QStringLiteral("<span class=\"paging-arrow paging-arrow-right-grey\">下一页"
                                     "</span>\n")
                    : QStringLiteral("<a class=\"paging-arrow paging-arrow-right\" "
                                     "href=\"#\">下一页</a>\n");
        body += QStringLiteral("</div>\n");
    }
    return WebPages::toGbk(WebPages::document(QStringLiteral("已买到的宝贝"), body));
}

QByteArray soldList(const QString &member, const ListPage &page, const QString &origin,
                    bool morePages)
{
    const bool last = page.orders.isEmpty() || page.page >= page.pageCount;
    QString body = taobaoHeader(member, origin) +
                   QStringLiteral("<h2 class=\"list-title\">已卖出的宝贝</h2>\n") +
                   listTable(page, origin, false) +
                   QStringLiteral("<div class=\"pagination\">\n<ul>\n");
    if (page.pageCount > 0)
        body += QStringLiteral("<li class=\"page-info\">第 %1 页，共 %2 页</li>\n")
                    .arg(page.page)
                    .arg(page.pageCount);
    body += last ? QStringLiteral(
                       "<li class=\"next-page\"><span class=\"disabled\">下一页</span></li>\n")
                 : QStringLiteral("<li class=\"next-page\"><a href=\"#\">下一页</a></li>\n");
    body += QStringLiteral("</ul>\n");
    if (morePages)
        body += QStringLiteral("<a class=\"more-pages\" href=\"#\">显示更多页码</a>\n");
    body += QStringLiteral("</div>\n");
    return WebPages::toGbk(WebPages::document(QStringLiteral("已卖出的宝贝"), body));
}

QByteArray detail(const WebOrder &order, const QString &origin, bool addressLoading)
{
    switch (order.layout) {
    case WebOrder::Layout::TaobaoBought:
        return WebPages::toGbk(taobaoBought(order, origin, addressLoading));
    case WebOrder::Layout::TaobaoSold:
        return WebPages::toGbk(taobaoSold(order, origin, addressLoading));
    case WebOrder::Layout::Tmall:
        return WebPages::toGbk(tmall(order, origin, addressLoading));
    }
    return QByteArray();
}

QByteArray notFound(const QString &bizOrderId)
{
    return WebPages::toGbk(WebPages::document(
        QStringLiteral("交易详情"),
        QStringLiteral("<div class=\"error-page\">没有找到订单 %1，请确认订单号是否正确。</div>\n")
            .arg(text(bizOrderId))));
}

} // namespace OrderPages
