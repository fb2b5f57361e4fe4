#pragma once

#include "config/appsettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// Reading Taobao's order list pages: the links to the order detail pages of
// the orders whose status was asked for, and whether another page follows.
// Pure functions over the page text (the document as the server sent it), so
// a page saved to a file reads the same as the page live.

// One <a> link of a page: its address resolved against the page's address,
// and its text without tags, entities decoded, blanks trimmed.
struct PageLink
{
    QString address;
    QString text;
};

// The links of `page` in document order. `baseUrl` is the page's address.
QList<PageLink> pageLinks(const QString &page, const QUrl &baseUrl);

// The ten address forms of an order detail page (http and https of the trade,
// Tmall trade, trade archive and two buyer trade hosts, each with its path
// and "?"); a link is an order's when its address contains one, letter case
// ignored.
QStringList detailPageForms(const WebHosts &hosts);

// The paging state of one download.
struct ListPaging
{
    int pageIndex = 0;       // ListPageIndex: the page to request next, 0 the first
    bool lastPage = false;   // ListLastPage
    QStringList detailLinks; // DetailLinks: no two equal, letter case ignored
};

// What one list page said.
struct ListPageReading
{
    enum class Verdict {
        Read,           // links taken, paging decided
        BrowserError,   // the browser's error page: the paging ends
        SessionTimeout, // Taobao's login form instead of the list: the paging ends
    };
    Verdict verdict = Verdict::Read;
    // The trimmed text of every order link examined (not "订单详情"), in
    // order: the debug log gets them whether it is shown or not.
    QStringList examinedTexts;
    // The sold list's next-page item ("*NextPage:" in the debug log).
    QString nextPageItem;
};

// GetList_BizOrderId for one page of `side` (0 bought, 1 sold): adds the
// detail links of the orders whose link text is one of `statusTexts` (letter
// case ignored) to `paging`, then decides from the page's pager whether
// another page follows.
ListPageReading readListPage(const QString &page, const QUrl &baseUrl, int side,
                             const QStringList &statusTexts, const QStringList &detailForms,
                             ListPaging &paging);
