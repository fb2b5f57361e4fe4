#pragma once

#include "simshop.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// Taobao's consign page ("发货") for one sold trade, as the stand-in serves
// it, and the checks of its posted form. The program drives the page by
// script: it fills every input whose outer HTML holds "identcode" (any letter
// case), clicks the links "自己联系物流" and "其他物流公司", writes the waybill
// into "offlineMailNo" + CODE (or "logis:other"), picks an option of
// "logis:LeSelector" and clicks a confirm button found by id or by its whole
// outer HTML. So those ids, texts and the two buttons written without an id
// are byte for byte what the program looks for.
namespace ConsignPage {

// A logistics company of the page: a listed one (code and name, its own
// waybill input and confirm button) or one of the drop-down list of the
// other companies (Taobao's company id as the option's value, and its name).
struct Company
{
    QString code;
    QString name;
};

// The listed companies, in the page's order: ZTO, YTO, STO, SF, YUNDA, EMS,
// JT, DBL, HTKY, POSTB (the codes the TOP shipping calls take).
const QList<Company> &listed();
// The drop-down list of the other companies: 5000000110730 京东快递, 504
// 天天快递, 1207 优速快递, 103 宅急送.
const QList<Company> &others();

// The values a posted consign form carries.
struct Form
{
    QString tradeId;
    QString logisType; // a listed code, "OTHER" or "noLogis"
    QString mailNo;
    QString companyId; // the chosen option's value, for "OTHER"
    QString identCode1;
    QString identCode2;

    static Form read(const QHash<QString, QString> &fields);
};

// The shipment a form asks for, or why it cannot be made. The trade's own
// checks (its shop, status and refusals) are the caller's.
struct Decision
{
    QString refusal; // empty: ship
    QString companyCode;
    QString outSid;
};
Decision decide(const Form &form);

// The page of `trade`. `buttons` false leaves out every confirm button but
// the general one ("确定"), as a page whose buttons did not load.
QByteArray page(const SimTrade &trade, bool buttons);
// The answer to a shipment made.
QByteArray success(const QString &tid);
// The answer to a refused one: "操作失败：" and the reason.
QByteArray failure(const QString &reason);
// The answer for a trade the member may not ship, or that does not exist.
QByteArray notFound(const QString &tid);

} // namespace ConsignPage
