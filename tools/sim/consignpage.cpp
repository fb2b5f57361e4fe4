/*
 * Builds the simulator's GBK-encoded shipping page for one trade and judges the form that page
 * posts. page() lists each listed() company with its own waybill input and, when asked, its own
 * button, puts the others() companies into a select on a hidden tab, and ends with scripts() whose
 * functions copy the choice into hidden form fields before submitting. Form::read takes those
 * fields from the post, and decide() accepts shipping without logistics, a listed company code, or
 * OTHER with a known others() id, each of the last two needing a waybill number. success, failure
 * and notFound are plain result pages in the same document frame.
 */
#include "consignpage.h"

#include "webpages.h"

namespace ConsignPage {

namespace {

// These must equal the 'OTHER' and 'noLogis' literals in the page's scripts, since decide()
// compares the posted logisType with them.
const QString Other = QStringLiteral("OTHER");
const QString NoLogis = QStringLiteral("noLogis");

QString escaped(const QString &value)
{
    return value.toHtmlEscaped();
}

// The scripts of the page. pick(), the other companies' button and noLogis()
// copy the choice into the form's hidden fields and submit after the
// confirmation dialog, which the program replaces by a direct submit. The
// general button takes the first listed company whose waybill input holds
// a number, else the other companies' tab when its input holds one, else
// ships without logistics (nothing to ship with: a virtual item's page).
QString scripts(const QStringList &codes)
{
    // Wraps each code in single quotes to form the script's array, for example 'ZTO','YTO' and so
    // on.
    QStringList quoted;
    for (const QString &code : codes)
        quoted.append(QLatin1Char('\'') + code + QLatin1Char('\''));
    // onsubmitForm only chooses on its own while logisType is still empty, so a choice already
    // copied in by pick() or pickOther() is kept.
    return QStringLiteral(
               "<script type=\"text/javascript\">\n"
               "var listedCodes = [%1];\n"
               "function showTab(name) {\n"
               "  document.getElementById('selfTab').style.display = name == 'self' ? '' : "
               "'none';\n"
               "  document.getElementById('otherTab').style.display = name == 'other' ? '' : "
               "'none';\n"
               "}\n"
               "function choose(type, mailNo, companyId) {\n"
               "  document.getElementById('logisType').value = type;\n"
               "  document.getElementById('mailNo').value = mailNo;\n"
               "  document.getElementById('companyId').value = companyId;\n"
               "}\n"
               "function send() {\n"
               "  if (confirm('确定发货?')) document.orderForm.submit();\n"
               "}\n"
               "function pick(code) {\n"
               "  choose(code, document.getElementById('offlineMailNo' + code).value, '');\n"
               "  send();\n"
               "}\n"
               "function pickOther() {\n"
               "  choose('OTHER', document.getElementById('logis:other').value,\n"
               "         document.getElementById('logis:LeSelector').value);\n"
               "  send();\n"
               "}\n"
               "function noLogis() {\n"
               "  choose('noLogis', '', '');\n"
               "  send();\n"
               "}\n"
               "function onsubmitForm() {\n"
               "  if (document.getElementById('logisType').value == '') {\n"
               "    var chosen = false;\n"
               "    for (var i = 0; i < listedCodes.length && !chosen; ++i) {\n"
               "      var input = document.getElementById('offlineMailNo' + listedCodes[i]);\n"
               "      if (input && input.value != '') {\n"
               "        choose(listedCodes[i], input.value, '');\n"
               "        chosen = true;\n"
               "      }\n"
               "    }\n"
               "    var other = document.getElementById('logis:other');\n"
               "    if (!chosen && other.value != '')\n"
               "      choose('OTHER', other.value, "
               "document.getElementById('logis:LeSelector').value);\n"
               "    else if (!chosen)\n"
               "      choose('noLogis', '', '');\n"
               "  }\n"
               "  send();\n"
               "}\n"
               // The other companies' button has no attribute but its class (the
               // program compares its whole outer HTML), so its handler comes from here.
               "var otherButtons = document.getElementsByClassName('logis:otherConfirm');\n"
               "for (var b = 0; b < otherButtons.length; ++b)\n"
               "  otherButtons[b].addEventListener('click', pickOther);\n"
               "</script>\n")
        .arg(quoted.join(QLatin1Char(',')));
}

} // namespace

// Each code serves as a posted logisType, as the suffix of its waybill input's id and as its
// button's id; this order is the order in which the general button tries the inputs.
const QList<Company> &listed()
{
    static const QList<Company> companies{
        {QStringLiteral("ZTO"), QStringLiteral("中通快递")},
        {QStringLiteral("YTO"), QStringLiteral("圆通速递")},
        {QStringLiteral("STO"), QStringLiteral("申通快递")},
        {QStringLiteral("SF"), QStringLiteral("顺丰速运")},
        {QStringLiteral("YUNDA"), QStringLiteral("韵达快递")},
        {QStringLiteral("EMS"), QStringLiteral("EMS")},
        {QStringLiteral("JT"), QStringLiteral("极兔速递")},
        {QStringLiteral("DBL"), QStringLiteral("德邦快递")},
        {QStringLiteral("HTKY"), QStringLiteral("百世快递")},
        {QStringLiteral("POSTB"), QStringLiteral("邮政快递包裹")},
        {QStringLiteral("JD"), QStringLiteral("京东快递")},
    };
    return companies;
}

// These codes become the select's option values and are posted as companyId with logisType OTHER;
// one name appears in both lists with different codes, and decide() separates them by logisType.
const QList<Company> &others()
{
    static const QList<Company> companies{
        {QStringLiteral("5000000110730"), QStringLiteral("京东快递")},
        {QStringLiteral("504"), QStringLiteral("天天快递")},
        {QStringLiteral("1207"), QStringLiteral("优速快递")},
        {QStringLiteral("103"), QStringLiteral("宅急送")},
    };
    return companies;
}

Form Form::read(const QHash<QString, QString> &fields)
{
    Form form;
    // The four fields decide() reads are trimmed; the two ident codes are kept exactly as posted.
    form.tradeId = fields.value(QStringLiteral("trade_id")).trimmed();
    form.logisType = fields.value(QStringLiteral("logisType")).trimmed();
    form.mailNo = fields.value(QStringLiteral("mailNo")).trimmed();
    form.companyId = fields.value(QStringLiteral("companyId")).trimmed();
    form.identCode1 = fields.value(QStringLiteral("identCode1"));
    form.identCode2 = fields.value(QStringLiteral("identCode2"));
    return form;
}

Decision decide(const Form &form)
{
    Decision decision;
    // An untouched Decision means shipping without logistics: no refusal, no company and no
    // waybill.
    if (form.logisType == NoLogis)
        return decision;
    const auto known = [](const QList<Company> &companies, const QString &code) {
        for (const Company &company : companies) {
            if (company.code == code)
                return true;
        }
        return false;
    };
    // OTHER is checked against others() only, so OTHER with companyId "ZTO" is refused.
    if (form.logisType == Other) {
        if (!known(others(), form.companyId)) {
            decision.refusal = QStringLiteral("请选择物流公司");
            return decision;
        }
        decision.companyCode = form.companyId;
    } else if (known(listed(), form.logisType)) {
        decision.companyCode = form.logisType;
    } else {
        decision.refusal = QStringLiteral("请选择物流公司");
        return decision;
    }
    // The waybill is checked after the company, so a post lacking both is refused for the company
    // first.
    if (form.mailNo.isEmpty()) {
        decision.refusal = QStringLiteral("请填写运单号码");
        return decision;
    }
    decision.outSid = form.mailNo;
    return decision;
}

// With buttons false only the general submit button remains, so every choice goes through
// onsubmitForm.
QByteArray page(const SimTrade &trade, bool buttons)
{
    // Escaped once and used both in the visible text and in the hidden trade_id value.
    const QString tid = escaped(trade.tid());
    QString body =
        QStringLiteral(
            "<div class=\"consign-order\">订单编号：%1 买家：%2 收货人：%3 %4%5%6%7</div>\n")
            .arg(tid, escaped(trade.value(QStringLiteral("buyer_nick"))),
                 escaped(trade.value(QStringLiteral("receiver_name"))),
                 escaped(trade.value(QStringLiteral("receiver_state"))),
                 escaped(trade.value(QStringLiteral("receiver_city"))),
                 escaped(trade.value(QStringLiteral("receiver_district"))),
                 escaped(trade.value(QStringLiteral("receiver_address"))));
    body +=
        QStringLiteral("<form name=\"orderForm\" id=\"orderForm\" method=\"post\" "
                       "action=\"/user/consign.htm\">\n"
                       "<input type=\"hidden\" id=\"trade_id\" name=\"trade_id\" value=\"%1\">\n"
                       "<input type=\"hidden\" id=\"logisType\" name=\"logisType\" value=\"\">\n"
                       "<input type=\"hidden\" id=\"mailNo\" name=\"mailNo\" value=\"\">\n"
                       "<input type=\"hidden\" id=\"companyId\" name=\"companyId\" value=\"\">\n"
                       "<div class=\"ident-codes\">识别码："
                       "<input type=\"text\" name=\"identCode1\" class=\"identCode\"> "
                       "<input type=\"text\" name=\"identCode2\" class=\"identCode\"></div>\n"
                       "</form>\n")
            .arg(tid);
    // The buttons stand outside the form: a button inside it would submit it
    // a second time after its own script did.
    body += QStringLiteral("<div class=\"no-logis\">");
    if (buttons)
        body += QStringLiteral("<button type=\"button\" id=\"logis:noLogis\" class=\"confirm "
                               "small-btn\" onclick=\"noLogis()\">无需物流</button>");
    body += QStringLiteral("</div>\n"
                           "<ul class=\"logis-tabs\">\n"
                           "<li><a href=\"javascript:void(0)\" onclick=\"showTab('self')\">"
                           "自己联系物流</a></li>\n"
                           "<li><a href=\"javascript:void(0)\" onclick=\"showTab('other')\"> "
                           "其他物流公司 </a></li>\n"
                           "</ul>\n"
                           "<div id=\"selfTab\">\n<table class=\"logis-list\">\n");
    QStringList codes;
    for (const Company &company : listed()) {
        codes.append(company.code);
        // The input id "offlineMailNo" plus the code is exactly what pick() and onsubmitForm look
        // up.
        body += QStringLiteral("<tr><td>%1</td><td><input type=\"text\" id=\"offlineMailNo%2\">"
                               "</td><td>")
                    .arg(escaped(company.name), company.code);
        if (buttons)
            body += QStringLiteral("<button type=\"button\" id=\"%1\" class=\"confirm small-btn\" "
                                   "onclick=\"pick('%1')\">确认</button>")
                        .arg(company.code);
        body += QStringLiteral("</td></tr>\n");
    }
    body += QStringLiteral("</table>\n</div>\n"
                           "<div id=\"otherTab\" style=\"display: none\">\n"
                           "<select id=\"logis:LeSelector\">\n");
    // With no choice made the browser keeps the first option selected, so pickOther posts the
    // first others() code.
    for (const Company &company : others())
        body += QStringLiteral("<option value=\"%1\">%2</option>\n")
                    .arg(company.code, escaped(company.name));
    body += QStringLiteral("</select>\n<input type=\"text\" id=\"logis:other\">\n");
    // This button has only a class attribute; its click handler is attached by scripts().
    if (buttons)
        body += QStringLiteral(
            "<BUTTON class=\"confirm logis:otherConfirm small-btn\">确认</BUTTON>\n");
    // Outside the form this button submits nothing by itself; its onclick runs onsubmitForm, which
    // submits after the confirmation.
    body += QStringLiteral("</div>\n"
                           "<div class=\"consign-submit\"><BUTTON class=\"confirm small-btn\" "
                           "onclick=onsubmitForm()>确定</BUTTON></div>\n");
    // The scripts come after all markup, so the class lookup at their end already finds the other
    // companies' button.
    body += scripts(codes);
    return WebPages::toGbk(WebPages::document(QStringLiteral("发货"), body));
}

QByteArray success(const QString &tid)
{
    // The trade id is escaped before it is placed in the page, as are the reason and id of the two
    // pages below.
    return WebPages::toGbk(WebPages::document(
        QStringLiteral("发货"),
        QStringLiteral(
            "<div class=\"consign-result ok\">恭喜您，操作成功！订单 %1 已发货。</div>\n")
            .arg(escaped(tid))));
}

QByteArray failure(const QString &reason)
{
    return WebPages::toGbk(WebPages::document(
        QStringLiteral("发货"),
        QStringLiteral("<div class=\"consign-result error\">操作失败：%1</div>\n")
            .arg(escaped(reason))));
}

QByteArray notFound(const QString &tid)
{
    return WebPages::toGbk(WebPages::document(
        QStringLiteral("发货"),
        QStringLiteral("<div class=\"error-page\">没有找到订单 %1，请确认订单号是否正确。</div>\n")
            .arg(escaped(tid))));
}

} // namespace ConsignPage
