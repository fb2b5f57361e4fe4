#include "listpagereader.h"

#include "text/texthelpers.h"

#include <QSet>

namespace {

const QString DetailText = QStringLiteral("订单详情");
const QString BrowserErrorMarker = QStringLiteral("此程序无法显示网页");
const QString LoginFormMarker =
    QStringLiteral("<div style=\"display: none\" id=j_message class=\"login-msg msg\">");

bool isSpace(QChar c)
{
    return c.isSpace() || c == QChar(0xA0);
}

// The link's text as a browser shows it: tags left out, entities decoded,
// runs of blanks as one space, trimmed.
QString linkText(QStringView inner)
{
    QString text;
    text.reserve(inner.size());
    bool inTag = false;
    for (const QChar c : inner) {
        if (inTag) {
            if (c == QLatin1Char('>'))
                inTag = false;
            continue;
        }
        if (c == QLatin1Char('<')) {
            inTag = true;
            continue;
        }
        text.append(c);
    }
    text = DecodeEntities(text);
    QString collapsed;
    collapsed.reserve(text.size());
    bool blank = false;
    for (const QChar c : std::as_const(text)) {
        if (isSpace(c)) {
            blank = true;
            continue;
        }
        if (blank && !collapsed.isEmpty())
            collapsed.append(QLatin1Char(' '));
        blank = false;
        collapsed.append(c);
    }
    return collapsed;
}

// The end of the tag that starts at `from` (the index of its ">"), quotes
// respected; -1 when the page ends first.
qsizetype tagEnd(const QString &page, qsizetype from)
{
    QChar quote;
    for (qsizetype i = from; i < page.size(); ++i) {
        const QChar c = page.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i;
        }
    }
    return -1;
}

// The value of the href attribute in the text of one start tag.
QString hrefOf(QStringView tag)
{
    qsizetype i = 0;
    while (i < tag.size()) {
        // Each round reads one attribute: name, then "=" and its value.
        while (i < tag.size() && (isSpace(tag.at(i)) || tag.at(i) == QLatin1Char('/')))
            ++i;
        const qsizetype nameStart = i;
        while (i < tag.size() && !isSpace(tag.at(i)) && tag.at(i) != QLatin1Char('=') &&
               tag.at(i) != QLatin1Char('/'))
            ++i;
        const QStringView name = tag.mid(nameStart, i - nameStart);
        while (i < tag.size() && isSpace(tag.at(i)))
            ++i;
        if (i >= tag.size() || tag.at(i) != QLatin1Char('=')) {
            if (i == nameStart)
                ++i;
            continue;
        }
        ++i;
        while (i < tag.size() && isSpace(tag.at(i)))
            ++i;
        QStringView value;
        if (i < tag.size() && (tag.at(i) == QLatin1Char('"') || tag.at(i) == QLatin1Char('\''))) {
            const QChar quote = tag.at(i);
            const qsizetype close = tag.indexOf(quote, i + 1);
            const qsizetype end = close < 0 ? tag.size() : close;
            value = tag.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const qsizetype valueStart = i;
            while (i < tag.size() && !isSpace(tag.at(i)))
                ++i;
            value = tag.mid(valueStart, i - valueStart);
        }
        if (name.compare(u"href", Qt::CaseInsensitive) == 0)
            return DecodeEntities(value.toString().trimmed());
    }
    return QString();
}

bool containsAnyForm(const QString &address, const QStringList &forms)
{
    for (const QString &form : forms) {
        if (address.contains(form, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QList<PageLink> pageLinks(const QString &page, const QUrl &baseUrl)
{
    QList<PageLink> links;
    qsizetype from = 0;
    // Where the next "</a" is, looked up again only once the reading has
    // passed it: a page that has lost its closing tags is still read in one
    // pass, not once a link.
    qsizetype nextClose = -2;
    for (;;) {
        const qsizetype open = page.indexOf(QLatin1String("<a"), from, Qt::CaseInsensitive);
        if (open < 0 || open + 2 >= page.size())
            break;
        const QChar after = page.at(open + 2);
        if (!isSpace(after) && after != QLatin1Char('>')) {
            from = open + 2; // <abbr>, <area> …
            continue;
        }
        const qsizetype end = tagEnd(page, open + 2);
        if (end < 0)
            break;
        // The text runs to "</a>", or to the next link when the page forgot it.
        if (nextClose != -1 && nextClose < end + 1)
            nextClose = page.indexOf(QLatin1String("</a"), end + 1, Qt::CaseInsensitive);
        qsizetype close = nextClose;
        const qsizetype nextOpen = page.indexOf(QLatin1String("<a "), end + 1, Qt::CaseInsensitive);
        if (close < 0 || (nextOpen >= 0 && nextOpen < close))
            close = nextOpen < 0 ? page.size() : nextOpen;
        const QString href = hrefOf(QStringView(page).mid(open + 2, end - open - 2));
        if (!href.isEmpty()) {
            const QUrl address = baseUrl.resolved(QUrl(href));
            links.append(
                {address.toString(), linkText(QStringView(page).mid(end + 1, close - end - 1))});
        }
        from = close;
    }
    return links;
}

QStringList detailPageForms(const WebHosts &hosts)
{
    const struct
    {
        const QString *host;
        const char *path;
    } rows[] = {
        {&hosts.tradeHost, "/trade/detail/trade_item_detail.htm?"},
        {&hosts.tmallTradeHost, "/detail/orderdetail.htm?"},
        {&hosts.tradeArchiveHost, "/trade/detail/trade_item_detail.htm?"},
        {&hosts.buyerTradeHost1, "/trade/detail/trade_item_detail.htm?"},
        {&hosts.buyerTradeHost2, "/trade/detail/trade_item_detail.htm?"},
    };
    QStringList forms;
    for (const auto &row : rows) {
        // The setting is a whole origin; the page may link either scheme.
        QString hostAndPort = row.host->trimmed();
        const qsizetype schemeEnd = hostAndPort.indexOf(QLatin1String("://"));
        if (schemeEnd >= 0)
            hostAndPort = hostAndPort.mid(schemeEnd + 3);
        while (hostAndPort.endsWith(QLatin1Char('/')))
            hostAndPort.chop(1);
        for (const char *scheme : {"http://", "https://"})
            forms.append(QLatin1String(scheme) + hostAndPort + QLatin1String(row.path));
    }
    return forms;
}

ListPageReading readListPage(const QString &page, const QUrl &baseUrl, int side,
                             const QStringList &statusTexts, const QStringList &detailForms,
                             ListPaging &paging)
{
    ListPageReading reading;
    QSet<QString> known;
    for (const QString &link : std::as_const(paging.detailLinks))
        known.insert(link.toLower());
    for (const PageLink &link : pageLinks(page, baseUrl)) {
        if (!containsAnyForm(link.address, detailForms) || link.text == DetailText)
            continue;
        reading.examinedTexts.append(link.text);
        if (!statusTexts.contains(link.text, Qt::CaseInsensitive))
            continue;
        const QString key = link.address.toLower();
        if (!known.contains(key)) {
            known.insert(key);
            paging.detailLinks.append(link.address);
        }
    }

    if (page.contains(BrowserErrorMarker)) {
        reading.verdict = ListPageReading::Verdict::BrowserError;
        return reading;
    }
    if (page.contains(LoginFormMarker)) {
        reading.verdict = ListPageReading::Verdict::SessionTimeout;
        return reading;
    }

    if (side == 0) {
        const QString activeMarker = QStringLiteral("<li class=\"item active\">");
        if (page.contains(QLatin1String("paging-arrow paging-arrow-right-grey"))) {
            paging.lastPage = true;
        } else if (page.contains(activeMarker)) {
            const QString active =
                TextBetween(page, activeMarker, QStringLiteral("</li>")).trimmed();
            // The pager wrapped round to page 1: every page has been read.
            if (IsDecimalText(active) && active.toDouble() == 1 && paging.pageIndex > 1)
                paging.lastPage = true;
            if (!paging.lastPage)
                ++paging.pageIndex;
        } else {
            paging.lastPage = true;
        }
        return reading;
    }

    const QString nextMarker = QStringLiteral("<li class=\"next-page\">");
    reading.nextPageItem = TextBetween(page, nextMarker, QStringLiteral("</li>"));
    // A page without the next-page item has no pager to follow: it is the
    // last (else the same page would be asked for again and again).
    if (!page.contains(nextMarker)) {
        paging.lastPage = true;
    } else if (!reading.nextPageItem.contains(QLatin1String("disabled")) ||
               page.contains(QStringLiteral("显示更多页码"))) {
        if (page.contains(QStringLiteral("没有符合条件的宝贝"))) {
            paging.lastPage = true;
        } else {
            paging.lastPage = false;
            ++paging.pageIndex;
        }
    } else {
        paging.lastPage = true;
    }
    return reading;
}
