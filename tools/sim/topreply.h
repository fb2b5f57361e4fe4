#pragma once

#include <QByteArray>
#include <QString>

// A refusal as TOP answers it: a platform code and message, and for
// business refusals a sub code and sub message.
struct TopError
{
    int code = 0;
    QString msg;
    QString subCode;
    QString subMsg;

    // <error_response><code>…</code><msg>…</msg>[<sub_code>…</sub_code><sub_msg>…</sub_msg>]</error_response>
    QByteArray toXml() const;

    static TopError missingMethod();
    static TopError invalidMethod(const QString &method);
    static TopError missingSignature();
    static TopError invalidSignature();
    static TopError missingSession();
    static TopError invalidSession();
    static TopError missingTimestamp();
    static TopError invalidTimestamp();
    static TopError missingAppKey();
    static TopError invalidAppKey();
    static TopError missingArgument(const QString &name);
    static TopError invalidArgument(const QString &name, const QString &why);
    // The rate limit refusal; its sub message names the seconds left.
    static TopError banned(int seconds);
    // A refusal of the shop's business logic (code 15).
    static TopError business(const QString &subCode, const QString &subMsg);
};

// Builds the XML of a successful reply: the declaration, then
// <NAME_response>body</NAME_response> where NAME is the method without
// "taobao." and with "_" for ".".
QByteArray topSuccessXml(const QString &method, const QString &body);

// `text` with the XML special characters written as entities.
QString xmlText(const QString &text);
// <name>text</name> with the text escaped.
QString xmlElement(const QString &name, const QString &text);
