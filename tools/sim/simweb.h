#pragma once

#include "weborders.h"
#include "webpages.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

// The state of Taobao's web side: the members who can log in, the sessions
// of those who did, the bought orders of the buyer accounts, the switches
// that make the login harder, send it elsewhere or trouble the order and
// consign pages,
// and the records of every login submit and every order page asked for.
// Kept in memory only: the accounts and bought orders come again from
// --web-accounts, --web-bought or the control endpoints at every start. Not
// thread-safe; the server serialises access.
class SimWeb
{
public:
    // Where an accepted login is sent.
    enum class Target { MemberHome, Ie6Notice, QuickLogin };

    struct LoginOutcome
    {
        bool ok = false;
        // Why it was refused: "password", "captcha" or "slider"; empty when accepted.
        QString reason;
        QByteArray session; // the new session's id (32 hexadecimal digits) when accepted
        Target target = Target::MemberHome;
    };

    // A change of the switches; what is not set stays as it is.
    struct SwitchChange
    {
        std::optional<int> captcha;
        std::optional<int> slider;
        std::optional<int> ie6;
        std::optional<int> noform;
        std::optional<bool> quickLogin;
        std::optional<bool> unreachable; // carried out by the server: it owns the listener
        // The order pages.
        std::optional<int> detailErrors;
        std::optional<int> sessionLost;
        std::optional<int> loading;
        std::optional<bool> wrapPager;
        std::optional<bool> morePages;
        std::optional<bool> repeatLinks;
        // The consign page.
        std::optional<int> consignNoButtons;
        std::optional<int> consignFail;
    };

    // The cookie that carries the session.
    static const QByteArray &SessionCookie();

    // Adds the accounts of a JSON array of {"member", "password"}; a member
    // already known gets the new password. Nothing is added when one is bad.
    bool addAccounts(const QJsonArray &accounts, QString *error);
    int accountCount() const { return int(m_passwords.size()); }

    // Reads a switch object; false with the reason when a key is unknown or a
    // value is not of its type and range.
    static bool readSwitches(const QJsonObject &object, SwitchChange *change, QString *error);
    void applySwitches(const SwitchChange &change);
    // The counted and on/off switches as JSON ("unreachable" is the server's).
    QJsonObject switchesJson() const;

    // The login page a browser asks for; takes one use of "noform".
    WebPages::LoginPage pageToShow();
    // The login page shown again after a refused submit, with its error line.
    WebPages::LoginPage pageAfterRefusal(const QString &reason) const;

    // Checks a submitted login form and records it; an accepted login opens
    // a session and takes one use of each counted switch that applied.
    LoginOutcome login(const QHash<QString, QString> &form, const QDateTime &now);

    // The member a session belongs to; empty for an unknown session.
    QString memberOf(const QByteArray &session) const;

    // The login page shown in place of an order page when the session is
    // missing or lost.
    WebPages::LoginPage pageInPlace() const;
    // Takes one use of "sessionLost" for an open session and ends it: from
    // now on its cookie counts for nothing. False when the switch is off or
    // the session is not open.
    bool loseSession(const QByteArray &session);
    // Each takes one use of "detailErrors" or "loading"; false when it is off.
    bool takeDetailError();
    bool takeLoading();
    bool wrapPager() const { return m_wrapPager; }
    bool morePages() const { return m_morePages; }
    bool repeatLinks() const { return m_repeatLinks; }
    // Each takes one use of "consignNoButtons" or "consignFail"; false when it is off.
    bool takeConsignNoButtons();
    bool takeConsignFail();

    // The bought orders (see BoughtOrders::add).
    bool addBought(const QJsonArray &orders, QString *error) { return m_bought.add(orders, error); }
    const BoughtOrders &bought() const { return m_bought; }

    // Every request for an order list, detail or consign page: time, method,
    // path, query and body as sent, and the member of its session; a posted
    // consign form also with its fields decoded.
    void recordFetch(const QJsonObject &fetch) { m_fetches.append(fetch); }
    const QJsonArray &fetches() const { return m_fetches; }

    // Every login submit: member, time, ok, reason; never the password.
    const QJsonArray &logins() const { return m_logins; }

private:
    QMap<QString, QString> m_passwords; // by member name
    QHash<QByteArray, QString> m_sessions;
    int m_captcha = 0;
    int m_slider = 0;
    int m_ie6 = 0;
    int m_noform = 0;
    bool m_quickLogin = false;
    int m_detailErrors = 0;
    int m_sessionLost = 0;
    int m_loading = 0;
    bool m_wrapPager = false;
    bool m_morePages = false;
    bool m_repeatLinks = false;
    int m_consignNoButtons = 0;
    int m_consignFail = 0;
    QJsonArray m_logins;
    BoughtOrders m_bought;
    QJsonArray m_fetches;
};
