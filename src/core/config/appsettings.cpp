/*
 * Builds AppSettings from built-in defaults, overlaid by an INI file, and writes them back. Two
 * tables of pointers into one AppSettings object drive both load and save, one for texts and one
 * for whole-number pauses, so each listed key is read and written under the same section/key name.
 * Loading starts from defaults() and replaces a member only when the file supplies a usable value.
 * Saving first empties the file as owner-only, then writes every listed key. validationError
 * leaves all checking to the cipher settings.
 */
#include "appsettings.h"

#include "privatefile.h"

#include <QFile>
#include <QSettings>
#include <QStringList>

namespace {

// QSettings reads a value with a comma as a list; such values are texts here.
QString readText(const QSettings &settings, const QString &key, const QString &fallback)
{
    // An absent key gives an invalid QVariant, so the fallback stays. A value such as "a, b" comes
    // back as the list ["a", " b"] and is joined back with a comma. A plain text is trimmed of the
    // blanks around it.
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return fallback;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString().trimmed();
}

} // namespace

QString WebHosts::tmallTitleMarker() const
{
    // With the default domain this gives "title=天猫tmall.com".
    return QStringLiteral("title=天猫") + tmallTitleDomain;
}

QString WebHosts::bareOrigin(const QString &origin)
{
    QString text = origin.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QString TopSettings::secretFor(const QString &appkey) const
{
    // The emptiness check keeps an empty appkey from matching an empty appkeyB; such an appkey
    // gets secretA.
    return (!appkeyB.isEmpty() && appkey == appkeyB) ? secretB : secretA;
}

QString TopSettings::secretKeyFor(const QString &appkey) const
{
    // This makes the same choice as secretFor, so the key name returned here names the file key of
    // the secret that secretFor returns.
    return (!appkeyB.isEmpty() && appkey == appkeyB) ? QStringLiteral("secret_b")
                                                     : QStringLiteral("secret_a");
}

AppSettings AppSettings::defaults()
{
    // Neither secret nor any help address is set here, so only the file can supply them. The
    // pauses keep their in-class initial values.
    AppSettings s;
    s.web.loginHost = QStringLiteral("https://login.taobao.com");
    s.web.memberHost = QStringLiteral("http://member1.taobao.com");
    s.web.homeHost = QStringLiteral("http://i.taobao.com");
    s.web.tradeHost = QStringLiteral("http://trade.taobao.com");
    s.web.tmallTradeHost = QStringLiteral("http://trade.tmall.com");
    s.web.tradeArchiveHost = QStringLiteral("http://tradearchive.taobao.com");
    s.web.buyerTradeHost1 = QStringLiteral("http://buyertrade.taobao.com");
    s.web.buyerTradeHost2 = QStringLiteral("http://buyertrade2.taobao.com");
    s.web.logisticsHost = QStringLiteral("http://wuliu.taobao.com");
    s.web.oauthHost = QStringLiteral("https://oauth.taobao.com");
    s.web.tmallTitleDomain = QStringLiteral("tmall.com");
    s.top.url = QStringLiteral("https://eco.taobao.com/router/rest");
    s.top.appkeyA = QStringLiteral("59463185");
    s.top.appkeyB = QStringLiteral("73941602");
    s.cipher = CipherSettings::defaults();
    s.tools.calculator = QStringLiteral("xcalc");
    return s;
}

namespace {

// One entry per key of the file: section/key and the member it fills.
struct Entry
{
    const char *key;
    // Points into the AppSettings object that entries() was given, so it is usable only while that
    // object lives.
    QString *value;
};

// The pauses and intervals, kept as numbers.
struct NumberEntry
{
    const char *key;
    int *value;
};

QList<NumberEntry> numberEntries(AppSettings &s)
{
    return {
        {"web/detail_pause_ms", &s.web.detailPauseMs},
        {"web/click_pause_ms", &s.web.clickPauseMs},
        {"web/answer_pause_ms", &s.web.answerPauseMs},
        {"web/detail_interval_ms", &s.web.detailIntervalMs},
        {"top/page_interval_ms", &s.top.pageIntervalMs},
    };
}

// Built anew for each object so that the pointers address that object's members; load and save
// both walk it in this order.
QList<Entry> entries(AppSettings &s)
{
    return {
        {"web/login_host", &s.web.loginHost},
        {"web/member_host", &s.web.memberHost},
        {"web/home_host", &s.web.homeHost},
        {"web/trade_host", &s.web.tradeHost},
        {"web/tmall_trade_host", &s.web.tmallTradeHost},
        {"web/trade_archive_host", &s.web.tradeArchiveHost},
        {"web/buyer_trade_host1", &s.web.buyerTradeHost1},
        {"web/buyer_trade_host2", &s.web.buyerTradeHost2},
        {"web/logistics_host", &s.web.logisticsHost},
        {"web/oauth_host", &s.web.oauthHost},
        {"web/tmall_title_marker", &s.web.tmallTitleDomain},
        {"top/url", &s.top.url},
        {"top/appkey_a", &s.top.appkeyA},
        {"top/secret_a", &s.top.secretA},
        {"top/appkey_b", &s.top.appkeyB},
        {"top/secret_b", &s.top.secretB},
        {"cipher/alphabet", &s.cipher.alphabet},
        {"cipher/prefix1", &s.cipher.prefix1},
        {"cipher/prefix2", &s.cipher.prefix2},
        {"cipher/prefix3", &s.cipher.prefix3},
        {"cipher/prefix4", &s.cipher.prefix4},
        {"cipher/suffix", &s.cipher.suffix},
        {"tools/calculator", &s.tools.calculator},
        {"help/help_url", &s.help.helpUrl},
        {"help/website_url", &s.help.websiteUrl},
        {"help/feedback_url", &s.help.feedbackUrl},
        {"help/update_url", &s.help.updateUrl},
    };
}

} // namespace

AppSettings AppSettings::load(const QString &iniFile)
{
    // Starting from the defaults means a missing file behaves like a file that lacks every key.
    AppSettings s = defaults();
    if (!QFile::exists(iniFile))
        return s;
    const QSettings file(iniFile, QSettings::IniFormat);
    // Each member's current default is passed as the fallback, so a key the file lacks leaves that
    // member unchanged.
    for (const Entry &entry : entries(s))
        *entry.value = readText(file, QString::fromLatin1(entry.key), *entry.value);
    // A pause that is not a whole number of at least 0 keeps its default.
    for (const NumberEntry &entry : numberEntries(s)) {
        bool ok = false;
        // The empty fallback makes a missing key fail toInt, so ok is false and the initial value
        // remains. Texts such as "1.5" or "abc" fail the same way, and "-5" is refused by the
        // range check.
        const int value = readText(file, QString::fromLatin1(entry.key), QString()).toInt(&ok);
        if (ok && value >= 0)
            *entry.value = value;
    }
    return s;
}

bool AppSettings::save(const QString &iniFile, QString *errorMessage) const
{
    // The file is emptied and limited to its owner before QSettings writes into it; when that
    // fails, nothing is written.
    if (!resetPrivateFile(iniFile, errorMessage))
        return false;

    // entries() needs a non-const object, so a copy of this const one supplies the pointers; they
    // are only read through.
    AppSettings copy = *this;
    QSettings out(iniFile, QSettings::IniFormat);
    for (const Entry &entry : entries(copy))
        out.setValue(QString::fromLatin1(entry.key), *entry.value);
    for (const NumberEntry &entry : numberEntries(copy))
        out.setValue(QString::fromLatin1(entry.key), *entry.value);
    // sync() writes now, so status() reports a failure of this save rather than of a later flush.
    out.sync();
    if (out.status() != QSettings::NoError) {
        if (errorMessage)
            *errorMessage = QStringLiteral("cannot write %1").arg(iniFile);
        return false;
    }
    return true;
}

QString AppSettings::validationError() const
{
    // Hosts, keys, secrets and pauses are accepted as they stand; only the cipher settings are
    // checked.
    return cipher.validationError();
}
