#pragma once

#include "crypto/ciphersettings.h"

#include <QString>

// The Taobao page hosts, each a full origin "scheme://host[:port]".
struct WebHosts
{
    QString loginHost;
    QString memberHost;
    QString homeHost;
    QString tradeHost;
    QString tmallTradeHost;
    QString tradeArchiveHost;
    QString buyerTradeHost1;
    QString buyerTradeHost2;
    QString logisticsHost;
    QString oauthHost;
    // The Tmall site's name as the Tmall page header writes it after "title=天猫".
    QString tmallTitleDomain;

    // The whole marker that tells a Tmall detail page.
    QString tmallTitleMarker() const;
    // An origin as the settings hold it, without a closing "/", ready for a
    // path to follow.
    static QString bareOrigin(const QString &origin);

    // The fixed pauses of the web workflows, in milliseconds: before a detail
    // page is read, after a link click on the consign page, before the
    // consign page's answer is read. Tests and the demo may shorten them.
    int detailPauseMs = 1000;
    int clickPauseMs = 1000;
    int answerPauseMs = 2000;
    // The tick of the detail loop: the wait before each detail page is
    // requested. Tests may shorten it.
    int detailIntervalMs = 100;
};

// The TOP open platform: where requests go and the two applications' keys and
// secrets. An account whose app key is appkeyB signs with secretB, every
// other account with secretA.
struct TopSettings
{
    QString url;
    QString appkeyA;
    QString secretA;
    QString appkeyB;
    QString secretB;

    // The wait between two pages of the sold-trades download, in
    // milliseconds. Tests and the demo may shorten it.
    int pageIntervalMs = 1000;

    QString secretFor(const QString &appkey) const;
    // The key of parcelon.ini's [top] that holds that secret.
    QString secretKeyFor(const QString &appkey) const;
};

struct ToolSettings
{
    QString calculator; // the command that starts a calculator
};

// Where the help menu's entries lead; an empty address leaves the entry
// without a target.
struct HelpSettings
{
    QString helpUrl;
    QString websiteUrl;
    QString feedbackUrl;
    QString updateUrl;
};

// Everything parcelon.ini holds. A missing file or key means the built-in
// default.
class AppSettings
{
public:
    static AppSettings defaults();
    // Reads the file; keys it lacks keep their defaults.
    static AppSettings load(const QString &iniFile);

    // Writes every key, the file readable by its owner only (it holds secrets).
    bool save(const QString &iniFile, QString *errorMessage = nullptr) const;

    // Empty when the settings can be used, else a message naming the bad key.
    QString validationError() const;

    WebHosts web;
    TopSettings top;
    CipherSettings cipher;
    ToolSettings tools;
    HelpSettings help;
};
