/*
 * Turns the text of one order detail page into a DetailRecord plus two lines for the log.
 * parseDetailPage picks the parser: a page that contains the Tmall title marker goes to
 * parseTmall, and any other page goes to the Taobao bought parser on side 0 or the sold parser
 * otherwise. The parsers fill fields with cut, after and before, and firstOf supplies the
 * fallbacks. setReceiver derives the receiver from addr once addr is set. Afterwards an empty
 * price becomes "0" and every labelled field is joined into the summary line.
 */
#include "detailpageparser.h"

#include "text/texthelpers.h"
#include "text/tradestatus.h"

#include <QStringList>

// Every value is cut out of the page text between fixed markers; nothing is
// parsed as HTML. The markers are written as Taobao's and Tmall's pages were
// sent, some with upper-case tags or unquoted attribute values, and are
// matched byte for byte. Most fields can be found in several ways, tried in
// a fixed order; a later way runs only while the field is still empty. Each
// way is a handful of plain substring searches, so a page costs time in
// proportion to its size.

namespace {

// The text between the first `start` and the next `end` after it (empty
// markers: the beginning or the end of the text).
QString cut(const QString &text, const QString &start, const QString &end)
{
    return TextBetween(text, start, end);
}

// Everything after the first `start`.
QString after(const QString &text, const QString &start)
{
    return TextBetween(text, start, QString());
}

// Everything before the first `end`.
QString before(const QString &text, const QString &end)
{
    return TextBetween(text, QString(), end);
}

// The text without leading and trailing characters of code 32 or below:
// blanks, line breaks and control characters, unlike QString::trimmed(),
// which removes Unicode white space (the ideographic space among it) and
// leaves control characters.
QString trim(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Example: for "\t ab \r\n", from stops at 2 and to at 4, giving "ab". An all-blank text ends
    // with from equal to to and yields an empty string.
    while (from < to && text.at(from).unicode() <= 32)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 32)
        --to;
    // When there is nothing to drop, the input itself is returned instead of a new string from
    // mid.
    if (from == 0 && to == text.size())
        return text;
    return text.mid(from, to - from);
}

// Runs the ways of finding a field in order, each only while the field is
// still empty.
template <typename... Tries> void firstOf(QString &field, const Tries &...tries)
{
    ((field.isEmpty() ? void(field = tries()) : void()), ...);
}

// The order block of a bought-order page without its line breaks and its
// double spaces: every CR and every LF goes first, then every pair of
// spaces, pairs taken left to right (three spaces leave one, four none).
QString withoutBreaksAndDoubleSpaces(const QString &text)
{
    QString result;
    // The result is never longer than the input, so one reservation covers it.
    result.reserve(text.size());
    bool pendingSpace = false; // a space whose partner has not been seen yet
    for (const QChar c : text) {
        // Breaks are skipped without resetting pendingSpace, so spaces on both sides of a break
        // pair up. For example, "a \r\n b" becomes "ab".
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        if (c == QLatin1Char(' ')) {
            // pendingSpace flips on each space, so a run of n spaces leaves one space when n is
            // odd and none when n is even. "a   b" gives "a b", and "a    b" gives "ab".
            pendingSpace = !pendingSpace;
            continue;
        }
        if (pendingSpace) {
            result.append(QLatin1Char(' '));
            pendingSpace = false;
        }
        result.append(c);
    }
    // An odd run of spaces at the very end still leaves its single space.
    if (pendingSpace)
        result.append(QLatin1Char(' '));
    return result;
}

// When a value still carries a <span …>…</span>, only the span's text
// counts.
QString spanText(const QString &value)
{
    // Takes the text between the first "<span" and the next "</span>", then what follows the first
    // ">" in it, which drops the span's attributes and any text outside the span. For example,
    // "x<span class=a>Li</span>" gives "Li".
    if (value.contains(QStringLiteral("</span>")) && value.contains(QStringLiteral("<span")))
        return after(cut(value, QStringLiteral("<span"), QStringLiteral("</span>")),
                     QStringLiteral(">"));
    return value;
}

// Anything but a plain decimal amount becomes "0.00".
QString freightOrZero(const QString &fee)
{
    return IsDecimalText(fee) ? fee : QStringLiteral("0.00");
}

// Shipped as virtual goods: a page whose shipping method is still unknown
// and whose post type reads "虚拟物品".
void markVirtualGoods(const QString &page, DetailRecord &r)
{
    const QString virtualGoods = QStringLiteral("虚拟物品");
    // Only an empty logistics_type is filled, so a method the parser found takes precedence. The
    // whole text inside the parentheses must equal the marker.
    if (r.logistics_type.isEmpty() &&
        cut(page, QStringLiteral("<p class=\"post-type\">("), QStringLiteral(")")) == virtualGoods)
        r.logistics_type = virtualGoods;
}

// Receiver, mobile and telephone from the address line. The line is split
// at full-width commas: five pieces or more are name, mobile, telephone,
// street, postcode; four are name, mobile, street, postcode. A line with
// fewer commas is split at blanks and taken when it has exactly three
// words. On a Tmall page a line of nine pieces or more gives the mobile
// from the second piece only when that piece is an 11-digit number, else
// from the fourth, and the telephone from the piece after it.
void setReceiver(DetailRecord &r, bool tmall)
{
    // Each branch below reads only indexes under the piece count it has just tested.
    const QStringList pieces = SplitText(r.addr, QStringLiteral("，"), 9999);
    const auto piece = [&pieces](int index) { return trim(pieces.at(index)); };
    // On a Tmall line of nine or more pieces, when IsDecimalText accepts an 11-character second
    // piece, mobile and telephone come from pieces 1 and 2. Otherwise they come from pieces 3 and
    // 4.
    if (tmall && pieces.size() >= 9) {
        r.receiver_name = piece(0);
        const QString second = piece(1);
        const bool mobileSecond = second.size() == 11 && IsDecimalText(second);
        r.receiver_mobile = piece(mobileSecond ? 1 : 3);
        r.receiver_phone = piece(mobileSecond ? 2 : 4);
    } else if (pieces.size() >= 5) {
        r.receiver_name = piece(0);
        r.receiver_mobile = piece(1);
        r.receiver_phone = piece(2);
    } else if (pieces.size() == 4) {
        // Four pieces set no telephone, and receiver_phone keeps whatever it held.
        r.receiver_name = piece(0);
        r.receiver_mobile = piece(1);
    } else {
        // Lines of fewer than four pieces are split at blanks instead. Any word count other than
        // three leaves all three receiver fields as they were.
        const QStringList words = SplitText(r.addr, QStringLiteral(" "), 9999);
        if (words.size() == 3) {
            r.receiver_name = trim(words.at(0));
            r.receiver_mobile = trim(words.at(1));
            r.receiver_phone = trim(words.at(2));
        }
    }
}

// A Taobao bought-order page. Returns the order block for the debug log.
QString parseTaobaoBought(const QString &page, const QString &accountText, DetailRecord &r)
{
    // The nick is the raw text after the anchor's first ">", up to "</a>", and it is not trimmed.
    // Only when that yields nothing does the account text fill it.
    r.nick = after(cut(page, QStringLiteral("<a class=\"user-nick\""), QStringLiteral("</a>")),
                   QStringLiteral(">"));
    firstOf(r.nick, [&] { return trim(accountText); });

    // The order's progress bar: the current step, or the last one once the
    // order has reached it.
    QString stepBlock =
        cut(page, QStringLiteral("<li class=\" current \">"), QStringLiteral("</li>"));
    // This class has two blanks before "current", and the marker matches them byte for byte.
    firstOf(stepBlock, [&] {
        return cut(page, QStringLiteral("<li class=\"last  current \">"), QStringLiteral("</li>"));
    });
    // The ways are tried until one gives text. The last one always does, so a page with no known
    // status reads as "交易关闭".
    firstOf(
        r.status,
        [&] {
            return trim(cut(stepBlock, QStringLiteral("<span class=\"state\">"),
                            QStringLiteral("</span>")));
        },
        [&] {
            return trim(
                cut(stepBlock, QStringLiteral("<span class=state>"), QStringLiteral("</span>")));
        },
        // Ends at </strong>, so the closing </span> stays in the text; the
        // status code is still found by containment.
        [&] {
            return trim(cut(page, QStringLiteral("<strong>当前订单状态：<span class=\"wait\">"),
                            QStringLiteral("</strong>")));
        },
        [] { return QStringLiteral("交易关闭"); });

    // The first way takes the date of the 卖家发货 step in the progress bar. The second trims before
    // it strips "<dd>", so the text it returns is not trimmed again.
    firstOf(
        r.consign_time,
        [&] {
            return trim(cut(cut(page, QStringLiteral("<span class=\"state\">卖家发货</span>"),
                                QStringLiteral("</li>")),
                            QStringLiteral("<span class=\"datetime\">"),
                            QStringLiteral("</span>")));
        },
        [&] {
            return after(
                trim(cut(page, QStringLiteral("<dt>发货时间:</dt>"), QStringLiteral("</dd>"))),
                QStringLiteral("<dd>"));
        });

    // The logistics panel runs up to the start of the tab panels. The first way for each logistics
    // field searches only inside it, and the later ways search the whole page.
    const QString logistics = cut(page, QStringLiteral("<div class=\"logistics-list\">"),
                                  QStringLiteral("<div class=\"tabs-panels\">"));
    // The ways differ only in markup: a full-width or half-width colon, lower-case or upper-case
    // tags, or a table cell.
    firstOf(
        r.logistics_type,
        [&] {
            return trim(
                cut(cut(logistics, QStringLiteral("<dt>发货方式：</dt>"), QStringLiteral("</dt>")),
                    QStringLiteral("<dd>"), QStringLiteral("</dd>")));
        },
        [&] {
            return trim(after(cut(page, QStringLiteral("<td class=\"label\">运送方式：</td>"),
                                  QStringLiteral("</td>")),
                              QStringLiteral("<td>")));
        },
        [&] {
            return trim(
                after(cut(page, QStringLiteral("<DT>发货方式：</DT>"), QStringLiteral("</DD>")),
                      QStringLiteral(">")));
        },
        [&] {
            return trim(
                after(cut(page, QStringLiteral("<dt>发货方式:</dt>"), QStringLiteral("</dd>")),
                      QStringLiteral("<dd>")));
        });
    firstOf(
        r.logistics_company,
        [&] {
            return trim(after(
                cut(logistics, QStringLiteral("<DT>物流公司：</DT>"), QStringLiteral("</DD>")),
                QStringLiteral(">")));
        },
        [&] {
            // The cell start is matched as upper-case "<TD>", byte for byte, even though the label
            // cell is lower-case.
            return trim(after(cut(page, QStringLiteral("<td class=\"label\">物流公司：</td>"),
                                  QStringLiteral("</td>")),
                              QStringLiteral("<TD>")));
        },
        [&] {
            return trim(
                after(cut(page, QStringLiteral("<dt>物流公司：</dt>"), QStringLiteral("</dd>")),
                      QStringLiteral(">")));
        });
    firstOf(
        r.logistics_id,
        [&] {
            return trim(
                cut(cut(logistics, QStringLiteral("<dt>运单号码：</dt>"), QStringLiteral("</dd>")),
                    QStringLiteral("<span class=\"log-id\">"), QStringLiteral("</span>")));
        },
        [&] {
            return trim(after(cut(page, QStringLiteral("<td class=\"label\">运单号：</td>"),
                                  QStringLiteral("</td>")),
                              QStringLiteral("<td>")));
        });
    // When neither way found a waybill, its heading is searched on the whole page and three span
    // forms are tried inside it. The bare "<span>" comes last as the loosest form.
    if (r.logistics_id.isEmpty()) {
        const QString waybill =
            cut(page, QStringLiteral("<dt>运单号码：</dt>"), QStringLiteral("</dd>"));
        firstOf(
            r.logistics_id,
            [&] {
                return trim(cut(waybill, QStringLiteral("<span class=\"log-id\">"),
                                QStringLiteral("</span>")));
            },
            [&] {
                return trim(cut(waybill, QStringLiteral("<dd class=\"logistics-id\"><span>"),
                                QStringLiteral("</span>")));
            },
            [&] {
                return trim(cut(waybill, QStringLiteral("<span>"), QStringLiteral("</span>")));
            });
    }

    // The seller's contact card, else the first data-nick attribute.
    QString seller =
        cut(cut(page, QStringLiteral("<div class=\"contact-info\">"), QStringLiteral("</div>")),
            QStringLiteral("<dt>昵称:</dt>"), QStringLiteral("</dd>"));
    // Inside the contact card's 昵称 entry, this takes the text from "<dd>" to the first "</span>".
    // The name follows its first ">", and a following "<a class" link is cut off.
    seller = cut(seller, QStringLiteral("<dd>"), QStringLiteral("</span>"));
    seller = trim(after(seller, QStringLiteral(">")));
    if (seller.contains(QStringLiteral("<a class")))
        seller = trim(before(seller, QStringLiteral("<a class")));
    // Without a contact card, the first data-nick attribute anywhere on the page is used.
    firstOf(seller,
            [&] { return trim(cut(page, QStringLiteral("data-nick=\""), QStringLiteral("\""))); });
    // Any tag still left from either way is cut at its first "<".
    if (seller.contains(QLatin1Char('<')))
        seller = trim(before(seller, QStringLiteral("<")));
    r.seller_nick = seller;

    // The order block is normalised once here. Markers searched in order must use single spaces
    // and no breaks, while markers searched in page see the raw text.
    const QString order =
        withoutBreaksAndDoubleSpaces(cut(page, QStringLiteral("<div class=\"tabs-panels\">"),
                                         QStringLiteral("<!-- end order-info -->")));

    QString address = cut(order, QStringLiteral("<dt>收货地址:</dt>"), QStringLiteral("</dd>"));
    firstOf(address, [&] {
        return cut(order, QStringLiteral("<div class=\"addr_and_note\">"), QStringLiteral("</dd>"));
    });
    // Both block ways end at "</dd>" and keep the "<dd>" opening, and after() keeps only what
    // follows it.
    address = trim(after(address, QStringLiteral("<dd>")));
    // If the order block yields nothing, the raw page is searched, first in a table cell and then
    // under the same heading without normalisation.
    firstOf(
        address,
        [&] {
            return trim(after(trim(cut(page, QStringLiteral("<td class=\"label\">收货地址:</td>"),
                                       QStringLiteral("</td>"))),
                              QStringLiteral("<td>")));
        },
        [&] {
            return trim(
                after(cut(page, QStringLiteral("<dt>收货地址:</dt>"), QStringLiteral("</dd>")),
                      QStringLiteral("<dd>")));
        });
    // An address still wrapped in a tag keeps only the text between the first ">" and the next
    // "<". For example, "<span>Str 5</span>" gives "Str 5".
    if (address.contains(QLatin1Char('>')) && address.contains(QLatin1Char('<')))
        address = trim(cut(address, QStringLiteral(">"), QStringLiteral("<")));
    r.addr = address;
    // setReceiver reads r.addr, so it must run after the address is stored.
    setReceiver(r, false);

    // misc-info is cut from the normalised block, so the order number and payment time markers
    // below need no line breaks.
    const QString misc =
        cut(order, QStringLiteral("<div class=\"misc-info\">"), QStringLiteral("</div>"));
    firstOf(
        r.bizOrderId,
        [&] {
            return trim(
                after(cut(misc, QStringLiteral("<dt>订单编号:</dt>"), QStringLiteral("</dd>")),
                      QStringLiteral("<dd>")));
        },
        [&] {
            return trim(cut(page,
                            QStringLiteral("<span class=\"label\">订单编号:</span> <span "
                                           "class=\"order-num\">"),
                            QStringLiteral("</span>")));
        },
        [&] {
            return trim(
                after(cut(page, QStringLiteral("<dt>订单编号:</dt>"), QStringLiteral("</dd>")),
                      QStringLiteral("<dd>")));
        });

    firstOf(
        r.dealtime,
        // The payment time, without the note that may follow it.
        [&] {
            QString paid =
                trim(after(cut(misc, QStringLiteral("<dt>付款时间:</dt>"), QStringLiteral("</dd>")),
                           QStringLiteral("<dd>")));
            if (paid.contains(QStringLiteral("<span>")))
                paid = trim(before(paid, QStringLiteral("<span>")));
            return paid;
        },
        [&] {
            // This way matches upper-case SPAN tags with unquoted class values.
            return trim(cut(page,
                            QStringLiteral("<SPAN class=label>成交时间：</SPAN> <SPAN "
                                           "class=trade-time>"),
                            QStringLiteral("</SPAN>")));
        },
        [&] {
            return trim(
                after(cut(page, QStringLiteral("<dt>成交时间:</dt>"), QStringLiteral("</dd>")),
                      QStringLiteral("<dd>")));
        });

    const QString items =
        cut(page, QStringLiteral("<tbody class=\"order\">"), QStringLiteral("</tbody>"));
    // Prices are taken as cut, neither trimmed nor checked. The last way reads the order total
    // from the normalised block.
    firstOf(
        r.real_price,
        [&] {
            return cut(items, QStringLiteral("<br>实付款:<strong>"), QStringLiteral("</strong>"));
        },
        [&] {
            return cut(page, QStringLiteral("<BR>实付款:<strong>"), QStringLiteral("</strong>"));
        },
        [&] { return cut(page, QStringLiteral(">实付款:<strong>"), QStringLiteral("</strong>")); },
        [&] {
            return cut(order, QStringLiteral("订单总金额：<strong>"), QStringLiteral("</strong>"));
        });
    // Only the second way leaves its result untrimmed. Whatever is found then goes through
    // freightOrZero.
    firstOf(
        r.post_fee,
        [&] { return trim(cut(items, QStringLiteral("<li>(快递 : "), QStringLiteral(")</li>"))); },
        [&] { return cut(order, QStringLiteral("<li>(快递 : "), QStringLiteral(")</li>")); },
        [&] {
            return trim(cut(page, QStringLiteral("<td class=\"post-fee\"><span>"),
                            QStringLiteral("</span>")));
        },
        [&] { return trim(cut(page, QStringLiteral("<li>(快递:"), QStringLiteral(")</li>"))); });
    r.post_fee = freightOrZero(r.post_fee);

    // This runs after every logistics way, so only a page where all of them left logistics_type
    // empty can be marked.
    markVirtualGoods(page, r);
    // The normalised block goes to the log, and parseDetailPage prefixes it with "order:".
    return order;
}

// A Taobao sold-order page.
void parseTaobaoSold(const QString &page, const QString &accountText, DetailRecord &r)
{
    // Unlike the bought page, the nickname span is taken without trimming.
    r.nick = cut(page, QStringLiteral("<span class=\"nickname\">"), QStringLiteral("</span>"));
    firstOf(r.nick, [&] { return trim(accountText); });

    // The half-width colon here, unlike the bought-order page.
    firstOf(
        r.status,
        [&] {
            return trim(cut(page, QStringLiteral("<strong>当前订单状态:<span class=\"wait\">"),
                            QStringLiteral("</span>")));
        },
        [] { return QStringLiteral("交易关闭"); });

    // There is only one way for the consign time here. A page without the 卖家发货 step leaves it
    // empty.
    r.consign_time = trim(cut(
        cut(page, QStringLiteral("<span class=\"state\">卖家发货</span>"), QStringLiteral("</li>")),
        QStringLiteral("<span class=\"datetime\">"), QStringLiteral("</span>")));

    // The logistics table holds the order's details too.
    const QString table = cut(page, QStringLiteral("<table class=\"simple-list logistics-info\">"),
                              QStringLiteral("</table>"));
    // cell cuts from the header up to the "</td>" that ends its cell, then keeps what follows
    // "<td>", trimmed.
    const auto cell = [](const QString &text, const QString &header) {
        return trim(after(cut(text, header, QStringLiteral("</td>")), QStringLiteral("<td>")));
    };
    const QString method = QStringLiteral("<th>运送方式:</th>");
    // The logistics table is searched first, then the whole page, under the same header.
    firstOf(
        r.logistics_type, [&] { return cell(table, method); }, [&] { return cell(page, method); });
    const QString company = QStringLiteral("<th>物流公司名称:</th>");
    firstOf(
        r.logistics_company, [&] { return cell(table, company); },
        [&] { return cell(page, company); });
    // The waybill number ends where the cell's first tag begins.
    const QString waybill = QStringLiteral("<th>运单号:</th>");
    // The waybill is read from the cell's "<td>" up to its first "<". The page fallback looks for
    // an upper-case "<TD>".
    firstOf(
        r.logistics_id,
        [&] {
            return trim(cut(cut(table, waybill, QStringLiteral("</td>")), QStringLiteral("<td>"),
                            QStringLiteral("<")));
        },
        [&] {
            return trim(cut(cut(page, waybill, QStringLiteral("</td>")), QStringLiteral("<TD>"),
                            QStringLiteral("<")));
        });

    // On this page the user-nick link gives the seller, whereas on the bought page it gives the
    // member's nick.
    QString seller =
        after(cut(page, QStringLiteral("<a class=\"user-nick\""), QStringLiteral("</a>")),
              QStringLiteral(">"));
    if (seller.contains(QStringLiteral("<a class")))
        seller = trim(before(seller, QStringLiteral("<a class")));
    if (seller.contains(QLatin1Char('<')))
        seller = trim(before(seller, QStringLiteral("<")));
    // The link text is cut at any tag before the fallback runs, so a link whose text begins with a
    // tag falls through to data-nick.
    firstOf(seller,
            [&] { return trim(cut(page, QStringLiteral("data-nick=\""), QStringLiteral("\""))); });
    r.seller_nick = seller;

    const QString address = QStringLiteral("<th>收货地址:</th>");
    firstOf(
        r.addr, [&] { return cut(table, address, QStringLiteral("</td>")); },
        [&] { return cut(page, address, QStringLiteral("</td>")); });
    // When the address cell holds a span, only the span's text is kept.
    r.addr = spanText(r.addr);
    setReceiver(r, false);

    // Here misc-info is looked for inside the logistics table rather than in a normalised block.
    const QString misc =
        cut(table, QStringLiteral("<div class=\"misc-info\">"), QStringLiteral("</div>"));
    const QString orderNumber = QStringLiteral("<dt>订单编号:</dt>");
    // The upper-case "<DD>" is tried before the lower-case one under the same heading.
    firstOf(
        r.bizOrderId,
        [&] {
            return trim(
                after(cut(misc, orderNumber, QStringLiteral("</dd>")), QStringLiteral("<DD>")));
        },
        [&] {
            return trim(
                after(cut(misc, orderNumber, QStringLiteral("</dd>")), QStringLiteral("<dd>")));
        },
        [&] {
            return trim(
                after(cut(page, orderNumber, QStringLiteral("</dd>")), QStringLiteral("<dd>")));
        },
        [&] {
            return trim(cut(page,
                            QStringLiteral("<span class=\"label\">订单编号:</span> <span "
                                           "class=\"order-num\">"),
                            QStringLiteral("</span>")));
        });

    const QString dealt = QStringLiteral("<dt>成交时间:</dt>");
    firstOf(
        r.dealtime,
        [&] {
            return trim(after(cut(misc, dealt, QStringLiteral("</dd>")), QStringLiteral("<dd>")));
        },
        [&] {
            return trim(cut(page,
                            QStringLiteral("<span class=\"label\">成交时间:</span> <span "
                                           "class=\"trade-time\">"),
                            QStringLiteral("</span>")));
        },
        [&] {
            return trim(after(cut(page, dealt, QStringLiteral("</dd>")), QStringLiteral("<dd>")));
        });
    // A trailing note in a span is cut from whichever way gave the time.
    if (r.dealtime.contains(QStringLiteral("<span>")))
        r.dealtime = trim(before(r.dealtime, QStringLiteral("<span>")));

    const QString items =
        cut(page, QStringLiteral("<tbody class=\"order\">"), QStringLiteral("</tbody>"));
    // The sold page labels the amount 实收款 where the bought page reads 实付款. The item table is tried
    // before the whole page.
    firstOf(
        r.real_price,
        [&] {
            return cut(items, QStringLiteral("<br>实收款:<strong>"), QStringLiteral("</strong>"));
        },
        [&] {
            return cut(page, QStringLiteral("<br>实收款:<strong>"), QStringLiteral("</strong>"));
        },
        [&] { return cut(page, QStringLiteral(">实收款:<strong>"), QStringLiteral("</strong>")); });
    // The sold page's freight marker ends with " ) </li>", blanks included, unlike the bought
    // page's ")</li>".
    const QString freight = QStringLiteral("<li>(快递 : ");
    const QString freightEnd = QStringLiteral(" ) </li>");
    firstOf(
        r.post_fee, [&] { return trim(cut(items, freight, freightEnd)); },
        [&] { return trim(cut(page, freight, freightEnd)); });
    r.post_fee = freightOrZero(r.post_fee);

    // This runs last here too, so a logistics method found above takes precedence.
    markVirtualGoods(page, r);
}

// A Tmall order page, either side.
void parseTmall(const QString &page, int side, const QString &accountText, DetailRecord &r)
{
    // The logged-in member, in the page header.
    QString own;
    // First an unquoted title attribute, cut at the first blank, so a name containing a blank ends
    // there. Then the link text. Then the account text.
    firstOf(
        own,
        [&] {
            return trim(cut(page, QStringLiteral("class=\"j_UserNick sn-user-nick\" title="),
                            QStringLiteral(" ")));
        },
        [&] {
            QString name = trim(cut(page, QStringLiteral("class=\"j_UserNick sn-user-nick\""),
                                    QStringLiteral("</A>")));
            name = trim(after(name, QStringLiteral(">")));
            // Only on side 1 is a tag that follows the name cut off.
            if (side == 1 && name.contains(QLatin1Char('<')))
                name = trim(before(name, QStringLiteral("<")));
            return name;
        },
        [&] { return trim(accountText); });

    // The other party, in the order's short description.
    QString other = cut(page, QStringLiteral("class=short-dd-nick title="), QStringLiteral(">"));
    // On side 0 the page's own member is the buyer and the short description names the seller. On
    // side 1 the roles swap.
    if (side == 0) {
        firstOf(other, [&] {
            return cut(page, QStringLiteral("class=short-dd-nick>"), QStringLiteral(">"));
        });
        if (other.contains(QLatin1Char('<')))
            other = trim(before(other, QStringLiteral("<")));
        r.nick = own;
        r.seller_nick = other;
    } else {
        firstOf(other, [&] {
            // This fallback's marker ends at the class name, so it returns whatever lies before
            // the next ">", used as it stands.
            return cut(page, QStringLiteral("class=short-dd-nick"), QStringLiteral(">"));
        });
        r.nick = other;
        r.seller_nick = own;
    }

    // The status is read only inside the imfor-title heading, with "交易关闭" as the fallback.
    firstOf(
        r.status,
        [&] {
            return trim(cut(
                cut(page, QStringLiteral("<dd class=\"imfor-title\">"), QStringLiteral("</dd>")),
                QStringLiteral("<h3>订单状态:"), QStringLiteral("</h3>")));
        },
        [] { return QStringLiteral("交易关闭"); });

    // There is only one way here; a page without the dropdown row leaves the consign time empty.
    r.consign_time =
        trim(after(cut(page, QStringLiteral("<td class=\"trade-dropdown-title\">发货时间:</td>"),
                       QStringLiteral("</td></tr>")),
                   QStringLiteral("<td class=\"trade-dropdown-data\">")));

    // The company's name serves as shipping method and company alike.
    const QString logistics =
        cut(page, QStringLiteral("<span>物流:</span>"), QStringLiteral("</div>"));
    // logistics_company copies the method, so both are empty when no data-company-name is found.
    r.logistics_type = cut(logistics, QStringLiteral("data-company-name=\""), QStringLiteral("\""));
    r.logistics_company = r.logistics_type;
    r.logistics_id = cut(logistics, QStringLiteral("data-mail-no=\""), QStringLiteral("\""));

    // There are two forms of the address div, the second with an inline style, and both end at an
    // upper-case "</DIV>".
    firstOf(
        r.addr,
        [&] {
            return trim(cut(page,
                            QStringLiteral("class=address-detail data-show-address=\"false\">"),
                            QStringLiteral("</DIV>")));
        },
        [&] {
            return trim(cut(page,
                            QStringLiteral("class=address-detail style=\"VISIBILITY: visible\" "
                                           "data-show-address=\"false\">"),
                            QStringLiteral("</DIV>")));
        });
    r.addr = spanText(r.addr);
    // With tmall set, setReceiver applies its nine-piece rule.
    setReceiver(r, true);

    const QString summary = cut(page, QStringLiteral("<li class=\"table-list separate-top\">"),
                                QStringLiteral("</tbody>"));
    // The order number is the whole text of the short-dd div, untrimmed.
    r.bizOrderId = cut(summary, QStringLiteral("<div class=\"trade-imfor-dd imfor-short-dd\">"),
                       QStringLiteral("</div>"));
    r.dealtime =
        trim(after(cut(summary, QStringLiteral("<TD class=trade-dropdown-title>成交时间：</TD>"),
                       QStringLiteral("</TD>")),
                   QStringLiteral("<TD class=trade-dropdown-data>")));

    // The amount runs from the logistics header cell to the first "</EM>". The price is what
    // follows "<EM>", and the freight div must lie before that "</EM>" to be found.
    const QString amount =
        cut(page, QStringLiteral("<TD class=header-content-logistics>"), QStringLiteral("</EM>"));
    r.real_price = after(amount, QStringLiteral("<EM>"));
    r.post_fee = freightOrZero(
        cut(amount, QStringLiteral("<DIV class=font-high-light>"), QStringLiteral("</DIV>")));
}

} // namespace

// The value is worked out from status on each call, so it follows any later change to status.
int DetailRecord::tradeStatus() const
{
    return StatusTextToCode(status);
}

// Every value is text. trade_status is the tradeStatus() number written out, so code 3 appears as
// "3".
QList<QPair<QString, QString>> DetailRecord::fields() const
{
    return {
        {QStringLiteral("doctype"), doctype},
        {QStringLiteral("nick"), nick},
        {QStringLiteral("status"), status},
        {QStringLiteral("trade_status"), QString::number(tradeStatus())},
        {QStringLiteral("bizOrderId"), bizOrderId},
        {QStringLiteral("dealtime"), dealtime},
        {QStringLiteral("real_price"), real_price},
        {QStringLiteral("post_fee"), post_fee},
        {QStringLiteral("consign_time"), consign_time},
        {QStringLiteral("logistics_type"), logistics_type},
        {QStringLiteral("logistics_company"), logistics_company},
        {QStringLiteral("logistics_id"), logistics_id},
        {QStringLiteral("addr"), addr},
        {QStringLiteral("seller_nick"), seller_nick},
        {QStringLiteral("receiver_name"), receiver_name},
        {QStringLiteral("receiver_mobile"), receiver_mobile},
        {QStringLiteral("receiver_phone"), receiver_phone},
    };
}

DetailParse parseDetailPage(const QString &page, int side, const QString &accountText,
                            const QString &tmallTitleMarker)
{
    DetailParse result;
    DetailRecord &r = result.record;
    // The Tmall test runs first and does not look at side; only Taobao pages branch on it. doctype
    // is "1" for Tmall and "0" for Taobao.
    if (page.contains(tmallTitleMarker)) {
        r.doctype = QStringLiteral("1");
        parseTmall(page, side, accountText, r);
    } else {
        r.doctype = QStringLiteral("0");
        // Only the bought parser returns its order block, so orderLine stays empty for sold pages
        // and Tmall pages.
        if (side == 0)
            result.orderLine = QStringLiteral("order:") + parseTaobaoBought(page, accountText, r);
        else
            parseTaobaoSold(page, accountText, r);
    }

    // An empty price becomes "0" here, whereas the parsers turn a missing freight into "0.00".
    if (r.real_price.isEmpty())
        r.real_price = QStringLiteral("0");

    // The labels point at the record's fields, so the summary shows values after the price
    // default. status appears, but the computed trade_status code does not.
    const QPair<const char16_t *, const QString *> labelled[] = {
        {u"订单类型:", &r.doctype},         {u"买家昵称:", &r.nick},
        {u"订单状态：", &r.status},         {u"订单号：", &r.bizOrderId},
        {u"成交时间：", &r.dealtime},       {u"金额(含运费)：", &r.real_price},
        {u"运费：", &r.post_fee},           {u"发货时间：", &r.consign_time},
        {u"发货方式：", &r.logistics_type}, {u"物流公司：", &r.logistics_company},
        {u"运单号码：", &r.logistics_id},   {u"收货地址：", &r.addr},
        {u"卖家昵称：", &r.seller_nick},    {u"收货人：", &r.receiver_name},
        {u"手机：", &r.receiver_mobile},    {u"电话：", &r.receiver_phone},
    };
    // Each label is followed by its value and a "|", the last field included. A missing phone
    // therefore ends the line with "电话：|".
    for (const auto &[label, value] : labelled) {
        result.summaryLine += QStringView(label);
        result.summaryLine += *value;
        result.summaryLine += QLatin1Char('|');
    }
    return result;
}
