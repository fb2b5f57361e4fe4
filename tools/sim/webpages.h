#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The pages of Taobao's web side as the stand-in serves them, and the two
// things it reads from a browser's request: a posted form and a cookie.
// Pages are GBK bytes, as Taobao's are; a browser then posts its forms in GBK.
namespace WebPages {

// The Content-Type of every page.
extern const char *const ContentType;

// What the mini login page shows.
struct LoginPage
{
    bool form = true;     // false: the login is unavailable, no fields at all
    bool captcha = false; // the picture code and its field J_CheckCode
    bool slider = false;  // the slider and its hidden field J_SliderDone
    QString message;      // the error line; empty: none
    // Shown in place of a page that needs a session: carries the hidden
    // message line by which the program tells a lost session.
    bool inPlace = false;
};

// An HTML document of the stand-in's style, with the GBK charset declared.
QString document(const QString &title, const QString &body);

QByteArray loginPage(const LoginPage &page);
// "我的淘宝" of the logged-in member.
QByteArray memberHome(const QString &member);
// The front page, greeting the member.
QByteArray homePage(const QString &member);
// The notice that the browser is too old.
QByteArray ie6Page();

// GBK bytes of an HTML text; a character GBK cannot hold becomes a numeric
// character reference, so nothing turns into a question mark.
QByteArray toGbk(const QString &html);

// An application/x-www-form-urlencoded body as a browser sends it from a
// GBK page: names and values percent-decoded to bytes, '+' as a blank, the
// bytes read as GBK. A name given twice keeps its first value.
QHash<QString, QString> readForm(const QByteArray &body);

// The value of cookie `name` in one Cookie header ("a=1; b=2"); empty when
// it is not there.
QByteArray cookieValue(const QByteArray &header, const QByteArray &name);

} // namespace WebPages
