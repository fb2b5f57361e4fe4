/*
 * Holds the simulated web login's state: accounts with their passwords, open sessions, a log of
 * login attempts, and switches that make pages misbehave. Counted switches hold a number of
 * remaining uses, which pageToShow, login, loseSession and the take methods spend one at a time as
 * they apply. On/off switches are flags that stay as set. readSwitches checks a JSON object into a
 * SwitchChange without touching any state, and applySwitches then changes only the switches
 * present, so a bad request changes nothing. Sessions are random hex ids mapped to member names; a
 * successful login creates one, and memberOf looks it up.
 */
#include "simweb.h"

#include <QRandomGenerator>

namespace {

// The only J_CheckCode accepted while the captcha is on. SliderDone is the only J_SliderDone value
// that counts as a finished slider.
const QString CheckCode = QStringLiteral("8888");
const QString SliderDone = QStringLiteral("1");

// The most uses a counted switch takes; more is surely a mistake.
constexpr qint64 MaxUses = 1000000;

// Any reason other than captcha and slider, including password, gets the last message.
QString messageFor(const QString &reason)
{
    if (reason == QLatin1String("captcha"))
        return QStringLiteral("验证码错误，请重新输入。");
    if (reason == QLatin1String("slider"))
        return QStringLiteral("请按住滑块，拖动到最右边，完成验证。");
    return QStringLiteral("您输入的密码和账户名不匹配，请重新输入。");
}

// Sixteen bytes from the system generator become a 32-character hex session id.
QByteArray newSessionId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex();
}

} // namespace

const QByteArray &SimWeb::SessionCookie()
{
    static const QByteArray name = "_tb_session";
    return name;
}

// Checks every entry before storing any, so one bad entry adds no account; the index in the error
// counts from 0. An empty password is allowed, but an empty member name is not. A member already
// known gets the new password.
bool SimWeb::addAccounts(const QJsonArray &accounts, QString *error)
{
    QList<QPair<QString, QString>> read;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const QJsonObject account = accounts.at(i).toObject();
        const QJsonValue member = account.value(QStringLiteral("member"));
        const QJsonValue password = account.value(QStringLiteral("password"));
        if (!member.isString() || member.toString().isEmpty() || !password.isString()) {
            *error = QStringLiteral("account %1 needs a \"member\" name and a \"password\", "
                                    "both text")
                         .arg(i);
            return false;
        }
        read.append({member.toString(), password.toString()});
    }
    for (const auto &account : read)
        m_passwords.insert(account.first, account.second);
    return true;
}

// Each known key points at either a counted slot or a flag slot of the local result; an unknown
// key fails. `*change` is written only when all keys pass.
bool SimWeb::readSwitches(const QJsonObject &object, SwitchChange *change, QString *error)
{
    SwitchChange result;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString &key = it.key();
        const QJsonValue value = it.value();
        std::optional<int> *count = nullptr;
        std::optional<bool> *flag = nullptr;
        if (key == QLatin1String("captcha"))
            count = &result.captcha;
        else if (key == QLatin1String("slider"))
            count = &result.slider;
        else if (key == QLatin1String("ie6"))
            count = &result.ie6;
        else if (key == QLatin1String("noform"))
            count = &result.noform;
        else if (key == QLatin1String("quicklogin"))
            flag = &result.quickLogin;
        else if (key == QLatin1String("unreachable"))
            flag = &result.unreachable;
        else if (key == QLatin1String("detailErrors"))
            count = &result.detailErrors;
        else if (key == QLatin1String("sessionLost"))
            count = &result.sessionLost;
        else if (key == QLatin1String("loading"))
            count = &result.loading;
        else if (key == QLatin1String("wrapPager"))
            flag = &result.wrapPager;
        else if (key == QLatin1String("morePages"))
            flag = &result.morePages;
        else if (key == QLatin1String("repeatLinks"))
            flag = &result.repeatLinks;
        else if (key == QLatin1String("consignNoButtons"))
            count = &result.consignNoButtons;
        else if (key == QLatin1String("consignFail"))
            count = &result.consignFail;
        if (count) {
            // toInteger gives -1 for a number that is not whole, and anything that is not a number
            // also becomes -1. So 3 is accepted, while 2.5, -1, "3" and 1000001 are all refused.
            const qint64 number = value.isDouble() ? value.toInteger(-1) : -1;
            if (number < 0 || number > MaxUses) {
                *error = QStringLiteral("\"%1\" must be a whole number from 0 to %2")
                             .arg(key)
                             .arg(MaxUses);
                return false;
            }
            *count = int(number);
        } else if (flag) {
            if (!value.isBool()) {
                *error = QStringLiteral("\"%1\" must be true or false").arg(key);
                return false;
            }
            *flag = value.toBool();
        } else {
            *error = QStringLiteral("unknown switch \"%1\"").arg(key);
            return false;
        }
    }
    *change = result;
    return true;
}

// value_or keeps the current value for each switch the change leaves out. For example,
// {"captcha":2} sets only m_captcha to 2.
void SimWeb::applySwitches(const SwitchChange &change)
{
    m_captcha = change.captcha.value_or(m_captcha);
    m_slider = change.slider.value_or(m_slider);
    m_ie6 = change.ie6.value_or(m_ie6);
    m_noform = change.noform.value_or(m_noform);
    m_quickLogin = change.quickLogin.value_or(m_quickLogin);
    m_detailErrors = change.detailErrors.value_or(m_detailErrors);
    m_sessionLost = change.sessionLost.value_or(m_sessionLost);
    m_loading = change.loading.value_or(m_loading);
    m_wrapPager = change.wrapPager.value_or(m_wrapPager);
    m_morePages = change.morePages.value_or(m_morePages);
    m_repeatLinks = change.repeatLinks.value_or(m_repeatLinks);
    m_consignNoButtons = change.consignNoButtons.value_or(m_consignNoButtons);
    m_consignFail = change.consignFail.value_or(m_consignFail);
}

// Shows the counters as they stand now, after any uses already spent.
QJsonObject SimWeb::switchesJson() const
{
    return QJsonObject{{QStringLiteral("captcha"), m_captcha},
                       {QStringLiteral("slider"), m_slider},
                       {QStringLiteral("ie6"), m_ie6},
                       {QStringLiteral("noform"), m_noform},
                       {QStringLiteral("quicklogin"), m_quickLogin},
                       {QStringLiteral("detailErrors"), m_detailErrors},
                       {QStringLiteral("sessionLost"), m_sessionLost},
                       {QStringLiteral("loading"), m_loading},
                       {QStringLiteral("wrapPager"), m_wrapPager},
                       {QStringLiteral("morePages"), m_morePages},
                       {QStringLiteral("repeatLinks"), m_repeatLinks},
                       {QStringLiteral("consignNoButtons"), m_consignNoButtons},
                       {QStringLiteral("consignFail"), m_consignFail}};
}

// Captcha and slider are shown while uses remain, but are not spent here. Each page shown spends
// one noform use and leaves out the form. For example, with noform at 2, the next two pages come
// without a form and the third has one.
WebPages::LoginPage SimWeb::pageToShow()
{
    WebPages::LoginPage page;
    page.captcha = m_captcha > 0;
    page.slider = m_slider > 0;
    if (m_noform > 0) {
        --m_noform;
        page.form = false;
    }
    return page;
}

// Spends nothing: it only repeats the current captcha and slider with the refusal's message.
WebPages::LoginPage SimWeb::pageAfterRefusal(const QString &reason) const
{
    WebPages::LoginPage page;
    page.captcha = m_captcha > 0;
    page.slider = m_slider > 0;
    page.message = messageFor(reason);
    return page;
}

// Checks in order and records the first failure as the reason; an unknown member fails as
// "password". Success spends one captcha use and one slider use, and an ie6 use takes precedence
// over quickLogin. For example, with captcha at 1, a right code and password log in, and the next
// login page has no captcha.
SimWeb::LoginOutcome SimWeb::login(const QHash<QString, QString> &form, const QDateTime &now)
{
    const QString member = form.value(QStringLiteral("TPL_username"));
    const auto account = m_passwords.constFind(member);
    LoginOutcome outcome;
    // The picture code and the slider are checked before the password, as
    // Taobao does: a wrong code says nothing about the password.
    if (m_captcha > 0 && form.value(QStringLiteral("J_CheckCode")) != CheckCode)
        outcome.reason = QStringLiteral("captcha");
    else if (m_slider > 0 && form.value(QStringLiteral("J_SliderDone")) != SliderDone)
        outcome.reason = QStringLiteral("slider");
    else if (account == m_passwords.constEnd() ||
             *account != form.value(QStringLiteral("TPL_password")))
        outcome.reason = QStringLiteral("password");
    // The login succeeds exactly when no check set a reason.
    outcome.ok = outcome.reason.isEmpty();

    if (outcome.ok) {
        m_captcha = qMax(0, m_captcha - 1);
        m_slider = qMax(0, m_slider - 1);
        if (m_ie6 > 0) {
            --m_ie6;
            outcome.target = Target::Ie6Notice;
        } else if (m_quickLogin) {
            outcome.target = Target::QuickLogin;
        }
        // Each successful login adds its own session, so one member can hold several sessions at
        // once.
        outcome.session = newSessionId();
        m_sessions.insert(outcome.session, member);
    }
    // Every attempt is logged, failed ones too, with the member name as typed and the `now` passed
    // in.
    m_logins.append(QJsonObject{{QStringLiteral("member"), member},
                                {QStringLiteral("time"), now.toString(Qt::ISODate)},
                                {QStringLiteral("ok"), outcome.ok},
                                {QStringLiteral("reason"), outcome.reason}});
    return outcome;
}

// An empty or unknown session gives an empty member.
QString SimWeb::memberOf(const QByteArray &session) const
{
    return session.isEmpty() ? QString() : m_sessions.value(session);
}

// Like the first page, but marked inPlace, and it spends no noform use.
WebPages::LoginPage SimWeb::pageInPlace() const
{
    WebPages::LoginPage page;
    page.captcha = m_captcha > 0;
    page.slider = m_slider > 0;
    page.inPlace = true;
    return page;
}

// Spends a use only when the session exists. Once it is removed, memberOf gives an empty member
// for that session.
bool SimWeb::loseSession(const QByteArray &session)
{
    if (m_sessionLost <= 0 || !m_sessions.contains(session))
        return false;
    --m_sessionLost;
    m_sessions.remove(session);
    return true;
}

// Each take method returns true and spends one use while its counter is above zero; at zero it
// returns false and leaves the counter as it is.
bool SimWeb::takeDetailError()
{
    if (m_detailErrors <= 0)
        return false;
    --m_detailErrors;
    return true;
}

bool SimWeb::takeLoading()
{
    if (m_loading <= 0)
        return false;
    --m_loading;
    return true;
}

bool SimWeb::takeConsignNoButtons()
{
    if (m_consignNoButtons <= 0)
        return false;
    --m_consignNoButtons;
    return true;
}

bool SimWeb::takeConsignFail()
{
    if (m_consignFail <= 0)
        return false;
    --m_consignFail;
    return true;
}
