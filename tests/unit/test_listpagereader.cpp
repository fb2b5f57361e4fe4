// The order list pages: the links taken from a page, the status filter, and
// each pager rule of the bought and sold lists.

#include "taobao/listpagereader.h"
#include "taobao/orderlistdownload.h"

#include <gtest/gtest.h>

namespace {

// Every page in these tests is read as if it came from this address, so relative links resolve
// against its scheme and host.
const QUrl BoughtList(QStringLiteral("http://trade.taobao.com/trade/itemlist/listBoughtItems.htm"));
// Detail link on the same host as BoughtList; the tests append an order id to it.
const QString Detail =
    QStringLiteral("http://trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=");

// The detail link forms from the default settings; readListPage uses them to tell order links from
// other links.
QStringList forms()
{
    return detailPageForms(AppSettings::defaults().web);
}

// Builds one anchor with a double-quoted address and its shown text.
QString link(const QString &href, const QString &text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(href, text);
}

TEST(ListPageReaderTest, LinksAreResolvedAndTheirTextIsWhatTheBrowserShows)
{
    // The page mixes upper-case tags, unquoted and single-quoted attributes, a newline inside a
    // tag, an escaped ampersand, nested markup, tags that are not links and a link that is never
    // closed.
    const QString page = QStringLiteral(
        "<A HREF=/trade/detail/trade_item_detail.htm?bizOrderId=1&amp;x=2 class=x>"
        "<span>卖家已发货</span>\r\n </A>"
        "<a\nhref='https://buyertrade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=2'>"
        " 买家&nbsp;已付款 </a><abbr>no link</abbr><a name=top>anchor</a>"
        "<a href=\"#\">open <b>without end");
    const QList<PageLink> links = pageLinks(page, BoughtList);
    // The abbr tag and the anchor without an address give no link, while the unclosed anchor still
    // counts.
    ASSERT_EQ(links.size(), 3);
    // "&amp;" becomes a plain "&", and the relative path takes the scheme and host of BoughtList.
    EXPECT_EQ(links.at(0).address, Detail + QStringLiteral("1&x=2"));
    EXPECT_EQ(links.at(0).text, QStringLiteral("卖家已发货"));
    // The no-break space entity becomes a plain blank, and the blanks around the text are trimmed.
    EXPECT_EQ(links.at(1).text, QStringLiteral("买家 已付款"));
    // With no closing tag, the text runs to the end of the page with the bold tag dropped.
    EXPECT_EQ(links.at(2).text, QStringLiteral("open without end"));
}

TEST(ListPageReaderTest, TenDetailFormsFromTheSettings)
{
    const QStringList all = forms();
    EXPECT_EQ(all.size(), 10);
    // Each form checked is an address prefix that stops just before the query string.
    EXPECT_TRUE(all.contains(QStringLiteral("https://trade.tmall.com/detail/orderdetail.htm?")));
    EXPECT_TRUE(all.contains(
        QStringLiteral("http://buyertrade2.taobao.com/trade/detail/trade_item_detail.htm?")));
}

// Only order links whose text is a ticked status are collected, once each;
// every order link examined (but "订单详情") goes to the debug log.
TEST(ListPageReaderTest, CollectsTheTickedStatusesOnce)
{
    // Order 1 appears three times: as a status, as "订单详情" and with its address upper-cased. Order
    // 3 has an upper-case scheme and host, order 4 is on another detail form, order 5 on an
    // unknown host, and the greyed arrow ends the list.
    const QString page =
        link(Detail + QStringLiteral("1"), QStringLiteral("卖家已发货")) +
        link(Detail + QStringLiteral("1"), QStringLiteral("订单详情")) +
        link(Detail + QStringLiteral("2"), QStringLiteral("交易成功")) +
        link(QStringLiteral(
                 "HTTPS://TRADE.TAOBAO.COM/trade/detail/trade_item_detail.htm?bizOrderId=3"),
             QStringLiteral("快件已签收")) +
        link(Detail.toUpper() + QStringLiteral("1"), QStringLiteral("卖家已发货")) +
        link(QStringLiteral("http://trade.tmall.com/detail/orderdetail.htm?bizOrderId=4"),
             QStringLiteral("物流运输中")) +
        link(QStringLiteral(
                 "http://elsewhere.example/trade/detail/trade_item_detail.htm?bizOrderId=5"),
             QStringLiteral("卖家已发货")) +
        QStringLiteral("<a class=\"paging-arrow paging-arrow-right-grey\"></a>");
    ListPaging paging;
    // An order collected from an earlier page is already in the list, so new links must be
    // appended after it.
    paging.detailLinks << Detail + QStringLiteral("9");
    // Only the first box is ticked; the expected links show that "卖家已发货", "快件已签收" and "物流运输中"
    // count for it while "交易成功" does not.
    const QStringList statuses = OrderListDownload::statusTexts({true, false, false, false, false});
    const ListPageReading reading = readListPage(page, BoughtList, 0, statuses, forms(), paging);
    // The unknown host's link is not examined at all, while the upper-case copy of order 1 is
    // examined again.
    EXPECT_EQ(reading.examinedTexts,
              (QStringList{QStringLiteral("卖家已发货"), QStringLiteral("交易成功"),
                           QStringLiteral("快件已签收"), QStringLiteral("卖家已发货"),
                           QStringLiteral("物流运输中")}));
    // Order 1 is added once although its upper-case copy is examined, and order 3 is kept with its
    // scheme and host in lower case.
    EXPECT_EQ(paging.detailLinks,
              (QStringList{
                  Detail + QStringLiteral("9"), Detail + QStringLiteral("1"),
                  QStringLiteral("https://trade.taobao.com/trade/detail/"
                                 "trade_item_detail.htm?bizOrderId=3"),
                  QStringLiteral("http://trade.tmall.com/detail/orderdetail.htm?bizOrderId=4")}));
}

TEST(ListPageReaderTest, PagerRules)
{
    using Verdict = ListPageReading::Verdict;
    // Each case gives the list side (0 bought, 1 sold), the page, the page index before reading,
    // and the expected verdict and pager state.
    const struct
    {
        const char *name;
        int side;
        QString page;
        int pageIndexBefore;
        bool lastPage;
        int pageIndexAfter;
        Verdict verdict;
    } cases[] = {
        {"bought: greyed arrow", 0,
         QStringLiteral("<a class=\"paging-arrow paging-arrow-right-grey\">"), 2, true, 2,
         Verdict::Read},
        {"bought: active page 2", 0, QStringLiteral("<li class=\"item active\"> 2 </li>"), 1, false,
         2, Verdict::Read},
        {"bought: wrapped to page 1", 0, QStringLiteral("<li class=\"item active\">1</li>"), 2,
         true, 2, Verdict::Read},
        {"bought: page 1 at the start", 0, QStringLiteral("<li class=\"item active\">1</li>"), 1,
         false, 2, Verdict::Read},
        {"bought: no pager", 0, QStringLiteral("<p>orders</p>"), 0, true, 0, Verdict::Read},
        {"sold: next page", 1,
         QStringLiteral("<li class=\"next-page\"><a href=\"#\">下一页</a></li>"), 0, false, 1,
         Verdict::Read},
        {"sold: disabled", 1,
         QStringLiteral("<li class=\"next-page\"><span class=\"disabled\">下一页</span></li>"), 3,
         true, 3, Verdict::Read},
        {"sold: disabled but more pages", 1,
         QStringLiteral(
             "<li class=\"next-page\"><span class=\"disabled\"></span></li>显示更多页码"),
         3, false, 4, Verdict::Read},
        {"sold: nothing found", 1,
         QStringLiteral("<li class=\"next-page\"><a>下一页</a></li>没有符合条件的宝贝"), 0, true, 0,
         Verdict::Read},
        {"sold: no pager at all", 1, QStringLiteral("<p>?</p>"), 0, true, 0, Verdict::Read},
        {"error page", 1, QStringLiteral("<h1>此程序无法显示网页</h1>"), 0, false, 0,
         Verdict::BrowserError},
        {"login form", 0,
         QStringLiteral("<div style=\"display: none\" id=j_message class=\"login-msg msg\">"), 0,
         false, 0, Verdict::SessionTimeout},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new pager for each case, so no case sees the state of another.
        ListPaging paging;
        paging.pageIndex = c.pageIndexBefore;
        const ListPageReading reading =
            readListPage(c.page, BoughtList, c.side, {}, forms(), paging);
        EXPECT_EQ(reading.verdict, c.verdict);
        EXPECT_EQ(paging.lastPage, c.lastPage);
        EXPECT_EQ(paging.pageIndex, c.pageIndexAfter);
    }
}

TEST(ListPageReaderTest, FilterCodeOfTheTickedBoxes)
{
    const struct
    {
        std::array<bool, 5> boxes;
        const char *code;
    } cases[] = {
        {{true, false, false, false, false}, "SEND"},
        {{false, true, false, false, false}, "PAID"},
        {{false, false, true, false, false}, "NOT_PAID"},
        {{false, false, false, true, false}, "DROP"},
        {{false, false, false, false, true}, "SUCCESS"},
        {{true, true, false, false, false}, "ALL"},
        {{false, false, false, false, false}, "ALL"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OrderListDownload::auctionStatus(c.boxes), QLatin1String(c.code));
}

TEST(ListPageReaderTest, ListRequestsOfEachSide)
{
    const WebHosts hosts = AppSettings::defaults().web;
    const QDate from(2024, 5, 13), to(2024, 5, 20);
    const QString bought =
        QStringLiteral("http://trade.taobao.com/trade/itemlist/listBoughtItems.htm?"
                       "action=itemlist/QueryAction&event_submit_do_query=1&wrap=searchbar-expanded"
                       "&bizOrderTimeBegin=2024-05-13&bizOrderTimeEnd=2024-05-20&commentStatus=ALL"
                       "&auctionStatus=SEND&tradeDissension=ALL");
    // Page index 0 adds no paging fields to the bought query.
    EXPECT_EQ(OrderListDownload::listPageRequest(hosts, 0, from, to, QStringLiteral("SEND"), 0)
                  .url.toString(QUrl::FullyEncoded),
              bought);
    const PageRequest third =
        OrderListDownload::listPageRequest(hosts, 0, from, to, QStringLiteral("SEND"), 2);
    // Page index 2 adds prePageNo=2 and pageNum=3 to the same query and stays a GET.
    EXPECT_EQ(third.url.toString(QUrl::FullyEncoded),
              bought + QStringLiteral("&prePageNo=2&clickMore=0&pageNum=3"));
    EXPECT_FALSE(third.post);

    // The sold side posts a form body to a fixed address instead of putting the fields in the
    // query.
    const PageRequest sold =
        OrderListDownload::listPageRequest(hosts, 1, from, to, QStringLiteral("PAID"), 1);
    EXPECT_TRUE(sold.post);
    EXPECT_EQ(sold.url.toString(),
              QStringLiteral("http://trade.taobao.com/trade/itemlist/list_sold_items.htm"));
    EXPECT_EQ(sold.headerLine, QStringLiteral("Content-Type: application/x-www-form-urlencoded"));
    // The slash in the action value is percent-encoded in the body, while the bought query keeps
    // it as written.
    EXPECT_EQ(sold.postBody,
              QByteArray("event_submit_do_query=1&closeorder_flag=1&isArchive=false"
                         "&isArchiveDefault=0&user_type=1&pageNum=1&order=desc"
                         "&order_type=orderList&isQueryMore=&select_shop_name="
                         "&isOwnOfficialShop=false&sellerNumID=305172948&from_flag=&timeStamp="
                         "&sessionID=&authType=1&auctionTitle=&bizOrderTimeBegin=2024-05-13"
                         "&bizOrderHourBegin=00&bizOrderMinBegin=00&bizOrderTimeEnd=2024-05-20"
                         "&bizOrderHourEnd=23&bizOrderMinEnd=59&buyerNick=&auctionStatus=PAID"
                         "&commentStatus=ALL&bizOrderId=&logisticsService=ALL&tradeDissension=ALL"
                         "&auctionType=0&shopName=All&action=itemlist%2FQueryAction"));
}

} // namespace
