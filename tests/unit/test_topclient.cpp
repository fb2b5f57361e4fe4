/*
 * Tests TopClient, which builds signed form requests for the platform's REST gateway, posts them
 * through a TopTransport and turns each answer into reply text. ScriptedTransport stands in for
 * the network: it records every post and returns the scripted replies in order. FixedClock pins
 * the time stamp, and DebugLog collects the visible log lines. The tests follow a call from the
 * caller's name=value lines through sorting, signing, form escaping and posting. They then check
 * that the answer is the gateway's own reply for the method and that fixedErrorReply takes its
 * place otherwise. The static helpers for signing, escaping, error reading and log masking are
 * checked with worked cases.
 */
#include "fixedclock.h"
#include "session/debuglog.h"
#include "top/topclient.h"
#include "top/toptransport.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <vector>

namespace {

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Fixed credentials, so expected signatures can be computed here without the program's signer.
const QString Secret = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString Session = QStringLiteral("6102a1b2c3d4e5f6session");
const QString AppKey = QStringLiteral("59463185");
// This URL is only recorded and logged, since every post goes to ScriptedTransport instead of the
// network.
const QString Url = QStringLiteral("http://127.0.0.1:9/router/rest");

// Reference signature: MD5 over the UTF-8 bytes, as upper-case hex, in the form the requests
// carry.
QString md5Upper(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

// Answers every post with the next scripted reply and keeps what was posted.
class ScriptedTransport : public TopTransport
{
public:
    struct Post
    {
        QString url;
        QByteArray body;
        int timeoutMs = 0;
    };

    // Returns the reply whose index matches this post's position, or an empty TopHttpReply when
    // none are scripted. A post beyond a non-empty script makes at() throw std::out_of_range.
    TopHttpReply post(const QString &url, const QByteArray &body, int timeoutMs) override
    {
        posts.push_back({url, body, timeoutMs});
        return replies.empty() ? TopHttpReply{} : replies.at(posts.size() - 1);
    }

    std::vector<TopHttpReply> replies;
    std::vector<Post> posts;
};

class TopClientTest : public ::testing::Test
{
protected:
    // client is declared after transport, log and clock, so those exist before client is built
    // from references to them.
    TopClientTest() : client(transport, log, clock, Url)
    {
        client.setCredentials({Session, AppKey, Secret});
    }

    ScriptedTransport transport;
    DebugLog log;
    // A computer on Beijing time.
    FixedClock clock{QDateTime(QDate(2013, 1, 5), QTime(8, 7, 9), Qt::OffsetFromUTC,
                               TopClient::BeijingOffsetSeconds)};
    TopClient client;
};

// --- Signing -----------------------------------------------------------------

TEST(SignTopRequest, WorkedExample)
{
    // The signer takes the request as name=value lines, each ending in CRLF.
    const QString joined = q("format=xml\r\nmethod=taobao.trades.sold.get\r\nv=2.0\r\n");
    const QString signature = TopClient::SignTopRequest(joined, Secret);
    // Signing drops each line's first '=' and its CRLF, then wraps the text in the secret on both
    // sides before MD5.
    EXPECT_EQ(signature,
              md5Upper(Secret + q("formatxmlmethodtaobao.trades.sold.getv2.0") + Secret));
    // Worked out once outside the program with md5sum.
    EXPECT_EQ(signature, q("DF26776C33C9FDCE17A428E87DBC50C7"));
}

TEST(SignTopRequest, OnlyTheSeparatorAfterTheNameIsLeftOut)
{
    struct Case
    {
        const char *joined, *signedText;
    };
    // Only the first '=' of a line goes: a later '=', even a value that is itself '=', stays
    // signed. A line with an empty value still signs its name, since SignTopRequest itself drops
    // nothing.
    const Case cases[] = {
        {"memo=a=b\r\n", "memoa=b"},
        {"memo==\r\nv=2.0\r\n", "memo=v2.0"},
        {"flag=\r\nmemo=\r\n", "flagmemo"},
        {"timestamp=2013-01-05 08:07:09\r\n", "timestamp2013-01-05 08:07:09"},
        // Non-ASCII text is signed over its UTF-8 bytes.
        {"memo=发货\r\n", "memo发货"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TopClient::SignTopRequest(q(c.joined), Secret),
                  md5Upper(Secret + q(c.signedText) + Secret))
            << c.joined;
    }
}

TEST_F(TopClientTest, SignedRequestIsSortedWithTheSignatureLast)
{
    // The values are signed as they are, text, "&", "=", "+" and "%" included:
    // the gateway signs what it reads after decoding the form.
    const QStringList request =
        client.signedRequest({q("tid=123456789"), q("flag=3"), q("memo=发货 a&b=c+d%e"),
                              q("empty="), q("method=taobao.trade.memo.add")});
    // app_key, format, session, sign_method, timestamp and v are added to the caller's lines, and
    // all are sorted by name. sign is appended after sorting, so it is never part of its own
    // input.
    const QStringList expected = {
        q("app_key=59463185"),
        q("flag=3"),
        q("format=xml"),
        q("memo=发货 a&b=c+d%e"),
        q("method=taobao.trade.memo.add"),
        q("session=6102a1b2c3d4e5f6session"),
        q("sign_method=md5"),
        q("tid=123456789"),
        q("timestamp=2013-01-05 08:07:09"),
        q("v=2.0"),
        // md5 of the secret, each name and its value in name order, and the
        // secret again, computed here without the program's signer; the
        // parameter without a value is neither sent nor signed.
        q("sign=") + md5Upper(Secret +
                              q("app_key59463185flag3formatxmlmemo发货 a&b=c+d%emethodtaobao.trade."
                                "memo.addsession6102a1b2c3d4e5f6sessionsign_methodmd5tid123456789"
                                "timestamp2013-01-05 08:07:09v2.0") +
                              Secret),
    };
    EXPECT_EQ(request, expected);
}

// The platform takes the time stamp in Beijing time, whatever the zone of the
// computer.
TEST(TopTimestamp, IsBeijingTimeWhateverTheComputersZone)
{
    // 00:07:09 UTC plus eight hours is 08:07:09. The same text must come out for every computer
    // offset, including -5, where the local date is the day before.
    const QDateTime noonUtc(QDate(2024, 5, 20), QTime(0, 7, 9), Qt::UTC);
    for (const int offsetHours : {0, -5, 8, 13}) {
        EXPECT_EQ(TopClient::timestampOf(noonUtc.toOffsetFromUtc(offsetHours * 3600)),
                  q("2024-05-20 08:07:09"))
            << offsetHours;
    }
}

TEST_F(TopClientTest, SortIgnoresLetterCaseAndComparesWholeLines)
{
    // Empty credentials leave session and app_key without values, so they drop out like any other
    // empty parameter.
    client.setCredentials({});
    const QStringList request = client.signedRequest(
        {q("Zeta=1"), q("alpha=2"), q("page_size=100"), q("page_no=1"), q("tid=9"),
         q("status=WAIT_SELLER_SEND_GOODS"), q("start_created=x")});
    QStringList names;
    for (const QString &line : request)
        names << line.section(QLatin1Char('='), 0, 0);
    // The order is case-insensitive, so Zeta sorts after v, and sign still comes last.
    const QStringList expected = {
        q("alpha"),         q("format"), q("page_no"), q("page_size"), q("sign_method"),
        q("start_created"), q("status"), q("tid"),     q("timestamp"), q("v"),
        q("Zeta"),          q("sign"),
    };
    EXPECT_EQ(names, expected);
    // An empty session and app key are left out, as every empty value is.
    EXPECT_FALSE(request.contains(q("session=")));
    EXPECT_FALSE(request.contains(q("app_key=")));
}

TEST_F(TopClientTest, PostsTheSignedLinesAsAnEscapedForm)
{
    // A 200 carrying the memo method's own response element, so the call accepts it.
    transport.replies = {{200, QByteArrayLiteral("<trade_memo_add_response/>"), {}}};
    const QStringList own = {q("tid=42"), q("memo=a=b"), q("flag=0"),
                             q("method=taobao.trade.memo.add")};
    client.call(own);

    ASSERT_EQ(transport.posts.size(), 1u);
    const ScriptedTransport::Post &post = transport.posts.front();
    EXPECT_EQ(post.url, Url);
    EXPECT_EQ(post.timeoutMs, TopClient::ReadTimeoutMs);
    // The read timeout passed to the transport is 3500 ms, the value the time-out message below
    // repeats.
    EXPECT_EQ(post.timeoutMs, 3500);

    const QString signature =
        md5Upper(Secret +
                 q("app_key59463185flag0formatxmlmemoa=bmethodtaobao.trade.memo.add"
                   "session6102a1b2c3d4e5f6sessionsign_methodmd5tid42"
                   "timestamp2013-01-05 08:07:09v2.0") +
                 Secret);
    // The body keeps the sorted order and escapes '=' inside a value as %3D and ':' as %3A. The
    // time stamp's space becomes '+'. The signature goes last, unescaped, since it is upper-case
    // hex.
    const QByteArray expected =
        "app_key=59463185&flag=0&format=xml&memo=a%3Db&method=taobao.trade.memo.add"
        "&session=6102a1b2c3d4e5f6session&sign_method=md5&tid=42"
        "&timestamp=2013-01-05+08%3A07%3A09&v=2.0&sign=" +
        signature.toLatin1();
    EXPECT_EQ(post.body, expected);
}

TEST_F(TopClientTest, FormEscapesEveryValueAsUtf8)
{
    transport.replies = {{200, QByteArrayLiteral("<ok/>"), {}}};
    client.call({q("alpha=备注"), q("empty="), q("zz=end\t ")});
    ASSERT_EQ(transport.posts.size(), 1u);
    const QByteArray body = transport.posts.front().body;
    // alpha sorts ahead of app_key, so the body opens with its value as percent-escaped UTF-8. zz
    // sorts just before sign, with its tab written as %09 and its space as '+'.
    EXPECT_TRUE(body.startsWith("alpha=%E5%A4%87%E6%B3%A8&app_key=")) << body.constData();
    EXPECT_TRUE(body.contains("&zz=end%09+&sign=")) << body.constData();
    EXPECT_FALSE(body.contains("empty")) << body.constData();
}

// --- Escaping ----------------------------------------------------------------

TEST(UrlEscape, Bytes)
{
    struct Case
    {
        QByteArray bytes;
        const char *expected;
    };
    // Letters, digits and !$'()*-.@_ pass through, and a space becomes '+'. The other bytes here,
    // control bytes, NUL, '~' and 0xFF included, become %XX in upper-case hex.
    const Case cases[] = {
        {"abc", "abc"},
        {" ", "+"},
        {"%", "%25"},
        {"\xC3\xA9", "%C3%A9"}, // é
        {QString::fromUtf8("发货").toUtf8(), "%E5%8F%91%E8%B4%A7"},
        {"!$'()*-.@_", "!$'()*-.@_"},
        {"AZaz09", "AZaz09"},
        {"&=+/?#,;:~\"", "%26%3D%2B%2F%3F%23%2C%3B%3A%7E%22"},
        {QByteArray("\r\n\t\0\x7F", 5), "%0D%0A%09%00%7F"},
        {"\xFF", "%FF"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TopClient::UrlEscape(c.bytes), q(c.expected)) << c.bytes.toHex().constData();
}

// --- Reading replies -----------------------------------------------------------

TEST(DescribeTopError, Lines)
{
    struct Case
    {
        const char *reply, *expected;
    };
    // With a non-empty code element, the four fields each follow on a CRLF-started line, with
    // missing ones left empty. Any other text, an empty code included, is returned unchanged after
    // a leading CRLF.
    const Case cases[] = {
        {"<error_response><code>27</code><msg>Invalid session</msg>"
         "<sub_code>invalid-sessionkey</sub_code><sub_msg>SessionKey非法</sub_msg>"
         "</error_response>",
         "\r\ncode:27\r\nmsg:Invalid session\r\nsub_code:invalid-sessionkey\r\n"
         "sub_msg:SessionKey非法\r\n"},
        {"<error_response><code>15</code><msg>Remote service error</msg></error_response>",
         "\r\ncode:15\r\nmsg:Remote service error\r\nsub_code:\r\nsub_msg:\r\n"},
        // What the callers pass: their reason text, which has no code element.
        {"App Call Limited,accesscontrol.limited-by-app-access-count,"
         "This ban will last for 12 more seconds",
         "\r\nApp Call Limited,accesscontrol.limited-by-app-access-count,"
         "This ban will last for 12 more seconds"},
        {"<error_response><code></code><msg>x</msg></error_response>",
         "\r\n<error_response><code></code><msg>x</msg></error_response>"},
        {"", "\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TopClient::DescribeTopError(q(c.reply)), q(c.expected)) << c.reply;
}

TEST(TopReply, ErrorAndReason)
{
    struct Case
    {
        const char *reply;
        bool error;
        const char *reason;
    };
    // errorReason joins msg, sub_code and sub_msg with commas and keeps the empty slots.
    // isErrorReply wants the exact start tag, so the mixed-case reply is no error, though its msg
    // is still read.
    const Case cases[] = {
        {"<logistics_offline_send_response><shipping><is_success>true</is_success>"
         "</shipping></logistics_offline_send_response>",
         false, ",,"},
        {"<error_response><code>15</code><msg>Remote service error</msg>"
         "<sub_code>isv.logistics-offline-service-error:B04</sub_code>"
         "<sub_msg>运单号不符合规则</sub_msg></error_response>",
         true, "Remote service error,isv.logistics-offline-service-error:B04,运单号不符合规则"},
        {"<error_response><msg>与淘宝网络通讯错误，请稍后重试.</msg></error_response>", true,
         "与淘宝网络通讯错误，请稍后重试.,,"},
        {"", false, ",,"},
        // Only the exact start tag marks an error.
        {"<Error_Response><msg>m</msg></Error_Response>", false, "m,,"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TopClient::isErrorReply(q(c.reply)), c.error) << c.reply;
        EXPECT_EQ(TopClient::errorReason(q(c.reply)), q(c.reason)) << c.reply;
    }
    EXPECT_TRUE(TopClient::isErrorReply(TopClient::fixedErrorReply()));
    EXPECT_EQ(TopClient::fixedErrorReply(),
              q("<error_response><msg>与淘宝网络通讯错误，请稍后重试.</msg></error_response>"));
}

// Only the gateway's own answer to the method called is a reply; everything
// else that comes with "200 OK" is none.
TEST(TopReply, OnlyTheGatewaysAnswerToTheMethodCounts)
{
    const QString sold = q("taobao.trades.sold.get");
    const QString send = q("taobao.logistics.offline.send");
    const QString memo = q("taobao.trade.memo.add");
    // The accepted element name follows from the method, e.g. taobao.trade.memo.add gives
    // trade_memo_add_response, and it must hold what that method needs: total_results, or
    // is_success true. An error_response is accepted for any method. Cut-off XML, JSON, another
    // method's element and invalid UTF-8 are refused.
    const struct
    {
        const char *name;
        QString method;
        QByteArray body;
        bool accepted;
    } cases[] = {
        {"trades page", sold,
         "<?xml version=\"1.0\"?><trades_sold_get_response><total_results>0</total_results>"
         "</trades_sold_get_response>",
         true},
        {"trades page without its total", sold, "<trades_sold_get_response/>", false},
        {"shipment done", send,
         "<logistics_offline_send_response><shipping><is_success>true</is_success></shipping>"
         "</logistics_offline_send_response>",
         true},
        {"shipment not done", send,
         "<logistics_offline_send_response><shipping><is_success>false</is_success></shipping>"
         "</logistics_offline_send_response>",
         false},
        {"shipment without its result", send, "<logistics_offline_send_response/>", false},
        {"memo", memo, "<trade_memo_add_response><trade/></trade_memo_add_response>", true},
        {"refusal", send, "<error_response><code>15</code><msg>x</msg></error_response>", true},
        {"another method's answer", send, "<trade_memo_add_response/>", false},
        {"a proxy's page", sold, "<html><body>Login to the hotel network</body></html>", false},
        {"cut off", sold, "<trades_sold_get_response><total_results>3</total_res", false},
        {"JSON", sold, "{\"trades_sold_get_response\":{\"total_results\":0}}", false},
        {"not UTF-8", memo, "<trade_memo_add_response>\xff\xfe</trade_memo_add_response>", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TopClient::isGatewayReply(c.method, c.body), c.accepted) << c.name;
}

TEST_F(TopClientTest, AnswerThatIsNotTheGatewaysIsTheFixedError)
{
    transport.replies = {{200, QByteArrayLiteral("<html>portal</html>"), {}}};
    // An HTML page is not logistics_dummy_send_response, so the call yields fixedErrorReply.
    EXPECT_EQ(client.call({q("tid=42"), q("method=taobao.logistics.dummy.send")}),
              TopClient::fixedErrorReply());
}

TEST_F(TopClientTest, ReplyHandling)
{
    const QString success = q("<trade_memo_add_response><trade><tid>42</tid>"
                              "<modified>2013-01-05 08:07:10</modified></trade>"
                              "</trade_memo_add_response>");
    const QString refusal = q("<error_response><code>27</code><msg>Invalid session</msg>"
                              "<sub_code>invalid-sessionkey</sub_code></error_response>");
    const QString ban = q("<error_response><code>7</code><msg>App Call Limited</msg>"
                          "<sub_code>accesscontrol.limited-by-app-access-count</sub_code>"
                          "<sub_msg>This ban will last for 12 more seconds</sub_msg>"
                          "</error_response>");
    struct Case
    {
        const char *name;
        TopHttpReply answer;
        QString expectedReply;
        QString expectedLogLine; // a line the visible log must show
    };
    // Gateway answers, refusals included, come back as sent. HTTP errors, transport failures and a
    // whitespace-only 200 all become fixedErrorReply, each with its own log line naming the cause.
    const std::vector<Case> cases = {
        {"success", {200, success.toUtf8(), {}}, success, success},
        {"refusal", {200, refusal.toUtf8(), {}}, refusal, refusal},
        {"ban", {200, ban.toUtf8(), {}}, ban, ban},
        {"http 500",
         {500, QByteArrayLiteral("<html>Internal Server Error</html>"), {}},
         TopClient::fixedErrorReply(),
         q("HTTP 500\r\n<html>Internal Server Error</html>")},
        {"http 302", {302, {}, {}}, TopClient::fixedErrorReply(), q("HTTP 302\r\n")},
        {"time-out",
         {0, {}, q("no answer within 3500 ms")},
         TopClient::fixedErrorReply(),
         q("TOP post failed: no answer within 3500 ms")},
        {"refused",
         {0, {}, q("Connection refused")},
         TopClient::fixedErrorReply(),
         q("TOP post failed: Connection refused")},
        {"empty 200",
         {200, QByteArrayLiteral(" \r\n"), {}},
         TopClient::fixedErrorReply(),
         q("TOP post failed: empty reply")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DebugLog caseLog;
        caseLog.setVisible(true);
        ScriptedTransport caseTransport;
        caseTransport.replies = {c.answer};
        // Each case gets its own log and transport, so a line from one case cannot satisfy
        // another. The system clock is enough because no signature is compared here.
        TopClient caseClient(caseTransport, caseLog, SystemClock::instance(), Url);
        caseClient.setCredentials({Session, AppKey, Secret});
        // A stale LastReply shows that every outcome, failures included, overwrites it.
        caseClient.setLastReply(q("stale"));

        const QString reply = caseClient.call({q("tid=42"), q("method=taobao.trade.memo.add")});
        EXPECT_EQ(reply, c.expectedReply);
        EXPECT_EQ(caseClient.LastReply(), c.expectedReply);
        const QStringList lines = caseLog.lines();
        EXPECT_TRUE(lines.contains(c.expectedLogLine)) << lines.join(q("\n")).toStdString();
        // The reply, as kept, is the last thing the log shows.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), c.expectedReply);
    }

    // How the callers read the two refusals.
    EXPECT_EQ(TopClient::errorReason(ban), q("App Call Limited,accesscontrol.limited-by-app-"
                                             "access-count,This ban will last for 12 more "
                                             "seconds"));
    // Callers detect the ban by the "more seconds" text inside the reason.
    EXPECT_TRUE(TopClient::errorReason(ban).contains(q("more seconds")));
    EXPECT_EQ(TopClient::errorReason(refusal), q("Invalid session,invalid-sessionkey,"));
}

// --- The debug log -------------------------------------------------------------

TEST(MaskedForLog, Lines)
{
    struct Case
    {
        QStringList request;
        const char *expected;
    };
    // The session and refresh_token values keep a few leading characters and then ****: 24 and 12
    // characters keep four, "abc" keeps one, a single character keeps none. An empty value stays
    // bare.
    const Case cases[] = {
        {{q("method=m"), q("session=6102a1b2c3d4e5f6session"), q("sign=AB")},
         "method=m\r\nsession=6102****\r\nsign=AB"},
        {{q("session=")}, "session="},
        {{q("session=abc")}, "session=a****"},
        {{q("session=a")}, "session=****"},
        {{q("refresh_token=6202f00d1234")}, "refresh_token=6202****"},
        // Only the session parameter itself is masked, not text that looks like it.
        {{q("memo=session=abcdefgh")}, "memo=session=abcdefgh"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TopClient::maskedForLog(c.request), q(c.expected)) << c.expected;
}

TEST_F(TopClientTest, VisibleLogShowsTheRequestMaskedAndNeverTheSecrets)
{
    log.setVisible(true);
    // An error page that echoes the request back must not leak it either.
    transport.replies = {
        {500, (q("echo: session=") + Session + q(" secret=") + Secret).toUtf8(), {}},
        {0, {}, q("failed for session ") + Session},
        {200, (q("<ok>") + Session + q("</ok>")).toUtf8(), {}}};
    for (int i = 0; i < 3; ++i)
        client.call({q("tid=42"), q("method=taobao.logistics.dummy.send")});

    const QStringList lines = log.lines();
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(Session)) << line.toStdString();
        EXPECT_FALSE(line.contains(Secret)) << line.toStdString();
    }
    const QString shownRequest = q("app_key=59463185\r\nformat=xml\r\n"
                                   "method=taobao.logistics.dummy.send\r\nsession=6102****\r\n"
                                   "sign_method=md5\r\ntid=42\r\n"
                                   "timestamp=2013-01-05 08:07:09\r\nv=2.0\r\nsign=");
    // The first log line is the masked request with CRLF between parameters; the second repeats it
    // after "Request URL:", the URL and '?'.
    EXPECT_TRUE(lines.at(0).startsWith(shownRequest)) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(q("Request URL:") + Url + q("?") + shownRequest))
        << lines.at(1).toStdString();
    // The session is still sent in full.
    EXPECT_TRUE(
        transport.posts.front().body.contains((q("&session=") + Session + q("&")).toUtf8()));
}

TEST_F(TopClientTest, HiddenLogGetsNothing)
{
    // Two failures with the log hidden: nothing is written, yet LastReply still holds the fixed
    // error.
    transport.replies = {{500, QByteArrayLiteral("error page"), {}}, {0, {}, q("refused")}};
    client.call({q("method=m")});
    client.call({q("method=m")});
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(client.LastReply(), TopClient::fixedErrorReply());
}

} // namespace
