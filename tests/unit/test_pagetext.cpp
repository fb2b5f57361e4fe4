// A page's text: the bytes as sent, decoded by the charset the page declares.

#include "taobao/pagetext.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace {

// The marker mixes Chinese text with ASCII markup, so a page decoded with the wrong charset fails
// the contains check below.
const QString Marker = QStringLiteral("<DT>物流公司：</DT><DD class=short-dd-nick title=卖家>");

TEST(PageTextTest, DecodesByTheDeclaredCharset)
{
    const QByteArray gbkPage = Gbk::encode(Marker);
    const QByteArray utf8Page = Marker.toUtf8();
    // Each case pairs raw page bytes and a Content-Type header with the charset name
    // declaredCharset must report, in lower case even where the header spells it otherwise.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QByteArray contentType;
        QByteArray charset;
    } cases[] = {
        {"header", gbkPage, "text/html; charset=GBK", "gbk"},
        {"quoted header", utf8Page, "text/html; Charset=\"UTF-8\"", "utf-8"},
        {"header wins over meta", gbkPage + "<meta charset=utf-8>", "text/html;charset=gb2312",
         "gb2312"},
        {"meta charset", "<meta charset=\"utf-8\">" + utf8Page, "text/html", "utf-8"},
        {"meta http-equiv",
         "<META http-equiv=Content-Type content=\"text/html; charset=gbk\">" + gbkPage, "", "gbk"},
        {"nothing declared", gbkPage, "", ""},
        {"unknown name", gbkPage, "text/html; charset=no-such-set", "no-such-set"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(declaredCharset(c.bytes, c.contentType), c.charset);
        // For the cases with no usable name the bytes are GBK, so this passes only if decodePage
        // still recovers the marker from them.
        EXPECT_TRUE(decodePage(c.bytes, c.contentType).contains(Marker));
    }
}

} // namespace
