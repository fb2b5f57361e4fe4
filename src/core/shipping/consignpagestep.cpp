/*
 * Ships one row by driving the seller's consign page in an embedded browser. It opens the page for
 * the order and fills the ident code and the waybill field chosen by the company's stored button
 * id. It then clicks a submit button, waits for the answer page and looks for the success text.
 * The script installed at construction replaces window.confirm so that a confirmation submits the
 * order form instead of waiting. ship() turns PostWebSend's yes or no into Shipped or Refused, and
 * a confirmed shipment is written to TB_Order_Object by SaveSendStatus; each stage is traced to
 * the debug log.
 */
#include "consignpagestep.h"

#include "config/appsettings.h"
#include "logistics/logisticsstore.h"
#include "session/browser.h"
#include "session/debuglog.h"
#include "session/eventwait.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "taobao/elementhtml.h"

#include <QJsonArray>

namespace {

// How long the consign page and Taobao's answer may take; the browser gives
// up on a page well before.
constexpr int PageTimeoutMs = 120000;

// Compared with the row's method: virtual goods use the no-logistics button and skip the link
// clicks, company lookup and waybill entry.
const QString Virtual = QStringLiteral("虚拟物品");

} // namespace

ConsignPageStep::ConsignPageStep(const OperationContext &context, Browser &sendBrowser)
    : m_context(context), m_browser(sendBrowser)
{
    // Installed at construction, before any page is opened, so window.confirm is already replaced
    // when the consign page runs.
    m_browser.addPageScript(confirmScript());
}

QString ConsignPageStep::confirmScript()
{
    // Submitting orderForm directly makes a confirm() call on the page go ahead as if answered
    // Yes.
    return QStringLiteral("window.confirm=function(){document.orderForm.submit();}");
}

QString ConsignPageStep::otherConfirmButton()
{
    // Matched by sameElementHtml against each button's outerHTML to find the confirm buttons of
    // the other-company form.
    return QStringLiteral("<BUTTON class=\"confirm logis:otherConfirm small-btn\">确认</BUTTON>");
}

QString ConsignPageStep::generalSubmitButton()
{
    // The fallback submit button, matched case-insensitively when the company's button id is not
    // on the page.
    return QStringLiteral(
        "<BUTTON class=\"confirm small-btn\" onclick=onsubmitForm()>确定</BUTTON>");
}

QString ConsignPageStep::caption(const ShippingRow &row, int, int) const
{
    // The counts are not shown; the caption names the order, method, company and waybill.
    return QStringLiteral("正在发货中...(订单号:") + row.orderNumber + QStringLiteral(")\r\n") +
           row.method + QStringLiteral("，物流公司:") + row.company + QStringLiteral("，运单号：") +
           row.waybill;
}

QString ConsignPageStep::failureMessage(const QString &orderNumber)
{
    return QStringList{QStringLiteral("发货失败.订单号:") + orderNumber,
                       QString(),
                       QStringLiteral("原因可能如下:"),
                       QStringLiteral("1.该订单非买家已付款，等待卖家发货状态。"),
                       QStringLiteral("2.网络不稳定造成，请检查一下网络是否正常。"),
                       QStringLiteral("3.本机IE无法正常访问淘宝,请尝试使用IE访问淘宝。"),
                       QStringLiteral("4.登录时间过长，淘宝会话超时,请重新登录。")}
        .join(QStringLiteral("\r\n"));
}

ShippingStepResult ConsignPageStep::ship(const ShippingRow &row, const ShippingOptions &)
{
    // The options are not used: ignore errors is handled by BatchShipping, which turns a Refused
    // row into a skip.
    if (PostWebSend(row.orderNumber, row.company, row.waybill, row.method, row.identCode.trimmed()))
        return {ShippingStepResult::Outcome::Shipped, QString(), QString(), Prompt::Icon::Error};
    // Every failure of the page flow becomes the same Refused with the list of possible causes;
    // the debug log trace shows which stage failed.
    return {ShippingStepResult::Outcome::Refused, QStringLiteral("淘宝发货页面没有确认发货"),
            failureMessage(row.orderNumber), Prompt::Icon::Error};
}

void ConsignPageStep::trace(const QString &line)
{
    m_context.log.append(line);
}

bool ConsignPageStep::waitForPage(PageWait &page)
{
    // Waits up to PageTimeoutMs while watching the session's cancel flag; any result other than
    // Done counts as not complete.
    return page.wait(PageTimeoutMs, &m_context.state.CancelRequested) == EventWait::Result::Done;
}

bool ConsignPageStep::clickLink(const QString &text)
{
    // oClickLinks: the first link whose text, trimmed, equals `text` in any
    // letter case is clicked.
    const ScriptResult result = m_browser.runScript(
        QStringLiteral("(function (text) {"
                       "  var want = text.trim().toUpperCase(), links = document.links,"
                       "      n = links.length, seen = [];"
                       "  for (var i = 0; i < n; i++) {"
                       "    var t = links[i].innerText || links[i].textContent || '';"
                       "    seen.push(t);"
                       "    if (t.trim().toUpperCase() === want) {"
                       "      links[i].click(); return {seen: seen, clicked: true};"
                       "    }"
                       "  }"
                       "  return {seen: seen, clicked: false};"
                       "}).apply(null, %1)")
            .arg(Browser::scriptArguments({text})));
    // A script that did not run is traced and counts as not clicked.
    if (!result.ok()) {
        trace(QStringLiteral("SYS:点[") + text + QStringLiteral("]失败."));
        return false;
    }
    const QVariantMap answer = result.value.toMap();
    // The link texts seen are traced only when the log is visible, which helps when a link's text
    // no longer matches.
    if (m_context.log.isVisible()) {
        for (const QVariant &seen : answer.value(QStringLiteral("seen")).toList())
            trace(QStringLiteral("SYS:LINK:") + seen.toString());
    }
    if (!answer.value(QStringLiteral("clicked")).toBool())
        return false;
    // The configured pause after a click gives the page time to react before the next script runs.
    EventWait::pause(m_context.settings.web.clickPauseMs);
    return true;
}

bool ConsignPageStep::PostWebSend(const QString &orderNumber, const QString &company,
                                  const QString &waybill, const QString &method,
                                  const QString &identCode)
{
    DebugLog &log = m_context.log;
    const QUrl address(WebHosts::bareOrigin(m_context.settings.web.logisticsHost) +
                       QStringLiteral("/user/consign.htm?trade_id=") + orderNumber);
    if (log.isVisible())
        trace(QStringLiteral("Request URL:") + address.toString());
    // Created before navigate, so a page that completes quickly is still seen.
    PageWait page(m_browser);
    m_browser.navigate(address);
    const bool complete = waitForPage(page);
    if (log.isVisible())
        trace(QStringLiteral("Finisehd Request URL:") + address.toString());
    if (!complete) {
        // The code is 1 when the browser is still busy after the wait, 3 otherwise.
        trace(QStringLiteral("IE异常(CODE:%1)").arg(m_browser.isBusy() ? 1 : 3));
        return false;
    }
    // A completed load with no source counts as a failed page.
    if (m_browser.documentSource().isEmpty()) {
        trace(QStringLiteral("ERR:SEND:[1]"));
        return false;
    }

    if (!identCode.isEmpty()) {
        QString code = identCode;
        // E.g. "A;B" is entered as "A,B"; every input whose HTML mentions identcode gets the same
        // value.
        code.replace(QLatin1Char(';'), QLatin1Char(','));
        m_browser.runScript(
            QStringLiteral(
                "(function (code) {"
                "  var inputs = document.getElementsByTagName('input'), n = inputs.length;"
                "  for (var i = 0; i < n; i++)"
                "    if (inputs[i].outerHTML.toLowerCase().indexOf('identcode') >= 0)"
                "      inputs[i].value = code;"
                "  return n;"
                "}).apply(null, %1)")
                .arg(Browser::scriptArguments({code})));
    }

    QString buttonId;
    QString inputId;
    bool failed = false;
    if (method == Virtual) {
        buttonId = QStringLiteral("logis:noLogis");
    } else {
        if (log.isVisible() && log.showsDetail())
            trace(m_browser.documentSource());
        trace(QStringLiteral("SYS:开始点击:自己联系物流"));
        // These two clicks only switch the page to the offline form; a failed click is traced but
        // does not stop the flow, since the waybill field lookup decides.
        trace(clickLink(QStringLiteral("自己联系物流"))
                  ? QStringLiteral("SYS:成功-点击自己联系物流")
                  : QStringLiteral("SYS:失败-点击自己联系物流"));
        trace(clickLink(QStringLiteral("其他物流公司"))
                  ? QStringLiteral("SYS:成功-点击其他物流公司.")
                  : QStringLiteral("SYS:失败-点击其他物流公司"));
        trace(QStringLiteral("SYS:等待填单"));
        QString optionValue;
        try {
            // A company missing from the store, or a StoreError, leaves buttonId empty, so no
            // field is filled and the row fails before any click.
            const auto found = LogisticsStore(m_context.db).companyByName(company);
            trace(QStringLiteral("物流公司名:") + company);
            if (found) {
                buttonId = found->buttonId.trimmed();
                optionValue = found->companyId.trimmed();
            }
        } catch (const StoreError &error) {
            trace(QStringLiteral("ERR:") + error.statement());
        }
        // For OTHER, the company id is selected in logis:LeSelector and the waybill goes into
        // logis:other.
        if (buttonId == QLatin1String("OTHER")) {
            m_browser.runScript(
                QStringLiteral("(function (id, value) {"
                               "  var e = document.getElementById(id);"
                               "  if (!e || !e.options) return -1;"
                               "  var index = -1;"
                               "  for (var i = 0; i < e.options.length; i++)"
                               "    if (e.options[i].value === value) { index = i; break; }"
                               "  e.selectedIndex = index;"
                               "  return index;"
                               "}).apply(null, %1)")
                    .arg(Browser::scriptArguments(
                        {QStringLiteral("logis:LeSelector"), optionValue})));
            inputId = QStringLiteral("logis:other");
        } else if (!buttonId.isEmpty()) {
            // Otherwise the waybill field id is offlineMailNo followed by the button id, e.g.
            // button id X gives offlineMailNoX.
            inputId = QStringLiteral("offlineMailNo") + buttonId;
        }
        trace(QStringLiteral("cInputId:") + inputId);
        const ScriptResult filled =
            inputId.isEmpty()
                ? ScriptResult::done(false)
                : m_browser.runScript(QStringLiteral("(function (id, value) {"
                                                     "  var e = document.getElementById(id);"
                                                     "  if (!e) return false;"
                                                     "  e.value = value; return true;"
                                                     "}).apply(null, %1)")
                                          .arg(Browser::scriptArguments({inputId, waybill})));
        // A failed fill does not return here; failed is checked again before the answer wait, so
        // nothing counts as shipped.
        if (!filled.ok() || !filled.value.toBool()) {
            failed = true;
            trace(QStringLiteral("ERR:SEND:[2]"));
        }
    }

    // The answer page counts only when it completes after the click.
    page.restart();
    const auto buttons = [this] {
        return m_browser
            .runScript(
                QStringLiteral("Array.prototype.map.call(document.getElementsByTagName('button'),"
                               " function (b) { return b.outerHTML; })"))
            .value.toStringList();
    };
    // Clicks are deferred with setTimeout, so the script returns its count before the submit
    // starts loading the next page.
    const auto clickButtons = [this](const QList<int> &indexes) {
        QJsonArray list;
        for (int index : indexes)
            list.append(index);
        m_browser.runScript(
            QStringLiteral("(function (indexes) {"
                           "  var all = document.getElementsByTagName('button');"
                           "  var picked = indexes.map(function (i) { return all[i]; });"
                           "  picked.forEach(function (b) {"
                           "    setTimeout(function () { b.click(); }, 0);"
                           "  });"
                           "  return picked.length;"
                           "})(%1)")
                .arg(Browser::scriptArguments(list)));
    };
    // For OTHER every button matching the other-confirm HTML is clicked; if none matches, nothing
    // is clicked and the answer wait decides.
    if (buttonId == QLatin1String("OTHER")) {
        QList<int> matching;
        const QStringList all = buttons();
        for (int i = 0; i < all.size(); ++i) {
            if (sameElementHtml(all.at(i), otherConfirmButton()))
                matching.append(i);
        }
        clickButtons(matching);
    } else if (!buttonId.isEmpty() && !failed) {
        const ScriptResult clicked = m_browser.runScript(
            QStringLiteral("(function (id) {"
                           "  var e = document.getElementById(id);"
                           "  if (!e) return false;"
                           "  setTimeout(function () { e.click(); }, 0); return true;"
                           "}).apply(null, %1)")
                .arg(Browser::scriptArguments({buttonId})));
        // The button with the stored id exists and was clicked.
        if (clicked.ok() && clicked.value.toBool()) {
            trace(QStringLiteral("SYS:点击提交 buttonid=") + buttonId);
        } else {
            trace(QStringLiteral("failure:[1]"));
            failed = true;
            // Fallback: any button matching the general submit HTML clears failed and is clicked.
            const QStringList all = buttons();
            QList<int> matching;
            for (int i = 0; i < all.size(); ++i) {
                if (sameElementHtml(all.at(i), generalSubmitButton(), Qt::CaseInsensitive)) {
                    trace(QStringLiteral("SYS:未找到确定按钮,点击提交(扫描提交)"));
                    matching.append(i);
                    failed = false;
                }
            }
            if (failed) {
                trace(QStringLiteral("ERR:SEND:[3]"));
                // The last button's HTML is traced to show what the page offered.
                trace(all.isEmpty() ? QString() : all.constLast());
            } else {
                clickButtons(matching);
            }
        }
    }
    trace(QStringLiteral("SYS:提交前检测，等待结果 buttonid=") + buttonId);
    // Virtual goods always have the logis:noLogis button id, so they reach the answer wait unless
    // the click failed.
    if (buttonId.isEmpty() || failed) {
        trace(QStringLiteral("SYS:失败，原因,提交后，未响应 buttonid=") + buttonId);
        return false;
    }
    trace(QStringLiteral("SYS:提交后，等待结果 buttonid=") + buttonId);
    // Uses the PageWait restarted before the click, so only a page completed after the click
    // counts.
    const bool answered = waitForPage(page);
    trace(QStringLiteral("SYS:完成后，等待反馈"));
    if (!answered || m_browser.documentSource().isEmpty()) {
        trace(QStringLiteral("ERR:SEND:[4]"));
        return false;
    }
    // A settings pause before reading the answer page's source.
    EventWait::pause(m_context.settings.web.answerPauseMs);
    const QString html = m_browser.documentSource();
    if (log.isVisible() && log.showsDetail())
        trace(QStringLiteral("检查提交后是否正确发货:") + html);
    // Only a page with the success text counts as shipped; only then is the store updated.
    if (!html.contains(QStringLiteral("恭喜您，操作成功"))) {
        trace(QStringLiteral("failure:[2]"));
        return false;
    }
    // A store failure here does not change the result: the row still returns as Shipped.
    SaveSendStatus(orderNumber, method, company, waybill);
    return true;
}

void ConsignPageStep::SaveSendStatus(const QString &orderNumber, const QString &method,
                                     const QString &company, const QString &waybill)
{
    // The parameters bind in order: method, company, waybill, then the order number for
    // bizOrderId.
    const QString statement =
        QStringLiteral("update TB_Order_Object set trade_status=1\r\n,logistics_type=?\r\n"
                       ",logistics_company=?\r\n,logistics_id=?\r\nwhere bizOrderId=?");
    try {
        m_context.db.exec(statement, {method, company, waybill, orderNumber});
    } catch (const StoreError &error) {
        // Taobao has shipped the order: the row counts as shipped and the
        // batch goes on; the store's refusal is shown and traced.
        trace(QStringLiteral("ERR:") + statement + QStringLiteral(" -- ") +
              QStringList{method, company, waybill, orderNumber}.join(QLatin1Char('|')));
        m_context.prompt.message(error.message(), Prompt::Icon::Error);
    }
}
