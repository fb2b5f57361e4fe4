/*
 * Fuzzes and times the order-page readers. A PageMaker seeded from --seed builds each page from
 * the fixed sample pages and a marker list taken from their tags, splicing, growing and mutating
 * them. Every page then goes to the detail parser for both sides and to the list reader for both
 * sides, each call timed on its own. The two detail records of each page are checked for the
 * fields the readers must always fill, and the slowest single read is judged against a per-page
 * target. The per-page times give medians and ms-per-MB rates for the 1 MB and 100 KB pages, and
 * the exit code is 2 for a wrong command line, 1 when any record was malformed, else 0.
 */
#include "pagefuzzbenchmark.h"

#include "benchoptions.h"
#include "benchsupport.h"
#include "config/appsettings.h"
#include "taobao/detailpageparser.h"
#include "taobao/listpagereader.h"
#include "text/texthelpers.h"

#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// DefaultPages applies when --pages is absent; TargetMsPerPage is the limit for the slowest single
// read, not for a page's four reads together.
constexpr int DefaultPages = 2000;
constexpr double TargetMsPerPage = 50.0;
// Also the divisor that turns characters into MB in msPerMB and in the report, so one MB here is
// 2^20 characters, 1,048,576.
constexpr qsizetype LargePage = 1024 * 1024; // characters
constexpr qsizetype MiddlePage = 100 * 1024;

// Sample pages: an order detail page of each layout, list pages of both
// sides, the login form and the browser's error page.
const QString SamplePages[] = {
    QStringLiteral(
        R"(<html><head><title>已买到的宝贝</title></head><body>
<div class="site-nav"><a class="user-nick" href="//i.taobao.com/my_taobao.htm">buyer_tom</a></div>
<ol class="steps"><li class="first">拍下商品</li><li class=" current "><span class="state">卖家已发货</span></li>
<li><span class="state">卖家发货</span><span class="datetime"> 2024-05-02 10:00:00 </span></li>
<li class="last">确认收货</li></ol>
<div class="logistics-list"><dl><dt>发货方式：</dt><dd> 快递 </dd></dl>
<DL><DT>物流公司：</DT><DD class=company> 圆通速递 </DD></DL>
<dl><dt>运单号码：</dt><dd><span class="log-id"> YT123 </span></dd></dl>
<p class="post-type">(快递)</p>
<div class="contact-info"><dl><dt>昵称:</dt><dd><span class="nick">shop_ann<a class="ww" href="#">旺旺</a></span></dd></dl></div>
<div class="tabs-panels"><dl><dt>收货地址:</dt>
<dd>张三，13800000000，0571-88888888，浙江省 杭州市 西湖区 西湖路1号，310000</dd></dl>
<div class="misc-info"><dl><dt>订单编号:</dt><dd> 1001 </dd></dl>
<dl><dt>付款时间:</dt><dd>2024-05-01 09:00:00<span>(已付款)</span></dd></dl>
<dl><dt>成交时间:</dt><dd>2024-05-01 08:59:00</dd></dl></div>
订单总金额：<strong>12.50</strong>
<!-- end order-info -->
<table><tbody class="order"><tr><td><a href="//item.taobao.com/item.htm?id=1">宝贝 &amp; 配件</a>
<br>实付款:<strong>12.50</strong><ul><li>(快递 : 5.00)</li></ul></td></tr></tbody></table>
<span class="label">订单编号:</span> <span class="order-num">1001</span>
<SPAN class=label>成交时间：</SPAN> <SPAN class=trade-time>2024-05-01 08:59:00</SPAN>
<td class="label">运送方式：</td><td>快递</td><td class="post-fee"><span>5.00</span></td>
<div data-nick="shop_ann"></div></body></html>)"),
    QStringLiteral(
        R"(<html><body><span class="nickname">buyer_tom</span>
<strong>当前订单状态:<span class="wait"> 买家已付款，等待卖家发货 </span></strong>
<ol><li><span class="state">卖家发货</span><span class="datetime">2024-05-02 10:00:00</span></li></ol>
<a class="user-nick" href="#">shop_ann</a>
<table class="simple-list logistics-info"><tr><th>运送方式:</th><td> 快递 </td></tr>
<tr><th>物流公司名称:</th><td>中通快递</td></tr>
<tr><th>运单号:</th><td>ZT456 <a href="#">查看</a></td></tr>
<tr><th>收货地址:</th><td><span class="addr">张三，13800000000，0571-8888，西湖路1号，310000</span></td></tr>
<tr><td><div class="misc-info"><dl><dt>订单编号:</dt><DD>2002</dd></dl>
<dl><dt>成交时间:</dt><dd>2024-05-01 08:00:00<span>(超时)</span></dd></dl></div></td></tr></table>
<tbody class="order"><tr><td><br>实收款:<strong>30.00</strong><li>(快递 : 10.00 ) </li></td></tr></tbody>
<p class="post-type">(虚拟物品)</p></body></html>)"),
    QStringLiteral(
        R"(<HTML><HEAD><TITLE>天猫</TITLE></HEAD><BODY><A title=天猫tmall.com href="//www.tmall.com">天猫</A>
<A class="j_UserNick sn-user-nick" title=buyer_tom href="#">buyer_tom</A>
<DD class=short-dd-nick title=旗舰店A>旗舰店A</DD>
<dd class="imfor-title"><h3>订单状态: 卖家已发货 </h3></dd>
<table><tr><td class="trade-dropdown-title">发货时间:</td><td class="trade-dropdown-data"> 2024-05-03 11:00:00 </td></tr></table>
<div><span>物流:</span><a data-company-name="韵达快递" data-mail-no="YD789">韵达快递</a></div>
<DIV class=address-detail data-show-address="false"><span class=a>李四，0571-88888888，浙江省，13900000000，0571-1234567，杭州市，西湖区，文三路1号，310000，中国</span></DIV>
<ul><li class="table-list separate-top"><div class="trade-imfor-dd imfor-short-dd">3003</div>
<TABLE><TBODY><TR><TD class=trade-dropdown-title>成交时间：</TD><TD class=trade-dropdown-data>2024-05-01 07:00:00</TD></TR></tbody></TABLE></li></ul>
<TABLE><TR><TD class=header-content-logistics><DIV class=font-high-light>6.00</DIV><EM>88.00</EM></TD></TR></TABLE></BODY></HTML>)"),
    QStringLiteral(
        R"(<html><body><table>
<tr><td><a href="//trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=1001">卖家已发货</a>
<a href="//trade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=1001">订单详情</a></td></tr>
<tr><td><a class=status href='https://buyertrade.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=1002&amp;x=1'> <span>买家已付款</span> </a></td></tr>
<tr><td><a href="http://trade.tmall.com/detail/orderdetail.htm?bizOrderId=1003">交易成功</a></td></tr>
<tr><td><A HREF=http://tradearchive.taobao.com/trade/detail/trade_item_detail.htm?bizOrderId=1004>卖家已发货</A></td></tr>
</table><ul class="pagination"><li class="item">1</li><li class="item active"> 2 </li><li class="item">3</li>
<li class="next-page"><a href="#">下一页</a></li></ul>
显示更多页码</body></html>)"),
    QStringLiteral(
        R"(<html><body><div class="trade-list">
<a href="/trade/detail/trade_item_detail.htm?bizOrderId=2001" target=_blank>买家已付款</a>
<a href="/trade/detail/trade_item_detail.htm?bizOrderId=2002">卖家已发货</a>
<a href="/trade/detail/trade_item_detail.htm?bizOrderId=2002">订单详情</a>
</div><div class="pager"><span class="paging-arrow paging-arrow-right-grey"></span>
<li class="next-page disabled"><a>下一页</a></li></div>没有符合条件的宝贝</body></html>)"),
    QStringLiteral(
        R"(<html><body><form id="J_Form" action="/member/login.jhtml" method="post">
<div style="display: none" id=j_message class="login-msg msg"><p class="error"></p></div>
<input name="TPL_username" type="text"><input name="TPL_password" type="password">
</form></body></html>)"),
    QStringLiteral("<html><body><h1>此程序无法显示网页</h1><p>您可以尝试以下操作:</p>"
                   "<ul><li>检查网络连接</li></ul></body></html>"),
};

// Characters that random text and flips are drawn from: the markers'
// punctuation, blanks and line breaks, letters, digits and Chinese.
const QString Alphabet =
    QStringLiteral("<<<>>>\"\"'=/   \r\n\t&;:：，,()（）abcdefABCDEF0123456789.-"
                   "订单号卖家已发货买家付款交易关闭成功天猫物流地址收货人");

// Every tag of the sample pages, plus the plain-text markers the readers
// look for: the pieces that are repeated and removed.
QStringList markersOf(const QStringList &pages)
{
    // Plain-text markers first, then the tags found below; "<" is already here, so random text can
    // draw a bare opening bracket as well as whole tags.
    QStringList markers = {QStringLiteral("，"),
                           QStringLiteral("title=天猫tmall.com"),
                           QStringLiteral("<!-- end order-info -->"),
                           QStringLiteral("订单总金额：<strong>"),
                           QStringLiteral("实付款:<strong>"),
                           QStringLiteral("<li>(快递 : "),
                           QStringLiteral(")</li>"),
                           QStringLiteral("data-nick=\""),
                           QStringLiteral("此程序无法显示网页"),
                           QStringLiteral("显示更多页码"),
                           QStringLiteral("没有符合条件的宝贝"),
                           QStringLiteral("&amp;"),
                           QStringLiteral("&"),
                           QStringLiteral("\""),
                           QStringLiteral("'"),
                           QStringLiteral("<a "),
                           QStringLiteral("<")};
    // Each tag runs from a '<' to the first '>' after it, attributes included, so <li
    // class="first"> is one marker. A tag seen in several pages is stored once, and a '<' with no
    // '>' after it ends the scan of that page.
    for (const QString &page : pages) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype open = page.indexOf(QLatin1Char('<'), from);
            if (open < 0)
                break;
            const qsizetype close = page.indexOf(QLatin1Char('>'), open);
            if (close < 0)
                break;
            const QString tag = page.mid(open, close - open + 1);
            if (!markers.contains(tag))
                markers.append(tag);
            from = close + 1;
        }
    }
    return markers;
}

// Every choice comes from one seeded mt19937_64 through below(), so the same seed and the same
// sequence of make calls give the same pages. m_samples must stay declared before m_markers,
// because the constructor builds the markers from it and members are initialised in declaration
// order.
class PageMaker
{
public:
    explicit PageMaker(quint64 seed)
        : m_random(seed), m_samples(std::begin(SamplePages), std::end(SamplePages)),
          m_markers(markersOf(m_samples))
    {}

    // A page of about `size` characters (0: whatever size the mutations
    // leave, a few KB).
    QString make(qsizetype size)
    {
        // One page in five starts as random text of 1 to 20000 characters, the rest as a copy of a
        // sample; one in three then gets a whole sample inserted anywhere, the end included.
        QString page = below(5) == 0 ? randomText(1 + below(20000)) : pick(m_samples);
        if (below(3) == 0) // a second page spliced in
            page.insert(below(page.size() + 1), pick(m_samples));
        // A size of 0 skips growing. Growing overshoots and the truncate brings the page to
        // exactly size, but the mutations after it can still add or cut, so the final size only
        // lies near the target.
        if (size > 0) {
            grow(page, size);
            page.truncate(size);
        }
        // From 0 to 11 mutations.
        const int mutations = int(below(12));
        for (int i = 0; i < mutations; ++i)
            mutate(page);
        return page;
    }

private:
    // Gives 0..limit-1 by remainder; a limit of 0 or 1 returns 0 without drawing, so such calls do
    // not advance the generator.
    qsizetype below(qsizetype limit)
    {
        return limit <= 1 ? 0 : qsizetype(m_random() % quint64(limit));
    }

    // The list must not be empty; both lists used here never are, since the samples and the fixed
    // markers are constant.
    const QString &pick(const QStringList &list) { return list.at(below(list.size())); }

    QString randomText(qsizetype length)
    {
        QString text;
        text.reserve(length);
        while (text.size() < length) {
            // One draw in 40 appends a whole marker, so the text can come out longer than length
            // by up to a marker's size less one.
            if (below(40) == 0)
                text += pick(m_markers);
            else
                text += Alphabet.at(below(Alphabet.size()));
        }
        return text;
    }

    // Repeats blocks of the page (a few characters up to several KB, some of
    // them many times over) until it reaches `size`.
    void grow(QString &page, qsizetype size)
    {
        // The page must be non-empty on entry, which make ensures, so each pass inserts at least
        // one character and the loop ends.
        while (page.size() < size) {
            // A block of 16 to 8207 characters, at most the whole page, copied from a random
            // start.
            const qsizetype length = std::min<qsizetype>(page.size(), 16 + below(8192));
            const qsizetype start = below(page.size() - length + 1);
            const QString block = page.mid(start, length);
            // Copies are capped so one pass adds little more than a quarter of the remaining gap:
            // with 3000 characters towards 1,048,576 and a 1000-character block, below(1,045,576 /
            // 4000 = 261) gives 1 to 261 copies, at most 261,000 characters.
            const qsizetype copies =
                1 + below(std::max<qsizetype>(1, (size - page.size()) /
                                                     std::max<qsizetype>(1, length * 4)));
            page.insert(below(page.size() + 1), block.repeated(copies));
        }
    }

    void mutate(QString &page)
    {
        // Eight cases, each drawn one time in eight; default covers case 7.
        switch (below(8)) {
        case 0: // flip characters
            for (qsizetype n = 1 + below(20); n > 0 && !page.isEmpty(); --n)
                page[below(page.size())] = Alphabet.at(below(Alphabet.size()));
            break;
        case 1: // insert random characters
            page.insert(below(page.size() + 1), randomText(1 + below(40)));
            break;
        case 2: // delete a stretch
            if (!page.isEmpty()) {
                const qsizetype at = below(page.size());
                // QString::remove cuts to the end when the stretch runs past it, so a stretch near
                // the end is shortened, not refused.
                page.remove(at, 1 + below(200));
            }
            break;
        case 3: // cut short
            // Cuts in only one case in three, to any length from 0 to the full size.
            if (below(3) == 0)
                page.truncate(below(page.size() + 1));
            break;
        case 4: // repeat a marker, next to itself or at random places
        {
            const QString &marker = pick(m_markers);
            // Half the time 1 to 5 copies, half the time 1 to 400; then either one run of copies
            // side by side or each copy at its own random place.
            const qsizetype copies = 1 + below(below(2) == 0 ? 5 : 400);
            if (below(2) == 0) {
                page.insert(below(page.size() + 1), marker.repeated(copies));
            } else {
                for (qsizetype n = 0; n < copies; ++n)
                    page.insert(below(page.size() + 1), marker);
            }
            break;
        }
        case 5: // remove a marker wherever it occurs
        {
            const QString &marker = pick(m_markers);
            // One time in three every occurrence goes; otherwise only the first one at or after a
            // random start, and nothing when none follows it.
            if (below(3) == 0) {
                page.remove(marker);
            } else {
                const qsizetype at = page.indexOf(marker, below(page.size() + 1));
                if (at >= 0)
                    page.remove(at, marker.size());
            }
            break;
        }
        case 6: // swap the letter case of a stretch
        {
            // A start equal to the size gives a length of 0 and leaves the page as it was;
            // otherwise up to 299 characters are upper- or lower-cased.
            const qsizetype at = below(page.size() + 1);
            const qsizetype length = std::min<qsizetype>(page.size() - at, below(300));
            const QString stretch = page.mid(at, length);
            page.replace(at, length, below(2) == 0 ? stretch.toUpper() : stretch.toLower());
            break;
        }
        default: // a block of another sample page
        {
            const QString &other = pick(m_samples);
            // A slice of another sample from a random start, from 0 characters up to the rest of
            // that sample.
            const qsizetype at = below(other.size());
            page.insert(below(page.size() + 1), other.mid(at, below(other.size() - at + 1)));
            break;
        }
        }
    }

    std::mt19937_64 m_random;
    QStringList m_samples;
    QStringList m_markers;
};

// What the readers must give whatever the page: a layout, a status, an
// amount, a freight that is a number, and the order line on Taobao
// bought-order pages only.
bool wellFormed(const DetailParse &parse, int side)
{
    // doctype "0" is taken as Taobao and "1" as the other layout; any other value fails. The !=
    // requires the order line to be non-empty exactly on Taobao pages read for side 0 and empty on
    // every other page, and the summary line must end with '|'.
    const DetailRecord &r = parse.record;
    const bool taobao = r.doctype == QLatin1String("0");
    return (taobao || r.doctype == QLatin1String("1")) && !r.status.isEmpty() &&
           !r.real_price.isEmpty() && IsDecimalText(r.post_fee) &&
           parse.orderLine.isEmpty() != (taobao && side == 0) &&
           parse.summaryLine.endsWith(QLatin1Char('|'));
}

// One row per page: the two parser reads and the two list reads summed separately, and the slowest
// of the four on its own.
struct PageTime
{
    qsizetype size;
    double parserMs;  // both sides
    double readerMs;  // both sides
    double oneReadMs; // the slowest single read: one reader, one side, as the program reads
    double totalMs() const { return parserMs + readerMs; }
};

// Takes a copy because nth_element reorders it. With an even count it returns the upper middle:
// for 4 values, the third smallest. Empty gives 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Milliseconds per MB (2^20 characters) over the pages of one size.
double msPerMB(const std::vector<PageTime> &times, qsizetype size, int *count)
{
    // Only pages within 10 percent of size count, so the windows 943,718..1,153,433 and
    // 92,160..112,640 characters do not overlap. Two 1,048,576-character pages taking 30 and 50 ms
    // give 80 ms over 2 MB, so 40 ms per MB.
    double ms = 0;
    double characters = 0;
    *count = 0;
    for (const PageTime &t : times) {
        if (t.size < size * 9 / 10 || t.size > size * 11 / 10)
            continue;
        ms += t.totalMs();
        characters += double(t.size);
        ++*count;
    }
    // 0 when no page fell in the window.
    return characters > 0 ? ms / (characters / double(LargePage)) : 0;
}

} // namespace

// The parses are chained: each runs only when the one before succeeded, so error holds the first
// failure. The seed is parsed as an int in 0..2147483647 and widened to quint64 for the page
// maker. Usage is printed here and 2 returned, the same code main uses for a wrong command line.
int PageFuzzBenchmark::run(const QStringList &arguments)
{
    QString error;
    const std::optional<BenchOptions> options = BenchOptions::parse(
        arguments, {QStringLiteral("--pages"), QStringLiteral("--seed")}, &error);
    const std::optional<int> pages =
        options ? options->integer(QStringLiteral("--pages"), DefaultPages, 1, 1000000, &error)
                : std::nullopt;
    const std::optional<int> seed =
        pages ? options->integer(QStringLiteral("--seed"), 1, 0, 2147483647, &error) : std::nullopt;
    if (!seed) {
        BenchSupport::printError(error);
        std::fprintf(stderr, "usage: parcelon-bench pagefuzz [--pages N] [--seed S]\n");
        return 2;
    }

    // The readers get the defaults' Tmall title marker and detail-page link forms, not any saved
    // settings.
    const AppSettings settings = AppSettings::defaults();
    const QString tmallMarker = settings.web.tmallTitleMarker();
    const QStringList detailForms = detailPageForms(settings.web);
    const QStringList statusTexts = {QStringLiteral("卖家已发货"), QStringLiteral("买家已付款")};
    const QUrl baseUrl(
        QStringLiteral("http://trade.taobao.com/trade/itemlist/listBoughtItems.htm"));
    // A fixed account name passed to the detail parser for every page.
    const QString account = QStringLiteral("picker_name");

    PageMaker maker{quint64(*seed)};
    std::vector<PageTime> times;
    times.reserve(size_t(*pages));
    int malformed = 0;
    qint64 linksFound = 0;
    double characters = 0;
    QElapsedTimer timer;
    for (int i = 0; i < *pages; ++i) {
        // One page in twenty is 1 MB, one in twenty 100 KB, the rest as made.
        const int kind = i % 20;
        // With the default 2000 pages this makes 100 pages of 1 MB and 100 of 100 KB.
        const QString page = maker.make(kind == 0 ? LargePage : kind == 1 ? MiddlePage : 0);
        characters += double(page.size());

        // The program reads a page once, by one reader for one side; each
        // read is timed on its own.
        qint64 oneReadNs = 0;
        // Reuses one timer for every read; returns the nanoseconds of this read and keeps the
        // page's largest in oneReadNs, which starts at 0 for each page.
        const auto timed = [&](auto &&read) {
            timer.start();
            read();
            const qint64 ns = timer.nsecsElapsed();
            oneReadNs = std::max(oneReadNs, ns);
            return ns;
        };
        // Both sides parse the same page; their records are kept for the check below.
        DetailParse bought, sold;
        const qint64 parsedNs =
            timed([&] { bought = parseDetailPage(page, 0, account, tmallMarker); }) +
            timed([&] { sold = parseDetailPage(page, 1, account, tmallMarker); });
        qint64 readNs = 0;
        for (int side = 0; side < 2; ++side) {
            // A fresh paging object for each side; linksFound sums the detail links found on both
            // sides of every page.
            ListPaging paging;
            readNs +=
                timed([&] { readListPage(page, baseUrl, side, statusTexts, detailForms, paging); });
            linksFound += paging.detailLinks.size();
        }

        // A page counts once however many of its two records fail.
        if (!wellFormed(bought, 0) || !wellFormed(sold, 1))
            ++malformed;
        // Nanoseconds become milliseconds by dividing by 1e6.
        times.push_back(
            {page.size(), double(parsedNs) / 1e6, double(readNs) / 1e6, double(oneReadNs) / 1e6});
    }

    // Chosen by the slowest single read, not by the page total; times is never empty since --pages
    // is at least 1, so slowest can be dereferenced.
    const auto slowest =
        std::max_element(times.begin(), times.end(), [](const PageTime &a, const PageTime &b) {
            return a.oneReadMs < b.oneReadMs;
        });
    std::vector<double> totals, parserTimes, readerTimes;
    for (const PageTime &t : times) {
        totals.push_back(t.totalMs());
        parserTimes.push_back(t.parserMs);
        readerTimes.push_back(t.readerMs);
    }
    int largeCount = 0, middleCount = 0;
    const double largeRate = msPerMB(times, LargePage, &largeCount);
    const double middleRate = msPerMB(times, MiddlePage, &middleCount);

    std::printf("pagefuzz: %d pages (seed %d), %.1f MB in all; each page read by the detail "
                "parser (both sides) and the list reader (both sides); sizes in characters\n",
                *pages, *seed, characters / double(LargePage));
    std::printf("slowest read:   %.2f ms (one reader, one side; a page of %lld characters, "
                "all four reads %.2f ms: parser %.2f ms, list reader %.2f ms)\n",
                slowest->oneReadMs, static_cast<long long>(slowest->size), slowest->totalMs(),
                slowest->parserMs, slowest->readerMs);
    std::printf("median:         %.3f ms a page (parser %.3f ms, list reader %.3f ms)\n",
                median(totals), median(parserTimes), median(readerTimes));
    std::printf("1 MB pages:     %.2f ms per MB (%d pages)\n", largeRate, largeCount);
    std::printf("100 KB pages:   %.2f ms per MB (%d pages)\n", middleRate, middleCount);
    // The ratio of the two per-MB rates is printed only when the 100 KB rate is not 0, so it never
    // divides by 0.
    if (middleRate > 0)
        std::printf("ratio:          %.2f (1.0 when the time grows in proportion to the page)\n",
                    largeRate / middleRate);
    std::printf("links taken:    %lld\n", static_cast<long long>(linksFound));
    // The verdict compares the slowest single read of any page with TargetMsPerPage.
    std::printf("target: under %.0f ms a page: %s\n", TargetMsPerPage,
                qPrintable(BenchSupport::verdict(slowest->oneReadMs < TargetMsPerPage)));
    std::printf("records well formed: %s (%d pages not)\n",
                qPrintable(BenchSupport::verdict(malformed == 0)), malformed);
    // Printed unconditionally: reaching this line means no read crashed the run.
    std::printf("no crash: ok\n");
    // A missed time is a figure to report; a malformed record is a fault.
    return malformed == 0 ? 0 : 1;
}
