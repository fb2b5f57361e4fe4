#pragma once

#include "weborders.h"

#include <QByteArray>
#include <QString>

// Taobao's order list pages and order detail pages as the stand-in serves
// them, in GBK. The program cuts values out of these pages between fixed
// markers (some tags in upper case, some attribute values without quotes),
// so every marker below is written byte for byte the way the program looks
// for it, and changing one breaks the program's reading. `origin` is the web
// origin ("http://127.0.0.1:PORT"): every Taobao and Tmall host is that one.
namespace OrderPages {

// "已买到的宝贝", page `page.page` of `page.pageCount`. The pager's next
// arrow is greyed on the last page, unless `wrapPager`: then the arrow never
// greys and only the wrap round to page 1 tells that the list has ended.
QByteArray boughtList(const QString &member, const ListPage &page, const QString &origin,
                      bool wrapPager);

// "已卖出的宝贝": the next-page item is disabled on the last page and on a page
// without orders ("没有符合条件的宝贝"); `morePages` adds the "显示更多页码" link.
QByteArray soldList(const QString &member, const ListPage &page, const QString &origin,
                    bool morePages);

// The detail page of one order in its layout. `addressLoading`: the address
// reads "正在加载中", as when the page's script has not filled it in yet.
QByteArray detail(const WebOrder &order, const QString &origin, bool addressLoading);

// The answer for an order the member may not see, or that does not exist.
QByteArray notFound(const QString &bizOrderId);

} // namespace OrderPages
