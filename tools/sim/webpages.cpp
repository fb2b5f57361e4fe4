/*
 * Builds the web pages as GBK-encoded HTML and reads what a browser sends back. Each page function
 * fills document() with its body and passes the whole text through toGbk last, so the bytes match
 * the charset that the meta line and ContentType declare. readForm decodes posted fields with the
 * same charset through formText, and cookieValue picks one cookie out of a Cookie header.
 */
#include "webpages.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace WebPages {

// Must agree with the charset named in document's meta line.
const char *const ContentType = "text/html; charset=GBK";

QString document(const QString &title, const QString &body)
{
    // Title and body go in unescaped, so callers escape member text themselves. The two-argument
    // arg fills both in one pass, so a "%2" inside the title is not replaced again.
    return QStringLiteral("<!DOCTYPE html>\n"
                          "<html>\n<head>\n"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">\n"
                          "<title>%1</title>\n"
                          "</head>\n<body>\n%2</body>\n</html>\n")
        .arg(title, body);
}

namespace {

// The picture code as an inline image, so that a person trying the demo can
// read it; the code is always 8888.
QString captchaImage()
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"30\">"
                           "<rect width=\"100\" height=\"30\" fill=\"#eee\"/>"
                           "<text x=\"20\" y=\"22\" font-size=\"20\" fill=\"#333\">8888</text>"
                           "</svg>";
    // A base64 data URL puts the picture inside the page, so showing it needs no second request.
    return QStringLiteral("data:image/svg+xml;base64,") + QString::fromLatin1(svg.toBase64());
}

// One name or value of a posted form.
QString formText(QByteArray piece)
{
    // '+' is replaced before percent decoding, so a blank sent as "+" becomes a space while "%2B"
    // still decodes to a literal plus.
    piece.replace('+', ' ');
    QStringDecoder decoder("GBK");
    // Percent decoding first yields the raw GBK bytes, which are decoded as text only as a whole,
    // so the bytes of one character stay together.
    const QString text = decoder.decode(QByteArray::fromPercentEncoding(piece));
    return text;
}

} // namespace

QByteArray loginPage(const LoginPage &page)
{
    QString body = QStringLiteral("<div class=\"login-box\">\n"
                                  "<h3 class=\"login-title\">密码登录</h3>\n");
    // Written as Taobao's own page writes it, the id without quotes.
    if (page.inPlace)
        body += QStringLiteral("<div style=\"display: none\" id=j_message class=\"login-msg msg\">"
                               "</div>\n");
    // The message is HTML-escaped, so markup in it shows as plain text.
    if (!page.message.isEmpty())
        body += QStringLiteral("<div id=\"J_Message\" class=\"error\">%1</div>\n")
                    .arg(page.message.toHtmlEscaped());
    // Without a form the page has only the notice and no input fields, and it returns before any
    // of them are added.
    if (!page.form) {
        body += QStringLiteral("<div class=\"login-unavailable\">登录服务暂时不可用，请稍后再试。"
                               "</div>\n</div>\n");
        return toGbk(document(QStringLiteral("淘宝网 - 登录"), body));
    }
    body += QStringLiteral(
        "<form id=\"J_Form\" name=\"loginForm\" method=\"post\" action=\"/member/login.jhtml\">\n"
        "<label for=\"TPL_username\">账户名</label>\n"
        "<input id=\"TPL_username\" name=\"TPL_username\" type=\"text\">\n"
        "<label for=\"TPL_password\">登录密码</label>\n"
        "<input id=\"TPL_password\" name=\"TPL_password\" type=\"password\">\n");
    if (page.captcha)
        body += QStringLiteral("<div id=\"J_CheckCodeBox\">\n"
                               "<label for=\"J_CheckCode\">请输入验证码</label>\n"
                               "<input id=\"J_CheckCode\" name=\"J_CheckCode\" type=\"text\">\n"
                               "<img id=\"J_CheckCodeImg\" alt=\"验证码\" width=\"100\" "
                               "height=\"30\" src=\"%1\">\n"
                               "</div>\n")
                    .arg(captchaImage());
    // Pressing the slider sets the hidden J_SliderDone to "1" by script, so the posted form
    // carries it; otherwise it posts empty.
    if (page.slider)
        body += QStringLiteral(
            "<div id=\"nc_1_wrapper\">\n"
            "<span class=\"nc-lang-cnt\">请按住滑块，拖动到最右边</span>\n"
            "<span id=\"nc_1_n1z\" class=\"btn_slide\" "
            "onmousedown=\"document.getElementById('J_SliderDone').value='1';"
            "this.parentNode.className='nc-done';\">&gt;&gt;</span>\n"
            "</div>\n"
            "<input id=\"J_SliderDone\" name=\"J_SliderDone\" type=\"hidden\" value=\"\">\n");
    body += QStringLiteral(
        "<input id=\"J_SafeLoginCheck\" name=\"J_SafeLoginCheck\" type=\"checkbox\">\n"
        "<label for=\"J_SafeLoginCheck\">安全控件登录</label>\n"
        "<button id=\"J_SubmitStatic\" type=\"submit\">登 录</button>\n"
        "</form>\n</div>\n");
    return toGbk(document(QStringLiteral("淘宝网 - 登录"), body));
}

QByteArray memberHome(const QString &member)
{
    return toGbk(document(QStringLiteral("我的淘宝"),
                          QStringLiteral("<h1 class=\"mt-title\">我的淘宝</h1>\n"
                                         "<div class=\"mt-user\">您好，<span id=\"J_MemberNick\" "
                                         "class=\"s-name\">%1</span></div>\n")
                              .arg(member.toHtmlEscaped())));
}

QByteArray homePage(const QString &member)
{
    return toGbk(document(QStringLiteral("淘宝网 - 淘！我喜欢"),
                          QStringLiteral("<div class=\"site-nav\">亲，欢迎来淘宝！<span "
                                         "id=\"J_MemberNick\" class=\"s-name\">%1</span> "
                                         "<a href=\"/my_taobao.htm\">我的淘宝</a></div>\n")
                              .arg(member.toHtmlEscaped())));
}

QByteArray ie6Page()
{
    return toGbk(document(QStringLiteral("淘宝网 - 浏览器升级提示"),
                          QStringLiteral("<div class=\"ie6-notice\">您的浏览器版本太低，"
                                         "请升级浏览器后再访问淘宝网。</div>\n")));
}

QByteArray toGbk(const QString &html)
{
    QStringEncoder encoder("GBK");
    const QByteArray whole = encoder.encode(html);
    // Fast path: when the whole text encodes cleanly, no per-character work is done.
    if (!encoder.hasError())
        return whole;
    // Character by character: the encoder only says that something failed.
    QByteArray bytes;
    for (qsizetype i = 0; i < html.size(); ++i) {
        // A surrogate pair is encoded as one unit so it becomes a single reference; for example,
        // U+1F600 becomes "&#128512;". A high surrogate at the very end is taken alone.
        const qsizetype length = html.at(i).isHighSurrogate() && i + 1 < html.size() ? 2 : 1;
        const QString character = html.mid(i, length);
        // A fresh encoder for each character keeps an earlier failure's error flag from marking
        // later characters.
        QStringEncoder one("GBK");
        const QByteArray encoded = one.encode(character);
        if (one.hasError())
            bytes += "&#" + QByteArray::number(character.toUcs4().value(0)) + ';';
        else
            bytes += encoded;
        // Skips the low surrogate that was already handled with its pair.
        i += length - 1;
    }
    return bytes;
}

QHash<QString, QString> readForm(const QByteArray &body)
{
    QHash<QString, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        // Skips the empty pieces left by "&&" or by a leading or trailing "&".
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QString name = formText(equals < 0 ? pair : pair.left(equals));
        // The first value of a name is kept. A piece without "=" gets a null value.
        if (!fields.contains(name))
            fields.insert(name, equals < 0 ? QString() : formText(pair.mid(equals + 1)));
    }
    return fields;
}

QByteArray cookieValue(const QByteArray &header, const QByteArray &name)
{
    for (const QByteArray &piece : header.split(';')) {
        const QByteArray cookie = piece.trimmed();
        const qsizetype equals = cookie.indexOf('=');
        // equals > 0 skips pieces that have no name. Names match exactly and case-sensitively, the
        // first match wins, and the value is returned as written.
        if (equals > 0 && cookie.left(equals) == name)
            return cookie.mid(equals + 1);
    }
    return QByteArray();
}

} // namespace WebPages
