// parcelon-sim as the program meets it: signed TOP forms posted to the
// running simulator, its XML replies, the web login pages as a browser posts
// to them, its control endpoints and its life as a process. The requests are
// signed here with the test's own signer.

#include "simprocess.h"
#include "testfolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <signal.h>

namespace {

using Parameter = QPair<QByteArray, QByteArray>;
using Parameters = QList<Parameter>;

// TOP method names, sent as the "method" parameter and compared with what the simulator records.
const QByteArray SoldGet = "taobao.trades.sold.get";
const QByteArray MemoAdd = "taobao.trade.memo.add";
const QByteArray MemoUpdate = "taobao.trade.memo.update";
const QByteArray OfflineSend = "taobao.logistics.offline.send";
const QByteArray ConsignResend = "taobao.logistics.consign.resend";
const QByteArray DummySend = "taobao.logistics.dummy.send";
// The field list soldGet asks for. These are the fields tradeJson fills, so every one can appear
// in a reply.
const QByteArray AllFields = "status,tid,created,total_fee,post_fee,receiver_state,receiver_city,"
                             "receiver_district,receiver_address,receiver_name,receiver_mobile,"
                             "receiver_phone,buyer_nick,seller_nick";
// Every signed request carries this time stamp. atTimestamp sets the simulator's clock to the same
// value.
const QByteArray Timestamp = "2013-01-05 08:07:09";
// The status a trade has before shipping; the shipping tests expect Shipped once a send has been
// accepted.
const QString Waiting = QStringLiteral("WAIT_SELLER_SEND_GOODS");
const QString Shipped = QStringLiteral("WAIT_BUYER_CONFIRM_GOODS");

// The simulator's clock stands at the time stamp the requests here carry.
SimProcess::Options atTimestamp()
{
    // Only the clock is set; every other option keeps SimProcess's default.
    SimProcess::Options options;
    options.clock = QString::fromUtf8(Timestamp);
    return options;
}

// The signing rule of the TOP API, written here again so that the simulator
// is checked against an independent signer: the values as they are, those
// without a value left out.
QByteArray signatureOf(Parameters parameters, const QByteArray &secret)
{
    // Empty values are dropped before signing, but formOf still sends them. The memo test's empty
    // memo, for example, goes out as "memo=" and is left out of the text that is hashed.
    parameters.removeIf([](const Parameter &p) { return p.second.isEmpty(); });
    // Sorted by name as raw bytes. stable_sort keeps two parameters of one name in the order they
    // were given.
    std::stable_sort(parameters.begin(), parameters.end(),
                     [](const Parameter &a, const Parameter &b) { return a.first < b.first; });
    // The hashed text is the secret, each name directly followed by its value, then the secret
    // again. For example, {("b","2"), ("a","1")} with secret S gives "Sa1b2S".
    QByteArray text = secret;
    for (const Parameter &parameter : parameters)
        text += parameter.first + parameter.second;
    text += secret;
    // The MD5 digest as upper-case hex. The lower-case sign case in RefusesBadCommonParameters
    // expects the simulator to refuse the same digest in lower case.
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper();
}

// The simulator's default secret and session and a fixed app key. Tests copy this and change one
// member to make a single value wrong.
struct Credentials
{
    QByteArray secret = SimProcess::defaultSecret().toUtf8();
    QByteArray session = SimProcess::defaultSession().toUtf8();
    QByteArray appKey = "12345678";
};

// The own parameters, the common ones, then "sign".
Parameters signedRequest(const Parameters &own, const Credentials &credentials = {})
{
    // The caller's own parameters come first; their order does not change the signature, since
    // signatureOf sorts.
    Parameters all = own;
    // Common parameters are appended after the own ones. An own parameter with one of these names
    // would be sent twice.
    all << Parameter{"session", credentials.session} << Parameter{"timestamp", Timestamp}
        << Parameter{"format", "xml"} << Parameter{"app_key", credentials.appKey}
        << Parameter{"v", "2.0"} << Parameter{"sign_method", "md5"};
    // "sign" is computed over everything before it and appended last. Later edits to the list
    // therefore leave a stale signature unless it is recomputed.
    all << Parameter{"sign", signatureOf(all, credentials.secret)};
    return all;
}

// The form body: "&"-joined, every value percent-escaped.
QByteArray formOf(const Parameters &parameters)
{
    // Names are sent as they are; each value is percent-encoded, including blanks. For example,
    // the time stamp goes out as "2013-01-05%2008%3A07%3A09".
    QByteArrayList pieces;
    for (const Parameter &parameter : parameters)
        pieces.append(parameter.first + '=' + parameter.second.toPercentEncoding());
    return pieces.join('&');
}

// Every parameter of that name is changed, and none is added when the name is absent. The
// signature is not recomputed, which is what the "changed after signing" case relies on.
void setValue(Parameters &parameters, const QByteArray &name, const QByteArray &value)
{
    for (Parameter &parameter : parameters) {
        if (parameter.first == name)
            parameter.second = value;
    }
}

// Removes every parameter of that name.
void removeName(Parameters &parameters, const QByteArray &name)
{
    parameters.removeIf([&name](const Parameter &p) { return p.first == name; });
}

// Replies are read as the program reads them: the text between two tags.
QString between(const QString &text, const QString &start, const QString &end)
{
    // Only the first start tag counts, and the end tag is searched after it. Both a missing tag
    // and an empty element give an empty string, for example between("<a></a>", "<a>", "</a>").
    const qsizetype from = text.indexOf(start);
    if (from < 0)
        return QString();
    const qsizetype to = text.indexOf(end, from + start.size());
    return to < 0 ? QString() : text.mid(from + start.size(), to - from - start.size());
}

// Empty for an accepted reply, which has no <code> element. This is how the case tables write
// "accepted".
QString codeOf(const QString &reply)
{
    return between(reply, QStringLiteral("<code>"), QStringLiteral("</code>"));
}

bool isError(const QString &reply)
{
    return reply.contains(QLatin1String("<error_response>"));
}

// Every <tid> value in document order, so a page's order can be compared as a list. The expression
// is compiled once and kept.
QStringList tidsOf(const QString &reply)
{
    static const QRegularExpression tid(QStringLiteral("<tid>([^<]*)</tid>"));
    QStringList tids;
    for (auto it = tid.globalMatch(reply); it.hasNext();)
        tids.append(it.next().captured(1));
    return tids;
}

// A TOP-side trade with fixed receiver, fees and nicks; only the number, creation time and status
// vary. receiver_phone is empty, and total_fee is a string here.
QJsonObject tradeJson(const QString &tid, const QString &created, const QString &status = Waiting)
{
    return QJsonObject{{QStringLiteral("tid"), tid},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("created"), created},
                       {QStringLiteral("total_fee"), QStringLiteral("12.50")},
                       {QStringLiteral("post_fee"), QStringLiteral("0.00")},
                       {QStringLiteral("receiver_state"), QStringLiteral("浙江省")},
                       {QStringLiteral("receiver_city"), QStringLiteral("杭州市")},
                       {QStringLiteral("receiver_district"), QStringLiteral("西湖区")},
                       {QStringLiteral("receiver_address"), QStringLiteral("文三路 1 号")},
                       {QStringLiteral("receiver_name"), QStringLiteral("张三")},
                       {QStringLiteral("receiver_mobile"), QStringLiteral("13800000000")},
                       {QStringLiteral("receiver_phone"), QString()},
                       {QStringLiteral("buyer_nick"), QStringLiteral("buyer")},
                       {QStringLiteral("seller_nick"), QStringLiteral("seller")}};
}

// The status of the first trade with that tid, or an empty string when the simulator holds none.
QString statusOf(const QJsonArray &trades, const QString &tid)
{
    for (const QJsonValue &trade : trades) {
        if (trade[QStringLiteral("tid")].toString() == tid)
            return trade[QStringLiteral("status")].toString();
    }
    return QString();
}

// Each test gets its own simulator, started with its clock at Timestamp. A failed start stops the
// test before its body runs.
class SimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start(atTimestamp())) << qPrintable(sim.errorString());
    }

    // The form goes to the TOP port, and only the body is kept as UTF-8. Tests that need the HTTP
    // status call sim.postTop themselves.
    QString post(const Parameters &parameters)
    {
        return QString::fromUtf8(sim.postTop(formOf(parameters)).body);
    }
    // Signs with the default Credentials, then posts.
    QString call(const Parameters &own) { return post(signedRequest(own)); }

    // Page size 100 and all fields. The extra filters are appended before signing, so they are
    // covered by the signature.
    QString soldGet(const Parameters &extra, const QByteArray &pageNo = "1")
    {
        Parameters own{
            {"page_no", pageNo}, {"page_size", "100"}, {"fields", AllFields}, {"method", SoldGet}};
        return call(own + extra);
    }
    QString send(const QByteArray &method, const QByteArray &tid, const QByteArray &outSid = "SF1",
                 const QByteArray &company = "SF")
    {
        // A dummy send carries only the trade, with no waybill or company code; the other methods
        // carry both.
        if (method == DummySend)
            return call({{"tid", tid}, {"method", method}});
        return call(
            {{"tid", tid}, {"out_sid", outSid}, {"company_code", company}, {"method", method}});
    }
    QString memo(const QByteArray &method, const QByteArray &tid, const QByteArray &flag,
                 const QByteArray &text)
    {
        // Flag and text go as given, including an empty text, which is dropped from the signature
        // but still sent.
        return call({{"tid", tid}, {"flag", flag}, {"memo", text}, {"method", method}});
    }
    // 601 and 602 wait for shipment, 603 is closed, 604 was shipped elsewhere.
    void addShopTrades()
    {
        // The trades the shipping and memo tests act on. A failing ASSERT here returns only from
        // this helper, so the calling test carries on.
        ASSERT_TRUE(sim.addTrades(
            {tradeJson(QStringLiteral("601"), QStringLiteral("2013-01-05 10:00:00")),
             tradeJson(QStringLiteral("602"), QStringLiteral("2013-01-05 11:00:00")),
             tradeJson(QStringLiteral("603"), QStringLiteral("2013-01-05 12:00:00"),
                       QStringLiteral("TRADE_CLOSED")),
             tradeJson(QStringLiteral("604"), QStringLiteral("2013-01-05 13:00:00"), Shipped)}));
    }

    // Started anew in each SetUp.
    SimProcess sim;
};

// --- Signature and common parameters -------------------------------------------------

TEST_F(SimTest, RefusesBadCommonParameters)
{
    // A minimal valid sold-trades request. Each case below changes one thing about it.
    const Parameters own{{"page_no", "1"}, {"fields", "tid"}, {"method", SoldGet}};
    // The two Credentials variants differ from the defaults in the secret alone or in the session
    // alone.
    Credentials otherSecret;
    otherSecret.secret = "ffffffffffffffffffffffffffffffff";
    Credentials otherSession;
    otherSession.session = "someone-else";
    struct Case
    {
        const char *name;
        std::function<Parameters()> request;
        QString code; // empty: accepted
    };
    // Each case pairs one change of a correct request with the code the simulator must answer. The
    // first case checks that the unchanged request passes.
    const QList<Case> cases{
        {"correct", [&] { return signedRequest(own); }, QString()},
        {"another secret", [&] { return signedRequest(own, otherSecret); }, QStringLiteral("25")},
        {"no sign",
         [&] {
             // Only "sign" is removed; every other parameter is as signed.
             Parameters p = signedRequest(own);
             removeName(p, "sign");
             return p;
         },
         QStringLiteral("24")},
        {"lower-case sign",
         [&] {
             // The digest is recomputed over every entry except the trailing sign, with the right
             // secret, and only its letter case is changed. The expected refusal shows the
             // comparison is case-sensitive.
             Parameters p = signedRequest(own);
             setValue(p, "sign",
                      signatureOf(p.mid(0, p.size() - 1), Credentials().secret).toLower());
             return p;
         },
         QStringLiteral("25")},
        {"value changed after signing",
         [&] {
             // Page 2 is sent under the signature made for page 1.
             Parameters p = signedRequest(own);
             setValue(p, "page_no", "2");
             return p;
         },
         QStringLiteral("25")},
        {"percent-escaped timestamp",
         [&] {
             // Signed over the plain text, sent escaped twice: decoded once,
             // as the gateway does, it no longer matches the signature.
             Parameters p = signedRequest(own);
             setValue(p, "timestamp", "2013-01-05%2008%3A07%3A09");
             return p;
         },
         QStringLiteral("25")},
        {"another session", [&] { return signedRequest(own, otherSession); }, QStringLiteral("27")},
        {"no session",
         [&] {
             // Session and sign are removed, and the rest is signed again with the right secret.
             // The signature is then valid, and the only thing wrong is the missing session.
             Parameters p = signedRequest(own);
             removeName(p, "session");
             removeName(p, "sign");
             p << Parameter{"sign", signatureOf(p, Credentials().secret)};
             return p;
         },
         QStringLiteral("26")},
        {"unknown method",
         [&] {
             // Correctly signed, with a method name the simulator does not serve.
             return signedRequest({{"tid", "1"}, {"method", "taobao.trade.get"}});
         },
         QStringLiteral("22")},
        {"no method",
         [&] {
             // Correctly signed, but with no method parameter at all.
             return signedRequest({{"tid", "1"}});
         },
         QStringLiteral("21")},
    };
    for (const Case &c : cases) {
        // The request is built anew for each case, so no case sees another's edits.
        const QString reply = post(c.request());
        EXPECT_EQ(codeOf(reply), c.code) << c.name << ": " << qPrintable(reply);
        // An <error_response> must appear exactly when a code is expected, so a reply cannot carry
        // a code without being an error.
        EXPECT_EQ(isError(reply), !c.code.isEmpty()) << c.name;
    }
    // The simulator records every TOP post in arrival order, accepted or not. There is one record
    // per case, and "refused" matches the case.
    const QJsonArray recorded = sim.requests();
    ASSERT_EQ(recorded.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(recorded[i][QStringLiteral("refused")].toBool(), !cases[i].code.isEmpty())
            << cases[i].name;
}

// The form is written by hand rather than with formOf. Its parameters are unsorted, and the time
// stamp's blank and the comma are sent unescaped. The simulator has to sort and decode them itself
// to reach the same digest.
TEST_F(SimTest, AcceptsTheSignatureOfAWorkedExample)
{
    // MD5 of secret + app_key12345678 fieldstid,status formatxml
    // methodtaobao.trades.sold.get page_no1 page_size100 session… sign_methodmd5
    // timestamp2013-01-05 08:07:09 v2.0 + secret (no blanks between the
    // pairs), computed with md5sum.
    const QByteArray form = "sign=FEE0A226E13804DAE1D4BC611A6775BC&v=2.0&page_size=100&page_no=1"
                            "&method=taobao.trades.sold.get&fields=tid,status"
                            "&timestamp=2013-01-05 08:07:09&format=xml&app_key=12345678"
                            "&sign_method=md5&session=" +
                            SimProcess::defaultSession().toUtf8();
    // The TOP port, posted as the bytes above.
    const QString reply = QString::fromUtf8(sim.postTop(form).body);
    EXPECT_FALSE(isError(reply)) << qPrintable(reply);
    // No trades were added, so an accepted request reports 0 results.
    EXPECT_EQ(between(reply, QStringLiteral("<total_results>"), QStringLiteral("</total_results>")),
              QStringLiteral("0"));
}

// App keys are checked only when the simulator is started with one; SimTest's simulators have
// none.
TEST(SimAppKey, IsCheckedWhenOneIsConfigured)
{
    SimProcess sim;
    SimProcess::Options options = atTimestamp();
    options.appKey = QStringLiteral("23456789");
    ASSERT_TRUE(sim.start(options)) << qPrintable(sim.errorString());
    const Parameters own{{"fields", "tid"}, {"method", SoldGet}};
    Credentials configured;
    configured.appKey = "23456789";
    Credentials other;
    other.appKey = "12345678";
    // The app key is removed and the request signed again with the right secret, so only the
    // missing key differs.
    Parameters withoutKey = signedRequest(own);
    removeName(withoutKey, "app_key");
    removeName(withoutKey, "sign");
    withoutKey << Parameter{"sign", signatureOf(withoutKey, configured.secret)};

    // The configured key is accepted. A different key gives 29, and no key at all gives 28.
    EXPECT_FALSE(
        isError(QString::fromUtf8(sim.postTop(formOf(signedRequest(own, configured))).body)));
    EXPECT_EQ(codeOf(QString::fromUtf8(sim.postTop(formOf(signedRequest(own, other))).body)),
              QStringLiteral("29"));
    EXPECT_EQ(codeOf(QString::fromUtf8(sim.postTop(formOf(withoutKey)).body)),
              QStringLiteral("28"));
}

// --- taobao.trades.sold.get ----------------------------------------------------------

TEST_F(SimTest, SoldTradesComeInPagesNewestFirst)
{
    // The trades below start at midnight of the clock's day.
    const QDateTime first(QDate(2013, 1, 5), QTime(0, 0));
    QJsonArray trades;
    QStringList newestFirst;
    // 250 trades, one a minute, numbered 100000 to 100249.
    for (int i = 0; i < 250; ++i) {
        const QString tid = QString::number(100000 + i);
        trades.append(
            tradeJson(tid, first.addSecs(i * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        // Prepending builds the expected newest-first order, so 100249 comes first.
        newestFirst.prepend(tid);
    }
    ASSERT_TRUE(sim.addTrades(trades));

    QStringList received;
    // 250 trades at 100 a page give 100, 100 and 50. A fourth page past the end must come back
    // empty rather than refused.
    const QList<int> pageSizes{100, 100, 50, 0};
    for (int page = 1; page <= pageSizes.size(); ++page) {
        const QString reply = soldGet({}, QByteArray::number(page));
        ASSERT_FALSE(isError(reply)) << qPrintable(reply);
        // total_results is the count of all matching trades on every page, including the empty
        // fourth one.
        EXPECT_EQ(
            between(reply, QStringLiteral("<total_results>"), QStringLiteral("</total_results>")),
            QStringLiteral("250"))
            << "page " << page;
        // The program cuts the reply after each "</trade>".
        EXPECT_EQ(reply.count(QLatin1String("</trade>")), pageSizes[page - 1]) << "page " << page;
        // The pages are joined as they come. The comparison below catches both repeats and gaps
        // between pages.
        received += tidsOf(reply);
    }
    EXPECT_EQ(received, newestFirst);
}

TEST_F(SimTest, SoldTradesRefusesBadPaging)
{
    struct Case
    {
        QByteArray pageNo;
        QByteArray pageSize;
        QString code;
    };
    // Page sizes from 1 to 100 are accepted, and 0 and 101 are refused with 41. Page numbers below
    // 1 or not numeric are refused the same way.
    const QList<Case> cases{{"1", "100", QString()},
                            {"1", "1", QString()},
                            {"1", "101", QStringLiteral("41")},
                            {"1", "0", QStringLiteral("41")},
                            {"0", "10", QStringLiteral("41")},
                            {"one", "10", QStringLiteral("41")}};
    for (const Case &c : cases) {
        const QString reply = call({{"page_no", c.pageNo},
                                    {"page_size", c.pageSize},
                                    {"fields", "tid"},
                                    {"method", SoldGet}});
        EXPECT_EQ(codeOf(reply), c.code) << c.pageNo.constData() << "/" << c.pageSize.constData();
    }
    // This request carries only a method; the message ties the expected 40 to the missing fields.
    EXPECT_EQ(codeOf(call({{"method", SoldGet}})), QStringLiteral("40")) << "fields are required";
}

TEST_F(SimTest, SoldTradesFilterByStatusAndCreatedRange)
{
    // Trades 1 and 4 lie exactly on the range's two ends; 3 lies one second before it and 5 one
    // second after it.
    ASSERT_TRUE(sim.addTrades(
        {tradeJson(QStringLiteral("1"), QStringLiteral("2013-01-05 00:00:00")),
         tradeJson(QStringLiteral("2"), QStringLiteral("2013-01-05 12:00:00"), Shipped),
         tradeJson(QStringLiteral("3"), QStringLiteral("2013-01-04 23:59:59")),
         tradeJson(QStringLiteral("4"), QStringLiteral("2013-01-06 23:59:59")),
         tradeJson(QStringLiteral("5"), QStringLiteral("2013-01-07 00:00:00"))}));
    // Both ends are inclusive, as trades 1 and 4 show.
    const Parameters range{{"start_created", "2013-01-05 00:00:00"},
                           {"end_created", "2013-01-06 23:59:59"}};
    struct Case
    {
        const char *name;
        Parameters extra;
        QStringList tids;
    };
    // Expected tids newest first. With no filter all five come back, ordered by creation time: 5,
    // 4, 2, 1, 3.
    const QList<Case> cases{
        {"waiting in range",
         range + Parameters{{"status", Waiting.toUtf8()}},
         {QStringLiteral("4"), QStringLiteral("1")}},
        {"every status in range",
         range,
         {QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1")}},
        {"shipped, no range", {{"status", Shipped.toUtf8()}}, {QStringLiteral("2")}},
        {"no filter",
         {},
         {QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("1"),
          QStringLiteral("3")}},
    };
    for (const Case &c : cases) {
        const QString reply = soldGet(c.extra);
        EXPECT_EQ(tidsOf(reply), c.tids) << c.name;
        // total_results counts the filtered trades, not everything held.
        EXPECT_EQ(
            between(reply, QStringLiteral("<total_results>"), QStringLiteral("</total_results>")),
            QString::number(c.tids.size()))
            << c.name;
    }
    // formOf escapes the '+' and '%' once more. After one decoding the simulator sees
    // "2013-01-05+00%3A00%3A00", which is no time, and refuses it with 41.
    EXPECT_EQ(codeOf(soldGet({{"start_created", "2013-01-05+00%3A00%3A00"}})),
              QStringLiteral("41"));
}

TEST_F(SimTest, SoldTradesCarryTheRequestedFieldsEscaped)
{
    // receiver_district is emptied below to check that empty values are left out.
    QJsonObject trade = tradeJson(QStringLiteral("7"), QStringLiteral("2013-01-05 09:00:00"));
    trade.insert(QStringLiteral("receiver_district"), QString());
    // The address holds all three characters XML must escape.
    trade.insert(QStringLiteral("receiver_address"), QStringLiteral("A&B <1>"));
    // A JSON number here rather than the usual string. The reply must still show it with two
    // decimals, 30.50.
    trade.insert(QStringLiteral("total_fee"), 30.5);
    ASSERT_TRUE(sim.addTrades({trade}));

    const QString all = soldGet({});
    EXPECT_EQ(
        between(all, QStringLiteral("<receiver_address>"), QStringLiteral("</receiver_address>")),
        QStringLiteral("A&amp;B &lt;1&gt;"));
    EXPECT_EQ(between(all, QStringLiteral("<receiver_name>"), QStringLiteral("</receiver_name>")),
              QStringLiteral("张三"));
    EXPECT_EQ(between(all, QStringLiteral("<total_fee>"), QStringLiteral("</total_fee>")),
              QStringLiteral("30.50"));
    EXPECT_EQ(between(all, QStringLiteral("<created>"), QStringLiteral("</created>")),
              QStringLiteral("2013-01-05 09:00:00"));
    EXPECT_FALSE(all.contains(QLatin1String("<receiver_district>"))) << "empty values are left out";

    // No page parameters and only two fields. The trade element must hold those two and nothing
    // else, in this order.
    const QString some = call({{"fields", "tid,status"}, {"method", SoldGet}});
    EXPECT_TRUE(some.contains(
        QLatin1String("<trade><tid>7</tid><status>WAIT_SELLER_SEND_GOODS</status></trade>")))
        << qPrintable(some);
}

// --- Memos ---------------------------------------------------------------------------

TEST_F(SimTest, MemoIsAddedOnceThenUpdated)
{
    // 601 and 602 wait, 603 is closed, and 604 is already shipped.
    addShopTrades();
    // 发货, sent as UTF-8 and escaped in the form.
    const QString added = memo(MemoAdd, "601", "3", QStringLiteral("发货").toUtf8());
    EXPECT_TRUE(added.contains(QLatin1String("<trade_memo_add_response>"))) << qPrintable(added);
    // A second add on a trade that already has a memo is refused with 15 and leaves the first memo
    // in place.
    const QString again = memo(MemoAdd, "601", "2", "x");
    EXPECT_TRUE(isError(again));
    EXPECT_EQ(codeOf(again), QStringLiteral("15"));
    // The update replaces both flag and text. The '+' is percent-encoded by formOf, so it must
    // arrive as a plus, not a blank.
    EXPECT_FALSE(isError(memo(MemoUpdate, "601", "1", "a b+")));
    // A colour without text still makes a memo.
    EXPECT_FALSE(isError(memo(MemoAdd, "602", "5", "")));
    // The sim holds no trade 999.
    EXPECT_TRUE(isError(memo(MemoAdd, "999", "1", "x"))) << "unknown trade";
    // Flag 9 is refused, while flags 1 to 5 are accepted above.
    EXPECT_TRUE(isError(memo(MemoAdd, "604", "9", "x"))) << "flag out of range";

    // One entry per trade, holding its latest values. 601 shows the update, not the add, and 602
    // keeps an empty memo.
    const QJsonArray memos = sim.memos();
    ASSERT_EQ(memos.size(), 2);
    EXPECT_EQ(memos[0].toObject(), (QJsonObject{{QStringLiteral("tid"), QStringLiteral("601")},
                                                {QStringLiteral("flag"), QStringLiteral("1")},
                                                {QStringLiteral("memo"), QStringLiteral("a b+")}}));
    EXPECT_EQ(memos[1].toObject(), (QJsonObject{{QStringLiteral("tid"), QStringLiteral("602")},
                                                {QStringLiteral("flag"), QStringLiteral("5")},
                                                {QStringLiteral("memo"), QString()}}));
}

// --- Shipping ------------------------------------------------------------------------

TEST_F(SimTest, OfflineSendShipsOnce)
{
    addShopTrades();
    // Trade 601, waybill SF100, company SF.
    const QString shipped = send(OfflineSend, "601", "SF100", "SF");
    EXPECT_TRUE(shipped.contains(QLatin1String("<is_success>true</is_success>")))
        << qPrintable(shipped);
    EXPECT_EQ(statusOf(sim.trades(), QStringLiteral("601")), Shipped);
    // A second offline send of a shipped trade is refused and adds no shipment.
    EXPECT_TRUE(isError(send(OfflineSend, "601", "SF101", "SF")));

    // Exactly one shipment, holding the values of the accepted send.
    const QJsonArray shipments = sim.shipments();
    ASSERT_EQ(shipments.size(), 1);
    EXPECT_EQ(shipments[0].toObject(),
              (QJsonObject{{QStringLiteral("tid"), QStringLiteral("601")},
                           {QStringLiteral("method"), QString::fromUtf8(OfflineSend)},
                           {QStringLiteral("out_sid"), QStringLiteral("SF100")},
                           {QStringLiteral("company_code"), QStringLiteral("SF")}}));
}

TEST_F(SimTest, ResendOnlyAfterShipment)
{
    addShopTrades();
    // A resend is refused while the trade still waits for shipping.
    EXPECT_TRUE(isError(send(ConsignResend, "601", "YT1", "YTO"))) << "not shipped yet";
    EXPECT_FALSE(isError(send(OfflineSend, "601", "SF1", "SF")));
    EXPECT_FALSE(isError(send(ConsignResend, "601", "YT2", "YTO")));
    // 604 was loaded as shipped, so a resend is accepted although the simulator never saw its
    // first shipment.
    EXPECT_FALSE(isError(send(ConsignResend, "604", "YT3", "YTO")))
        << "shipped before the sim knew it";
    EXPECT_EQ(statusOf(sim.trades(), QStringLiteral("601")), Shipped);

    const QJsonArray shipments = sim.shipments();
    // In order: the offline send of 601, the resend of 601, then the resend of 604.
    ASSERT_EQ(shipments.size(), 3);
    EXPECT_EQ(shipments[1][QStringLiteral("method")].toString(), QString::fromUtf8(ConsignResend));
    EXPECT_EQ(shipments[1][QStringLiteral("out_sid")].toString(), QStringLiteral("YT2"));
    EXPECT_EQ(shipments[1][QStringLiteral("company_code")].toString(), QStringLiteral("YTO"));
}

TEST_F(SimTest, DummySendShipsWithoutWaybill)
{
    addShopTrades();
    EXPECT_FALSE(isError(send(DummySend, "602")));
    // A dummy send is refused once the trade is shipped, like an offline send.
    EXPECT_TRUE(isError(send(DummySend, "602"))) << "already shipped";
    EXPECT_EQ(statusOf(sim.trades(), QStringLiteral("602")), Shipped);
    const QJsonArray shipments = sim.shipments();
    ASSERT_EQ(shipments.size(), 1);
    EXPECT_EQ(shipments[0][QStringLiteral("method")].toString(), QString::fromUtf8(DummySend));
    // A dummy send records an empty waybill.
    EXPECT_EQ(shipments[0][QStringLiteral("out_sid")].toString(), QString());
}

TEST_F(SimTest, RefusedSendsShipNothing)
{
    addShopTrades();
    // Refused with no method named, so every send of 602, offline or dummy, is refused.
    ASSERT_TRUE(sim.refuse(QStringLiteral("602")));
    struct Case
    {
        const char *name;
        QByteArray method;
        QByteArray tid;
        QByteArray outSid;
        QByteArray company;
        QString code;
    };
    // Unknown, closed and refused trades answer 15, and missing tid, company or waybill answer 40.
    // Virtual goods are refused as well, though they need no waybill.
    const QList<Case> cases{
        {"unknown trade", OfflineSend, "999", "SF1", "SF", QStringLiteral("15")},
        {"no tid", OfflineSend, "", "SF1", "SF", QStringLiteral("40")},
        {"company not listed", OfflineSend, "601", "SF1", "", QStringLiteral("40")},
        {"no waybill", OfflineSend, "601", "", "SF", QStringLiteral("40")},
        {"closed trade", OfflineSend, "603", "SF1", "SF", QStringLiteral("15")},
        {"closed trade, virtual goods", DummySend, "603", "", "", QStringLiteral("15")},
        {"refused by the shop", OfflineSend, "602", "SF1", "SF", QStringLiteral("15")},
        {"refused by the shop, virtual goods", DummySend, "602", "", "", QStringLiteral("15")},
    };
    for (const Case &c : cases) {
        const QString reply = send(c.method, c.tid, c.outSid, c.company);
        EXPECT_EQ(codeOf(reply), c.code) << c.name << ": " << qPrintable(reply);
        // Every refusal must carry a non-empty message as well as a code.
        EXPECT_FALSE(between(reply, QStringLiteral("<msg>"), QStringLiteral("</msg>")).isEmpty())
            << c.name;
    }
    // None of the refused sends may leave a shipment or change a trade's status.
    EXPECT_TRUE(sim.shipments().isEmpty());
    const QJsonArray trades = sim.trades();
    EXPECT_EQ(statusOf(trades, QStringLiteral("601")), Waiting);
    EXPECT_EQ(statusOf(trades, QStringLiteral("602")), Waiting);
}

TEST_F(SimTest, RefusalKeepsToItsTradeAndMethod)
{
    addShopTrades();
    // Refused for 601 and the offline method only.
    ASSERT_TRUE(sim.refuse(QStringLiteral("601"), QString::fromUtf8(OfflineSend)));
    // Called with send's default waybill and company.
    EXPECT_TRUE(isError(send(OfflineSend, "601")));
    // Memo calls are not affected by a refusal of a send method.
    EXPECT_FALSE(isError(memo(MemoAdd, "601", "1", "x"))) << "memos are not sends";
    EXPECT_FALSE(isError(send(OfflineSend, "602"))) << "another trade";
    EXPECT_FALSE(isError(send(DummySend, "601"))) << "another method";
}

// --- Failure injection ---------------------------------------------------------------

TEST_F(SimTest, BanRefusesTheNextMatchingRequests)
{
    addShopTrades();
    // The next two sold-trades requests are banned, and the ban message reports 30 seconds.
    ASSERT_TRUE(sim.fail(QStringLiteral("ban"), 2, 30, QString::fromUtf8(SoldGet)));
    // A request of another method passes and does not use up the ban.
    EXPECT_FALSE(isError(send(DummySend, "601"))) << "another method is not banned";
    for (int i = 0; i < 2; ++i) {
        const QString reply = soldGet({});
        // The ban answers code 7, with a sub_msg reporting the seconds given to fail.
        EXPECT_EQ(codeOf(reply), QStringLiteral("7"));
        EXPECT_EQ(between(reply, QStringLiteral("<sub_msg>"), QStringLiteral("</sub_msg>")),
                  QStringLiteral("This ban will last for 30 more seconds"));
    }
    EXPECT_FALSE(isError(soldGet({}))) << "the ban is used up";

    const QJsonArray recorded = sim.requests();
    // The dummy send, two banned requests, then the accepted one, in arrival order.
    ASSERT_EQ(recorded.size(), 4);
    EXPECT_FALSE(recorded[0][QStringLiteral("refused")].toBool());
    EXPECT_TRUE(recorded[1][QStringLiteral("refused")].toBool());
    EXPECT_TRUE(recorded[2][QStringLiteral("refused")].toBool());
    EXPECT_FALSE(recorded[3][QStringLiteral("refused")].toBool());
}

TEST_F(SimTest, Http500AnswersAnErrorStatusOnce)
{
    // No count given; the test shows that exactly one request gets the 500.
    ASSERT_TRUE(sim.fail(QStringLiteral("http500")));
    const QByteArray form = formOf(signedRequest({{"fields", "tid"}, {"method", SoldGet}}));
    EXPECT_EQ(sim.postTop(form).status, 500);
    const SimProcess::Reply next = sim.postTop(form);
    EXPECT_EQ(next.status, 200);
    // The next request is served normally. No trades were added, so the count is 0.
    EXPECT_TRUE(next.body.contains("<total_results>0</total_results>"));
}

TEST_F(SimTest, SlowAnswerComesAfterTheProgramsTimeout)
{
    addShopTrades();
    ASSERT_TRUE(sim.fail(QStringLiteral("slow")));
    // A dummy send, so the hold can be seen to change state even though the reply never comes in
    // time.
    const QByteArray form = formOf(signedRequest({{"tid", "601"}, {"method", DummySend}}));
    // The program waits 3500 ms for a reply: the default hold is longer.
    EXPECT_EQ(sim.postTop(form, 3500).status, 0);
    // The request was carried out all the same; a patient client sees the
    // reply (held a second here, so the test need not wait out the default).
    EXPECT_EQ(statusOf(sim.trades(), QStringLiteral("601")), Shipped);
    // The "slow" mode for one request, with the last argument 1, which the comment above takes as
    // a one-second hold.
    ASSERT_TRUE(sim.fail(QStringLiteral("slow"), 1, 1));
    const SimProcess::Reply late =
        sim.postTop(formOf(signedRequest({{"fields", "tid"}, {"method", SoldGet}})), 20000);
    EXPECT_EQ(late.status, 200);
    EXPECT_TRUE(late.body.contains("<trades_sold_get_response>")) << late.body.constData();
}

// --- Control endpoints ---------------------------------------------------------------

TEST_F(SimTest, RecordsWhatWasReceived)
{
    addShopTrades();
    // The memo is accepted, the offline send is accepted, and the dummy send signed with the wrong
    // secret is refused. Each gives one record.
    memo(MemoAdd, "601", "3", QStringLiteral("发货").toUtf8());
    send(OfflineSend, "601", "SF100", "SF");
    Credentials wrong;
    wrong.secret = "ffffffffffffffffffffffffffffffff";
    post(signedRequest({{"tid", "602"}, {"method", DummySend}}, wrong));

    const QJsonArray recorded = sim.requests();
    ASSERT_EQ(recorded.size(), 3);
    const QJsonObject memoParams = recorded[0][QStringLiteral("params")].toObject();
    EXPECT_EQ(recorded[0][QStringLiteral("method")].toString(), QString::fromUtf8(MemoAdd));
    // The record keeps decoded values, not the percent-escaped form.
    EXPECT_EQ(memoParams[QStringLiteral("memo")].toString(), QStringLiteral("发货"))
        << "values as the form decodes";
    // Common parameters are recorded too, with the time stamp as signed.
    EXPECT_EQ(memoParams[QStringLiteral("timestamp")].toString(), QString::fromUtf8(Timestamp));
    EXPECT_EQ(recorded[1][QStringLiteral("params")][QStringLiteral("out_sid")].toString(),
              QStringLiteral("SF100"));
    EXPECT_EQ(recorded[2][QStringLiteral("method")].toString(), QString::fromUtf8(DummySend));
    // A refused request is still recorded, with its method and with refused set.
    EXPECT_TRUE(recorded[2][QStringLiteral("refused")].toBool());
    EXPECT_FALSE(recorded[1][QStringLiteral("refused")].toBool());

    const QJsonArray shipments = sim.shipments();
    ASSERT_EQ(shipments.size(), 1);
    EXPECT_EQ(shipments[0][QStringLiteral("tid")].toString(), QStringLiteral("601"));
    EXPECT_EQ(sim.memos()[0][QStringLiteral("memo")].toString(), QStringLiteral("发货"));
}

TEST_F(SimTest, ControlRefusesBadJson)
{
    // A list of one good bought order, made bad one way at a time below.
    const QByteArray boughtOk = "[{\"member\":\"b\",\"bizOrderId\":\"1001\",\"status\":\"x\","
                                "\"dealtime\":\"2013-01-05 10:00:00\"}]";
    // Returns the good order with every occurrence of one piece replaced. Each such piece occurs
    // once here, so every case makes the list bad in one way.
    const auto bought = [&boughtOk](const char *from, const char *to) {
        return QByteArray(boughtOk).replace(from, to);
    };
    struct Case
    {
        const char *path;
        QByteArray body;
    };
    // Every body is wrong for its endpoint: the wrong JSON type, a missing or empty field, a badly
    // formed time or number, an unknown key or mode, or a value of the wrong type or range.
    const QList<Case> cases{
        {"/sim/trades", "not json"},
        {"/sim/trades", "{\"tid\":\"1\"}"},
        {"/sim/trades", "[{\"status\":\"WAIT_SELLER_SEND_GOODS\"}]"},
        {"/sim/trades", "[{\"tid\":\"1\",\"created\":\"2013-1-5 8:07:09\"}]"},
        {"/sim/trades", "[{\"tid\":\"1\",\"receiver_name\":{}}]"},
        {"/sim/fail", "{\"mode\":\"nap\"}"},
        {"/sim/fail", "{\"mode\":\"ban\",\"count\":0}"},
        {"/sim/refuse", "{}"},
        {"/sim/web/switch", "[]"},
        {"/sim/web/switch", "{\"captcha\":-1}"},
        {"/sim/web/switch", "{\"captcha\":\"2\"}"},
        {"/sim/web/switch", "{\"slider\":1.5}"},
        {"/sim/web/switch", "{\"ie6\":true}"},
        {"/sim/web/switch", "{\"noform\":null}"},
        {"/sim/web/switch", "{\"quicklogin\":1}"},
        {"/sim/web/switch", "{\"unreachable\":\"yes\"}"},
        {"/sim/web/switch", "{\"captha\":1}"},
        {"/sim/web/switch", "{\"captcha\":1,\"slider\":-1}"},
        {"/sim/web/accounts", "{\"member\":\"a\",\"password\":\"p\"}"},
        {"/sim/web/accounts", "[{\"member\":\"a\"}]"},
        {"/sim/web/accounts", "[{\"member\":\"\",\"password\":\"p\"}]"},
        {"/sim/web/accounts", "[{\"member\":\"a\",\"password\":1}]"},
        {"/sim/web/accounts", "[{\"member\":\"b\",\"password\":\"p\"},\"c\"]"},
        {"/sim/web/switch", "{\"detailErrors\":-1}"},
        {"/sim/web/switch", "{\"sessionLost\":\"1\"}"},
        {"/sim/web/switch", "{\"loading\":true}"},
        {"/sim/web/switch", "{\"wrapPager\":1}"},
        {"/sim/web/switch", "{\"morePages\":null}"},
        {"/sim/web/switch", "{\"repeatLinks\":\"yes\"}"},
        {"/sim/web/switch", "{\"consignNoButtons\":1.5}"},
        {"/sim/web/switch", "{\"consignFail\":false}"},
        {"/sim/web/bought", "{\"member\":\"a\"}"},
        {"/sim/web/bought", "[\"1001\"]"},
        {"/sim/web/bought", bought("}]", "},{\"bizOrderId\":\"1002\"}]")},
        {"/sim/web/bought", bought("\"b\"", "\"\"")},
        {"/sim/web/bought", bought("\"1001\"", "\"10-01\"")},
        {"/sim/web/bought", bought("\"1001\"", "1.5")},
        {"/sim/web/bought", bought("2013-01-05 10:00:00", "2013-1-5 10:00")},
        {"/sim/web/bought", bought("}]", ",\"consign_time\":\"soon\"}]")},
        {"/sim/web/bought", bought("\"status\":\"x\"", "\"status\":\"\"")},
        {"/sim/web/bought", bought("}]", ",\"layout\":\"jd\"}]")},
        {"/sim/web/bought", bought("}]", ",\"real_price\":{}}]")},
        {"/sim/web/bought", bought("}]", ",\"addr\":7}]")},
        {"/sim/web/bought", bought("}]", ",\"adress\":\"x\"}]")},
    };
    // Each bad body must answer 400, with a JSON "error" string the test can show.
    for (const Case &c : cases) {
        const SimProcess::Reply reply =
            sim.post(QString::fromLatin1(c.path), c.body, "application/json");
        EXPECT_EQ(reply.status, 400) << c.path << " " << c.body.constData();
        EXPECT_TRUE(QJsonDocument::fromJson(reply.body)[QStringLiteral("error")].isString())
            << c.path << " " << c.body.constData() << ": " << reply.body.constData();
    }
    // A batch with one bad trade is refused whole.
    EXPECT_TRUE(sim.trades().isEmpty()) << "a bad batch adds nothing";
    // {} changes no switch and answers them all; [] adds no account.
    const QJsonObject switches =
        QJsonDocument::fromJson(
            sim.post(QStringLiteral("/sim/web/switch"), "{}", "application/json").body)
            .object();
    // Every switch is still at its default. This includes captcha, although one refused post
    // paired a valid captcha 1 with an invalid slider.
    EXPECT_EQ(switches, (QJsonObject{{QStringLiteral("ok"), true},
                                     {QStringLiteral("captcha"), 0},
                                     {QStringLiteral("slider"), 0},
                                     {QStringLiteral("ie6"), 0},
                                     {QStringLiteral("noform"), 0},
                                     {QStringLiteral("quicklogin"), false},
                                     {QStringLiteral("unreachable"), false},
                                     {QStringLiteral("detailErrors"), 0},
                                     {QStringLiteral("sessionLost"), 0},
                                     {QStringLiteral("loading"), 0},
                                     {QStringLiteral("wrapPager"), false},
                                     {QStringLiteral("morePages"), false},
                                     {QStringLiteral("repeatLinks"), false},
                                     {QStringLiteral("consignNoButtons"), 0},
                                     {QStringLiteral("consignFail"), 0}}))
        << "a bad switch object changes nothing";
    // "[]" is accepted and answers the count of accounts. This SimTest simulator was started
    // without accounts, so 0 shows that no refused list added any.
    EXPECT_EQ(QJsonDocument::fromJson(
                  sim.post(QStringLiteral("/sim/web/accounts"), "[]", "application/json")
                      .body)[QStringLiteral("accounts")]
                  .toInt(-1),
              0)
        << "a bad list adds no account";
    // The good order alone gives 1. So even the list that began with this good order and ended
    // with a bad one added nothing.
    EXPECT_EQ(QJsonDocument::fromJson(
                  sim.post(QStringLiteral("/sim/web/bought"), boughtOk, "application/json")
                      .body)[QStringLiteral("bought")]
                  .toInt(-1),
              1)
        << "the good order alone is taken; no bad list added one";
}

// --- Taobao's web login --------------------------------------------------------------

const QString Member = QStringLiteral("tb_seller");
// The password of Member in SimWebTest's accounts file, and of every account SimOrderPagesTest
// adds.
const QString Password = QStringLiteral("secret-1");
// The path the login form posts to. A GET without the mini style is served too.
const QString LoginPath = QStringLiteral("/member/login.jhtml");
// The login page as the program opens it.
const QString MiniLogin = QStringLiteral("/member/login.jhtml?style=mini");
// The error line a refused password puts on the page again.
const QString ErrorLine =
    QStringLiteral("<div id=\"J_Message\" class=\"error\">您输入的密码和账户名不匹配，请重新输入。"
                   "</div>");
// What the program fills, ticks and clicks on the mini login page.
const QStringList LoginFields{
    QStringLiteral(
        "<form id=\"J_Form\" name=\"loginForm\" method=\"post\" action=\"/member/login.jhtml\">"),
    QStringLiteral("<input id=\"TPL_username\" name=\"TPL_username\" type=\"text\">"),
    QStringLiteral("<input id=\"TPL_password\" name=\"TPL_password\" type=\"password\">"),
    QStringLiteral("<input id=\"J_SafeLoginCheck\" name=\"J_SafeLoginCheck\" type=\"checkbox\">"),
    QStringLiteral("<button id=\"J_SubmitStatic\" type=\"submit\">登 录</button>"),
};

// Forms from the login and consign pages are sent GBK-encoded, as a browser sends a form taken
// from a GBK page.
QByteArray gbk(const QString &text)
{
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(text);
    return bytes;
}

// The web pages are GBK, so they are decoded before any text is searched.
QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    const QString text = decoder.decode(bytes);
    return text;
}

using Fields = QList<QPair<QString, QString>>;

// A form body as a browser posts it: names and values in `encode`'s bytes,
// percent-escaped, blanks as '+'.
QByteArray formBody(const Fields &fields, const std::function<QByteArray(const QString &)> &encode)
{
    // toPercentEncoding(" ") leaves blanks unescaped so they can become '+'. A literal '+' is
    // still escaped. For example, "a b+" becomes "a+b%2B".
    QByteArrayList pieces;
    for (const auto &field : fields) {
        const auto escape = [&encode](const QString &text) {
            return encode(text).toPercentEncoding(" ").replace(' ', '+');
        };
        pieces.append(escape(field.first) + '=' + escape(field.second));
    }
    return pieces.join('&');
}

// True only when the connection is refused outright. A connect that merely times out after 5000 ms
// gives false.
bool connectionRefused(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return !socket.waitForConnected(5000) &&
           socket.error() == QAbstractSocket::ConnectionRefusedError;
}

class SimWebTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The accounts file holds Member alone; more accounts come through the control port.
        folder.write(QStringLiteral("accounts.json"),
                     QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("member"), Member},
                                                          {QStringLiteral("password"), Password}}})
                         .toJson());
        // The TOP side's clock at the time stamp of the signed requests, so
        // that a test can ship a trade before it reads the trade's pages.
        SimProcess::Options options = atTimestamp();
        // Given on the command line, so these accounts exist from the start.
        options.webAccountsFile = folder.file(QStringLiteral("accounts.json"));
        ASSERT_TRUE(sim.start(options)) << qPrintable(sim.errorString());
    }

    // The web side's absolute address for a path. Location headers are compared with it byte for
    // byte.
    QByteArray origin(const QString &path) const { return (sim.webOrigin() + path).toUtf8(); }
    QString loginPage() { return fromGbk(sim.webGet(MiniLogin).body); }

    // Fills the form as the program does (the check box ticked) and submits it.
    SimProcess::Reply submit(const QString &member, const QString &password,
                             const Fields &extra = {})
    {
        // The extra fields go after the three the program always fills, for example a picture code
        // when the captcha switch is on.
        const Fields fields = Fields{{QStringLiteral("TPL_username"), member},
                                     {QStringLiteral("TPL_password"), password},
                                     {QStringLiteral("J_SafeLoginCheck"), QStringLiteral("on")}} +
                              extra;
        // GBK with '+' for blanks, from the same encoding function used for the pages.
        return sim.webPost(LoginPath, formBody(fields, gbk), "application/x-www-form-urlencoded");
    }

    // "_tb_session=…" of an accepted login, as a browser sends it back.
    static QByteArray sessionOf(const SimProcess::Reply &reply)
    {
        // Keeps the part before the first ';', for example "_tb_session=<32 hex digits>". With no
        // Set-Cookie header the result is empty, which the pages treat as no session.
        const QByteArray setCookie = reply.header("Set-Cookie");
        return setCookie.left(setCookie.indexOf(';'));
    }

    // The reasons of the logins recorded from index first on, so a loop can check just its own
    // submits.
    QStringList reasonsSince(qsizetype first)
    {
        QStringList reasons;
        const QJsonArray logins = sim.webLogins();
        for (qsizetype i = first; i < logins.size(); ++i)
            reasons.append(logins[i][QStringLiteral("reason")].toString());
        return reasons;
    }

    TestFolder folder;
    SimProcess sim;
};

TEST_F(SimWebTest, LoginPageHasTheFormInGbk)
{
    const SimProcess::Reply reply = sim.webGet(MiniLogin);
    ASSERT_EQ(reply.status, 200);
    // The charset is declared in the header as well as used in the body.
    EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=GBK");
    // The body's bytes hold the GBK form of the text and not the UTF-8 form.
    EXPECT_TRUE(reply.body.contains(gbk(QStringLiteral("密码登录"))));
    EXPECT_FALSE(reply.body.contains(QStringLiteral("密码登录").toUtf8())) << "GBK, not UTF-8";
    const QString page = fromGbk(reply.body);
    for (const QString &tag : LoginFields)
        EXPECT_TRUE(page.contains(tag)) << qPrintable(tag);
    // With every switch at its default, the page has no error line, no picture code and no slider
    // field.
    for (const char *absent : {"J_Message", "J_CheckCode", "J_SliderDone"})
        EXPECT_FALSE(page.contains(QLatin1String(absent))) << absent;

    EXPECT_EQ(sim.webGet(LoginPath).status, 200) << "any query, or none";
    // sim.get goes to the TOP port, which serves no web pages.
    EXPECT_EQ(sim.get(LoginPath).status, 404) << "no pages on the TOP port";
    // The control endpoints answer only on the TOP port.
    EXPECT_EQ(sim.webGet(QStringLiteral("/sim/web/logins")).status, 404)
        << "no control on the web port";
}

TEST_F(SimWebTest, RightPasswordOpensASessionForTheMemberPages)
{
    const SimProcess::Reply reply = submit(Member, Password);
    // An accepted login is answered with a redirect to the member home, not with a page.
    ASSERT_EQ(reply.status, 302);
    EXPECT_EQ(reply.header("Location"), origin(QStringLiteral("/my_taobao.htm")));
    // HttpOnly, and neither Expires nor Max-Age: it ends with the browser session.
    static const QRegularExpression sessionCookie(
        QStringLiteral("^_tb_session=[0-9a-f]{32}; Path=/; HttpOnly$"));
    EXPECT_TRUE(sessionCookie.match(QString::fromLatin1(reply.header("Set-Cookie"))).hasMatch())
        << reply.header("Set-Cookie").constData();
    const QByteArray session = sessionOf(reply);
    // A second login of the same member opens another session, with another cookie value.
    const QByteArray second = sessionOf(submit(Member, Password));
    EXPECT_NE(second, session) << "every login opens its own session";

    struct Case
    {
        const char *name;
        QString path;
        QByteArray cookie;
        QString marker; // empty: sent to the login page
    };
    // A session is found by its value among other cookies. A missing, unknown or empty session is
    // sent back to the mini login page.
    const QList<Case> cases{
        {"member home", QStringLiteral("/my_taobao.htm"), session, QStringLiteral("我的淘宝")},
        {"home page", QStringLiteral("/"), session, QStringLiteral("淘！我喜欢")},
        {"second session", QStringLiteral("/my_taobao.htm"), second, QStringLiteral("我的淘宝")},
        {"among other cookies", QStringLiteral("/my_taobao.htm"), "t=1; " + session + "; cna=x",
         QStringLiteral("我的淘宝")},
        {"member home without cookie", QStringLiteral("/my_taobao.htm"), {}, {}},
        {"home page without cookie", QStringLiteral("/"), {}, {}},
        {"unknown session",
         QStringLiteral("/my_taobao.htm"),
         "_tb_session=0123456789abcdef0123456789abcdef",
         {}},
        {"empty session", QStringLiteral("/my_taobao.htm"), "_tb_session=", {}},
    };
    for (const Case &c : cases) {
        const SimProcess::Reply page = sim.webGet(c.path, c.cookie);
        if (c.marker.isEmpty()) {
            EXPECT_EQ(page.status, 302) << c.name;
            EXPECT_EQ(page.header("Location"), origin(MiniLogin)) << c.name;
            continue;
        }
        EXPECT_EQ(page.status, 200) << c.name;
        EXPECT_EQ(page.header("Content-Type"), "text/html; charset=GBK") << c.name;
        // Both sessions reach the member pages, which show the member's name.
        EXPECT_TRUE(fromGbk(page.body).contains(c.marker)) << c.name;
        EXPECT_TRUE(fromGbk(page.body).contains(Member)) << c.name;
    }
}

TEST_F(SimWebTest, RefusedLoginShowsTheErrorLine)
{
    struct Case
    {
        const char *name;
        QString member;
        QString password;
    };
    // The comparison is case-sensitive for passwords, and an empty form is refused like a wrong
    // password.
    const QList<Case> cases{
        {"wrong password", Member, QStringLiteral("secret-2")},
        {"password of another case", Member, QStringLiteral("SECRET-1")},
        {"unknown member", QStringLiteral("nobody"), Password},
        {"nothing filled in", QString(), QString()},
    };
    for (const Case &c : cases) {
        const SimProcess::Reply reply = submit(c.member, c.password);
        // A refused login is answered with the page itself, status 200, and sets no cookie.
        EXPECT_EQ(reply.status, 200) << c.name;
        EXPECT_TRUE(reply.header("Set-Cookie").isEmpty()) << c.name;
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=GBK") << c.name;
        const QString page = fromGbk(reply.body);
        EXPECT_TRUE(page.contains(ErrorLine)) << c.name;
        // The form is shown again in full, so the program can fill it once more.
        for (const QString &tag : LoginFields)
            EXPECT_TRUE(page.contains(tag)) << c.name << ": " << qPrintable(tag);
    }
    // Every refused submit is recorded with the member as sent, ok false and reason "password".
    // toBool(true) makes a record without "ok" fail.
    const QJsonArray logins = sim.webLogins();
    ASSERT_EQ(logins.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(logins[i][QStringLiteral("member")].toString(), cases[i].member);
        EXPECT_FALSE(logins[i][QStringLiteral("ok")].toBool(true)) << cases[i].name;
        EXPECT_EQ(logins[i][QStringLiteral("reason")].toString(), QStringLiteral("password"));
    }
}

TEST_F(SimWebTest, RecordHoldsEveryLoginSubmitButNoPassword)
{
    const QString wrongPassword = QStringLiteral("wrong-pass-7");
    submit(Member, Password);
    submit(Member, wrongPassword);
    // The captcha switch at 1 guards one accepted login. The next submit has no code and is
    // refused for it.
    ASSERT_TRUE(sim.webSwitch({{QStringLiteral("captcha"), 1}}));
    submit(Member, Password);
    // "8888" is the value the captcha cases accept.
    submit(Member, Password, {{QStringLiteral("J_CheckCode"), QStringLiteral("8888")}});

    // The record is read as raw bytes, so a password cannot hide in any field.
    const QByteArray raw = sim.get(QStringLiteral("/sim/web/logins")).body;
    EXPECT_FALSE(raw.contains(Password.toUtf8())) << raw.constData();
    EXPECT_FALSE(raw.contains(wrongPassword.toUtf8())) << raw.constData();
    const QJsonArray logins = QJsonDocument::fromJson(raw).array();
    ASSERT_EQ(logins.size(), 4);
    // In submit order: accepted, wrong password, missing picture code, accepted with the code.
    const QList<QPair<bool, QString>> expected{{true, QString()},
                                               {false, QStringLiteral("password")},
                                               {false, QStringLiteral("captcha")},
                                               {true, QString()}};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (qsizetype i = 0; i < logins.size(); ++i) {
        const QJsonObject login = logins[i].toObject();
        // QJsonObject::keys is sorted, so this also shows that a record has exactly these four
        // keys.
        EXPECT_EQ(login.keys(), (QStringList{QStringLiteral("member"), QStringLiteral("ok"),
                                             QStringLiteral("reason"), QStringLiteral("time")}));
        EXPECT_EQ(login[QStringLiteral("member")].toString(), Member);
        EXPECT_EQ(login[QStringLiteral("ok")].toBool(), expected[i].first) << i;
        EXPECT_EQ(login[QStringLiteral("reason")].toString(), expected[i].second) << i;
        const QDateTime time =
            QDateTime::fromString(login[QStringLiteral("time")].toString(), Qt::ISODate);
        EXPECT_TRUE(time.isValid()) << qPrintable(login[QStringLiteral("time")].toString());
        // The record holds the wall-clock time of the submit, within ten minutes of now, not the
        // simulator's TOP clock.
        EXPECT_LE(qAbs(time.secsTo(now)), 600) << "the time of the submit";
    }
}

TEST_F(SimWebTest, ChineseMemberAndPasswordWithQuotesLogIn)
{
    // Quotes and a backslash in the member and password, to test the form decoding and the
    // escaping on the member page.
    const QString member = QStringLiteral("淘宝卖家\"小王'\\");
    const QString password = QStringLiteral("密'码\" \\中文+1");
    ASSERT_TRUE(sim.addWebAccounts(
        {QJsonObject{{QStringLiteral("member"), member}, {QStringLiteral("password"), password}}}));

    const Fields fields{{QStringLiteral("TPL_username"), member},
                        {QStringLiteral("TPL_password"), password}};
    // The same fields encoded as UTF-8 do not match the account, so the login page comes back with
    // status 200.
    const SimProcess::Reply asUtf8 =
        sim.webPost(LoginPath, formBody(fields, [](const QString &text) { return text.toUtf8(); }),
                    "application/x-www-form-urlencoded");
    EXPECT_EQ(asUtf8.status, 200) << "a GBK page's form comes in GBK";

    // The same member and password in GBK are accepted.
    const SimProcess::Reply reply = submit(member, password);
    ASSERT_EQ(reply.status, 302);
    const QString home =
        fromGbk(sim.webGet(QStringLiteral("/my_taobao.htm"), sessionOf(reply)).body);
    // The member page shows the name HTML-escaped.
    EXPECT_TRUE(home.contains(member.toHtmlEscaped())) << qPrintable(home);
    // The record keeps the decoded name.
    EXPECT_EQ(sim.webLogins().last()[QStringLiteral("member")].toString(), member);

    // Posted again, a member gets the new password; the others stay.
    ASSERT_TRUE(sim.addWebAccounts({QJsonObject{
        {QStringLiteral("member"), member}, {QStringLiteral("password"), QStringLiteral("新")}}}));
    EXPECT_EQ(submit(member, password).status, 200);
    // The new password is accepted, and Member from the accounts file still logs in.
    EXPECT_EQ(submit(member, QStringLiteral("新")).status, 302);
    EXPECT_EQ(submit(Member, Password).status, 302);
}

TEST_F(SimWebTest, PictureCodeAndSliderGuardTheNextLogins)
{
    struct Case
    {
        QString name; // the switch
        QString field;
        QString right;
        QString wrong;
        QStringList shown; // what the login page shows while the switch is on
    };
    // For each guard: the field the program fills, the value accepted, a value refused, and what
    // the page shows while the guard is on.
    const QList<Case> cases{
        {QStringLiteral("captcha"),
         QStringLiteral("J_CheckCode"),
         QStringLiteral("8888"),
         QStringLiteral("1234"),
         {QStringLiteral("请输入验证码"), QStringLiteral("<img id=\"J_CheckCodeImg\""),
          QStringLiteral("<input id=\"J_CheckCode\" name=\"J_CheckCode\" type=\"text\">")}},
        {QStringLiteral("slider"),
         QStringLiteral("J_SliderDone"),
         QStringLiteral("1"),
         QStringLiteral("0"),
         {QStringLiteral("请按住滑块，拖动到最右边"),
          QStringLiteral(
              "<input id=\"J_SliderDone\" name=\"J_SliderDone\" type=\"hidden\" value=\"\">")}},
    };
    // True when the page holds every tag of the list.
    const auto showsAll = [](const QString &page, const QStringList &tags) {
        return std::all_of(tags.cbegin(), tags.cend(),
                           [&page](const QString &tag) { return page.contains(tag); });
    };
    for (const Case &c : cases) {
        const std::string name = c.name.toStdString();
        // The records grow across both cases, so each case starts counting at the current size.
        const qsizetype first = sim.webLogins().size();
        // Set to 2: the next two accepted logins need the field.
        ASSERT_TRUE(sim.webSwitch({{c.name, 2}})) << name;
        // While the guard is on, the page keeps the normal login form beside the guard's own
        // pieces.
        EXPECT_TRUE(showsAll(loginPage(), c.shown + LoginFields)) << name;

        // Without the field, or with a wrong value: the page again, with an error line.
        for (const Fields &extra : {Fields{}, Fields{{c.field, c.wrong}}}) {
            // Refused for the guard, with the page and error line again. These refusals do not use
            // up the guard's count.
            const SimProcess::Reply refused = submit(Member, Password, extra);
            EXPECT_EQ(refused.status, 200) << name;
            const QString page = fromGbk(refused.body);
            EXPECT_TRUE(showsAll(page, c.shown + LoginFields)) << name;
            EXPECT_TRUE(page.contains(QLatin1String("<div id=\"J_Message\" class=\"error\">")))
                << name;
        }
        // The right value with a wrong password is refused for the password.
        EXPECT_EQ(submit(Member, QStringLiteral("x"), {{c.field, c.right}}).status, 200) << name;
        // Two logins pass with the value; then the page and the login are as before.
        EXPECT_EQ(submit(Member, Password, {{c.field, c.right}}).status, 302) << name;
        // One accepted login has used one of the two, so the page still shows the guard.
        EXPECT_TRUE(showsAll(loginPage(), c.shown)) << name << ": one login left";
        EXPECT_EQ(submit(Member, Password, {{c.field, c.right}}).status, 302) << name;
        const QString normal = loginPage();
        // After two accepted logins the page and the login are back to normal.
        EXPECT_FALSE(normal.contains(c.field)) << name;
        EXPECT_FALSE(normal.contains(c.shown.first())) << name;
        EXPECT_EQ(submit(Member, Password).status, 302) << name;

        // Two refusals for the guard, one for the password, and three accepted logins, recorded
        // with empty reasons.
        EXPECT_EQ(reasonsSince(first), (QStringList{c.name, c.name, QStringLiteral("password"),
                                                    QString(), QString(), QString()}))
            << name;
    }
}

TEST_F(SimWebTest, AcceptedLoginGoesWhereTheSwitchesSay)
{
    struct Case
    {
        const char *name;
        QJsonObject switches;
        QString target;
        QString marker;
    };
    // The "member home" case sets no switch, so an empty switch object is accepted.
    const QList<Case> cases{
        {"member home", {}, QStringLiteral("/my_taobao.htm"), QStringLiteral("我的淘宝")},
        {"browser too old",
         {{QStringLiteral("ie6"), 1}},
         QStringLiteral("/ie6.htm"),
         QStringLiteral("您的浏览器版本太低")},
        {"quick login",
         {{QStringLiteral("quicklogin"), true}},
         QStringLiteral("/?style=mini&c_isScure=true&quicklogin=true&oslanguage=zh-CN"),
         QStringLiteral("淘！我喜欢")},
    };
    for (const Case &c : cases) {
        // Switches persist between cases: "ie6" is used up by one login, and "quicklogin" is
        // turned off at the end of each case.
        ASSERT_TRUE(sim.webSwitch(c.switches)) << c.name;
        const SimProcess::Reply reply = submit(Member, Password);
        ASSERT_EQ(reply.status, 302) << c.name;
        EXPECT_EQ(reply.header("Location"), origin(c.target)) << c.name;
        const QByteArray session = sessionOf(reply);
        // The session cookie opens the target page too.
        const SimProcess::Reply target = sim.webGet(c.target, session);
        EXPECT_EQ(target.status, 200) << c.name;
        EXPECT_TRUE(fromGbk(target.body).contains(c.marker)) << c.name;
        // The session reaches the member home whatever the login's target was.
        EXPECT_EQ(sim.webGet(QStringLiteral("/my_taobao.htm"), session).status, 200)
            << c.name << ": the session is open whatever the target";

        // "ie6" is used up; "quicklogin" holds until switched off.
        ASSERT_TRUE(sim.webSwitch({{QStringLiteral("quicklogin"), false}}));
        // With ie6 used up and quicklogin off, the next login goes to the member home again.
        EXPECT_EQ(submit(Member, Password).header("Location"),
                  origin(QStringLiteral("/my_taobao.htm")))
            << c.name;
    }
}

TEST_F(SimWebTest, NoformTakesTheFieldsFromTheNextPages)
{
    // The next two requests for the login page come without the form.
    ASSERT_TRUE(sim.webSwitch({{QStringLiteral("noform"), 2}}));
    for (int i = 0; i < 2; ++i) {
        const SimProcess::Reply reply = sim.webGet(MiniLogin);
        EXPECT_EQ(reply.status, 200);
        const QString page = fromGbk(reply.body);
        for (const QString &tag : LoginFields)
            EXPECT_FALSE(page.contains(tag)) << i << ": " << qPrintable(tag);
        // Not even a field name prefix is left on these pages.
        EXPECT_FALSE(page.contains(QLatin1String("TPL_"))) << i;
    }
    // The third request has the form again.
    const QString page = loginPage();
    for (const QString &tag : LoginFields)
        EXPECT_TRUE(page.contains(tag)) << qPrintable(tag);
}

TEST_F(SimWebTest, UnreachableRefusesConnectionsUntilSwitchedBack)
{
    // A session opened before the break, to check it outlives it.
    const QByteArray session = sessionOf(submit(Member, Password));
    // Posting "{}" to the switch endpoint returns the current switches unchanged, so this reads
    // "unreachable" without setting it.
    const auto unreachable = [this] {
        return QJsonDocument::fromJson(
                   sim.post(QStringLiteral("/sim/web/switch"), "{}", "application/json")
                       .body)[QStringLiteral("unreachable")]
            .toBool();
    };
    // Off and on again twice: the listener comes back on the same port each time.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(sim.webSwitch({{QStringLiteral("unreachable"), true}})) << round;
        // The web port is closed, so a connection to it is refused.
        EXPECT_TRUE(connectionRefused(sim.webPort())) << round;
        // webGet reports status 0 when no reply can be had.
        EXPECT_EQ(sim.webGet(MiniLogin).status, 0) << round;
        // Setting the switch again while it is on is still accepted.
        EXPECT_TRUE(sim.webSwitch({{QStringLiteral("unreachable"), true}})) << "already off";
        EXPECT_TRUE(unreachable()) << round;
        // Only the one login made before the loop is recorded. The control port answered this
        // request while the web port was closed.
        EXPECT_EQ(sim.webLogins().size(), 1) << "the control port still answers";

        ASSERT_TRUE(sim.webSwitch({{QStringLiteral("unreachable"), false}})) << round;
        EXPECT_FALSE(unreachable()) << round;
        // webPort is not asked again, and the port from before the break answers once more.
        EXPECT_EQ(sim.webGet(MiniLogin).status, 200) << round;
        EXPECT_EQ(sim.webGet(QStringLiteral("/my_taobao.htm"), session).status, 200)
            << "sessions outlive the break";
    }
    // The simulator stops cleanly with its web side switched off.
    ASSERT_TRUE(sim.webSwitch({{QStringLiteral("unreachable"), true}}));
    // stop must succeed, and the standard error is shown when it does not.
    EXPECT_TRUE(sim.stop()) << qPrintable(sim.standardError());
}

// --- Taobao's order list and detail pages --------------------------------------------

const QString Buyer = QStringLiteral("tb_buyer");
// A buyer with no order in most tests, used to see that one buyer's orders are hidden from
// another.
const QString OtherBuyer = QStringLiteral("tb_other");
// A helper account of the shop Member: it sees the shop's sold orders.
const QString Helper = Member + QStringLiteral(":小二");
// The bought list, fetched by GET with its query.
const QString BoughtList = QStringLiteral("/trade/itemlist/listBoughtItems.htm");
// The sold list, fetched by POST with a form.
const QString SoldList = QStringLiteral("/trade/itemlist/list_sold_items.htm");
// The detail address of an ordinary order; the order number is appended.
const QString TaobaoDetail = QStringLiteral("/trade/detail/trade_item_detail.htm?bizOrderId=");
// The detail address of an order whose layout is "tmall".
const QString TmallDetail = QStringLiteral("/detail/orderdetail.htm?bizOrderId=");
// Shown in place of a list or detail page requested without a valid session, together with the
// login form.
const QString TimeoutMarker =
    QStringLiteral("<div style=\"display: none\" id=j_message class=\"login-msg msg\">");
const QString TmallMarker = QStringLiteral("title=天猫tmall.com");
// The sold list's text for no matching order.
const QString NoOrder = QStringLiteral("没有符合条件的宝贝");
// The greyed arrow of a bought list's last page.
const QString GreyArrow = QStringLiteral("paging-arrow paging-arrow-right-grey");
// The bought list's arrow to a further page.
const QString NextArrow =
    QStringLiteral("<a class=\"paging-arrow paging-arrow-right\" href=\"#\">");
// The sold list's next-page item, enabled or greyed.
const QString NextEnabled = QStringLiteral("<li class=\"next-page\"><a href=\"#\">下一页</a></li>");
const QString NextDisabled =
    QStringLiteral("<li class=\"next-page\"><span class=\"disabled\">下一页</span></li>");
// The markers by which the program finds an order number on a detail page.
const QStringList OrderNumberMarkers{
    QStringLiteral("<dt>订单编号:</dt>"),
    QStringLiteral("<span class=\"label\">订单编号:</span>"),
    QStringLiteral("<div class=\"trade-imfor-dd imfor-short-dd\">"),
};

// An order on the bought pages. real_price is a number and post_fee a string; the detail page
// shows both with two decimals, 35.00 and 10.00.
QJsonObject boughtJson(const QString &id, const QString &dealtime,
                       const QString &status = QStringLiteral("卖家已发货"),
                       const QString &member = Buyer)
{
    return QJsonObject{{QStringLiteral("member"), member},
                       {QStringLiteral("bizOrderId"), id},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("dealtime"), dealtime},
                       {QStringLiteral("real_price"), 35},
                       {QStringLiteral("post_fee"), QStringLiteral("10")},
                       {QStringLiteral("seller_nick"), QStringLiteral("shopA")},
                       {QStringLiteral("receiver_name"), QStringLiteral("张三")},
                       {QStringLiteral("receiver_mobile"), QStringLiteral("13800000000")},
                       {QStringLiteral("addr"), QStringLiteral("文三路 1 号")}};
}

// The blank-separated words of a UTF-8 text.
QStringList words(const char *text)
{
    // For example, "20 14 13" gives {"20", "14", "13"}. Double blanks make no empty entries.
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QJsonObject with(QJsonObject object, const QJsonObject &more)
{
    // Keys of more replace those of object; object is a copy, so the caller's value is unchanged.
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// A trade of the shop Member.
QJsonObject shopTrade(const QString &tid, const QString &created, const QString &status = Waiting)
{
    // Member as seller makes the trade one of Member's shop, which Member and Helper see.
    // tradeJson alone uses seller "seller".
    return with(tradeJson(tid, created, status), {{QStringLiteral("seller_nick"), Member}});
}

// "2013-01-05 00:00:00" plus `minutes`.
QString minutesIn(int minutes)
{
    // For example, minutesIn(90) gives "2013-01-05 01:30:00".
    return QDateTime(QDate(2013, 1, 5), QTime(0, 0))
        .addSecs(qint64(minutes) * 60)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The bought list's query as the program sends it for page index `index`
// (0 the first page, which carries no page parameters).
QString boughtQuery(int index = 0, const QString &status = QStringLiteral("ALL"),
                    const QString &begin = QStringLiteral("2013-01-01"),
                    const QString &end = QStringLiteral("2013-01-31"))
{
    // The date range and status are written in as given; "ALL" is the status that does not filter.
    QString query = QStringLiteral("action=itemlist/QueryAction&event_submit_do_query=1&wrap="
                                   "searchbar-expanded&bizOrderTimeBegin=%1&bizOrderTimeEnd=%2"
                                   "&commentStatus=ALL&auctionStatus=%3&tradeDissension=ALL")
                        .arg(begin, end, status);
    // Index 1 adds "&prePageNo=1&clickMore=0&pageNum=2". The page number is one more than the
    // index.
    if (index > 0)
        query += QStringLiteral("&prePageNo=%1&clickMore=0&pageNum=%2").arg(index).arg(index + 1);
    return query;
}

// The sold list's form as the program posts it; `begin` and `end` are
// "yyyy-MM-dd hh:mm".
QByteArray soldBody(int pageNum, const QString &status = QStringLiteral("ALL"),
                    const QString &begin = QStringLiteral("2013-01-01 00:00"),
                    const QString &end = QStringLiteral("2013-01-31 23:59"))
{
    // Each time is split into date, hour and minute. For example, "2013-01-05 08:30" gives
    // "2013-01-05", "08" and "30".
    return QStringLiteral(
               "event_submit_do_query=1&closeorder_flag=1&isArchive=false&isArchiveDefault=0"
               "&user_type=1&pageNum=%1&order=desc&order_type=orderList&isQueryMore="
               "&select_shop_name=&isOwnOfficialShop=false&sellerNumID=305172948&from_flag="
               "&timeStamp=&sessionID=&authType=1&auctionTitle=&bizOrderTimeBegin=%2"
               "&bizOrderHourBegin=%3&bizOrderMinBegin=%4&bizOrderTimeEnd=%5&bizOrderHourEnd=%6"
               "&bizOrderMinEnd=%7&buyerNick=&auctionStatus=%8&commentStatus=ALL&bizOrderId="
               "&logisticsService=ALL&tradeDissension=ALL&auctionType=0&shopName=All")
               .arg(QString::number(pageNum), begin.left(10), begin.mid(11, 2), begin.mid(14, 2),
                    end.left(10), end.mid(11, 2), end.mid(14, 2), status)
               .toUtf8() +
           "&action=itemlist%2FQueryAction"; // after arg(), which would take "%2" for a place
}

// One status link of a list page.
struct StatusLink
{
    QString address;
    QString text;
    bool withDetailTwin = false; // followed by the same address as "订单详情"
};

// The links of a list page to detail pages, the "订单详情" ones aside.
QList<StatusLink> statusLinks(const QString &page)
{
    // A link whose address holds bizOrderId and whose text has no tags.
    static const QRegularExpression link(
        QStringLiteral("<a href=\"([^\"]*bizOrderId=[^\"]*)\">([^<]*)</a>"));
    QList<QPair<QString, QString>> links;
    for (auto it = link.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        links.append({match.captured(1), match.captured(2)});
    }
    const QString twin = QStringLiteral("订单详情");
    QList<StatusLink> statuses;
    // Twin links are dropped, and a status link is marked when the link right after it is its
    // twin. For example, [A "卖家已发货", A "订单详情", B "交易成功"] gives A with a twin and B without.
    for (qsizetype i = 0; i < links.size(); ++i) {
        if (links[i].second == twin)
            continue;
        statuses.append({links[i].first, links[i].second,
                         i + 1 < links.size() && links[i + 1].first == links[i].first &&
                             links[i + 1].second == twin});
    }
    return statuses;
}

// Adds a second buyer and the shop's helper account to Member, all with the same password.
class SimOrderPagesTest : public SimWebTest
{
protected:
    void SetUp() override
    {
        SimWebTest::SetUp();
        // An ASSERT failing in the base SetUp returns only from that call, so the check keeps this
        // one from going on.
        if (HasFatalFailure())
            return;
        QJsonArray accounts;
        for (const QString &member : {Buyer, OtherBuyer, Helper})
            accounts.append(QJsonObject{{QStringLiteral("member"), member},
                                        {QStringLiteral("password"), Password}});
        ASSERT_TRUE(sim.addWebAccounts(accounts));
    }

    // The session cookie of an accepted login, or an empty one if the login is refused.
    QByteArray login(const QString &member) { return sessionOf(submit(member, Password)); }

    SimProcess::Reply boughtPage(const QByteArray &cookie, const QString &query)
    {
        return sim.webGet(BoughtList + QLatin1Char('?') + query, cookie);
    }
    SimProcess::Reply soldPage(const QByteArray &cookie, const QByteArray &body)
    {
        return sim.webPost(SoldList, body, "application/x-www-form-urlencoded", cookie);
    }
    // Decoded from GBK; the status is not checked.
    QString detailPage(const QByteArray &cookie, const QString &pathAndQuery)
    {
        return fromGbk(sim.webGet(pathAndQuery, cookie).body);
    }

    // The detail addresses the status links of a list page lead to; one
    // without its "订单详情" twin is marked.
    QStringList linkedAddresses(const QString &page)
    {
        // Links without a twin get a visible suffix, so a missing twin shows in the list
        // comparison.
        QStringList addresses;
        for (const StatusLink &link : statusLinks(page))
            addresses.append(link.withDetailTwin ? link.address
                                                 : link.address + QStringLiteral(" (no twin)"));
        return addresses;
    }
    // Absolute detail addresses, in the order given.
    QStringList taobaoAddresses(const QStringList &ids)
    {
        QStringList addresses;
        for (const QString &id : ids)
            addresses.append(sim.webOrigin() + TaobaoDetail + id);
        return addresses;
    }

    // Bought orders 5000 … 5000 + count - 1 of Buyer, one a minute; their
    // numbers newest first.
    QStringList addBoughtOrders(int count)
    {
        // EXPECT, not ASSERT, since gtest's ASSERT cannot be used in a function that returns a
        // value.
        QJsonArray orders;
        QStringList newestFirst;
        for (int i = 0; i < count; ++i) {
            const QString id = QString::number(5000 + i);
            orders.append(boughtJson(id, minutesIn(i)));
            newestFirst.prepend(id);
        }
        EXPECT_TRUE(sim.addWebBought(orders));
        return newestFirst;
    }
    // Trades 700 … 700 + count - 1 of the shop, one a minute; newest first.
    QStringList addShopTrades(int count)
    {
        QJsonArray trades;
        QStringList newestFirst;
        for (int i = 0; i < count; ++i) {
            const QString tid = QString::number(700 + i);
            trades.append(shopTrade(tid, minutesIn(i)));
            newestFirst.prepend(tid);
        }
        EXPECT_TRUE(sim.addTrades(trades));
        return newestFirst;
    }
};

TEST_F(SimOrderPagesTest, BoughtListComesInPagesOfTwentyWithItsPager)
{
    // 45 orders make pages of 20, 20 and 5. Order 5044 is the newest.
    const QStringList newest = addBoughtOrders(45);
    // Another buyer's orders are not on Buyer's list.
    ASSERT_TRUE(sim.addWebBought({boughtJson(QStringLiteral("9001"), minutesIn(100),
                                             QStringLiteral("卖家已发货"), OtherBuyer)}));
    const QByteArray cookie = login(Buyer);
    struct Case
    {
        int index;      // as the program counts pages: 0 the first request
        bool wrapPager; // the switch
        int active;
        QStringList ids;
        bool grey; // the greyed next arrow
    };
    // Index 3 lies past the last page and gives page 1 again. With wrapPager on, the last page's
    // arrow is not greyed.
    const QList<Case> cases{
        {0, false, 1, newest.mid(0, 20), false},
        {1, false, 2, newest.mid(20, 20), false},
        {2, false, 3, newest.mid(40), true},
        {3, false, 1, newest.mid(0, 20), false}, // past the end: page 1 again
        {2, true, 3, newest.mid(40), false},
        {3, true, 1, newest.mid(0, 20), false},
    };
    for (const Case &c : cases) {
        const std::string name =
            "page index " + std::to_string(c.index) + (c.wrapPager ? ", wrapping" : "");
        ASSERT_TRUE(sim.webSwitch({{QStringLiteral("wrapPager"), c.wrapPager}}));
        const SimProcess::Reply reply = boughtPage(cookie, boughtQuery(c.index));
        ASSERT_EQ(reply.status, 200) << name;
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=GBK") << name;
        const QString page = fromGbk(reply.body);
        EXPECT_EQ(linkedAddresses(page), taobaoAddresses(c.ids)) << name;
        // The pager shows items 1 to 3, with the current one marked active.
        for (int n = 1; n <= 3; ++n) {
            const QString item = n == c.active ? QStringLiteral("<li class=\"item active\">%1</li>")
                                               : QStringLiteral("<li class=\"item\">%1</li>");
            EXPECT_TRUE(page.contains(item.arg(n))) << name << ": item " << n;
        }
        EXPECT_FALSE(page.contains(QLatin1String("<li class=\"item\">4</li>"))) << name;
        EXPECT_EQ(page.contains(GreyArrow), c.grey) << name;
        EXPECT_EQ(page.contains(NextArrow), !c.grey) << name;
    }

    // No order at all: no pager, which ends the program's paging too.
    const QString empty =
        fromGbk(boughtPage(login(OtherBuyer), boughtQuery(0, QStringLiteral("SUCCESS"))).body);
    EXPECT_TRUE(statusLinks(empty).isEmpty());
    EXPECT_FALSE(empty.contains(QLatin1String("class=\"item")));
    EXPECT_FALSE(empty.contains(QLatin1String("paging-arrow")));
}

TEST_F(SimOrderPagesTest, BoughtListKeepsToTheDatesAndTheStatus)
{
    const auto order = [](const char *id, const QString &dealtime, const char *status) {
        return boughtJson(QString::fromLatin1(id), dealtime, QString::fromUtf8(status));
    };
    // Orders 12 to 18 and 20 lie in the range 2013-01-05 to 2013-01-07. 11 lies one second before
    // it and 19 right after it. 20 has the Tmall layout.
    ASSERT_TRUE(sim.addWebBought({
        order("11", QStringLiteral("2013-01-04 23:59:59"), "卖家已发货"),
        order("12", QStringLiteral("2013-01-05 00:00:00"), "快件已签收"),
        order("13", QStringLiteral("2013-01-05 12:00:00"), "物流运输中"),
        order("14", QStringLiteral("2013-01-06 08:00:00"), "快件已揽收"),
        order("15", QStringLiteral("2013-01-06 09:00:00"), "买家已付款"),
        order("16", QStringLiteral("2013-01-06 10:00:00"), "等待买家付款"),
        order("17", QStringLiteral("2013-01-06 11:00:00"), "交易关闭"),
        order("18", QStringLiteral("2013-01-07 23:59:59"), "交易成功"),
        order("19", QStringLiteral("2013-01-08 00:00:00"), "卖家已发货"),
        with(order("20", QStringLiteral("2013-01-06 12:00:00"), "卖家已发货"),
             {{QStringLiteral("layout"), QStringLiteral("tmall")}}),
    }));
    const QByteArray cookie = login(Buyer);
    struct Case
    {
        QString status;
        QString begin;
        QString end;
        QStringList ids;
    };
    // Whole days, both inclusive: 18 at 23:59:59 on the last day is in.
    const QString from = QStringLiteral("2013-01-05");
    const QString to = QStringLiteral("2013-01-07");
    // "SEND" matches four different status texts. Each list is ordered newest first by deal time.
    const QList<Case> cases{
        {QStringLiteral("SEND"), from, to, words("20 14 13 12")},
        {QStringLiteral("PAID"), from, to, words("15")},
        {QStringLiteral("NOT_PAID"), from, to, words("16")},
        {QStringLiteral("DROP"), from, to, words("17")},
        {QStringLiteral("SUCCESS"), from, to, words("18")},
        {QStringLiteral("ALL"), from, to, words("18 20 17 16 15 14 13 12")},
        {QStringLiteral("SEND"), QStringLiteral("2013-01-01"), QStringLiteral("2013-01-31"),
         words("19 20 14 13 12 11")},
        {QStringLiteral("SEND"), QStringLiteral("2013-01-08"), QStringLiteral("2013-01-08"),
         words("19")},
    };
    for (const Case &c : cases) {
        const std::string name =
            (c.status + QLatin1Char(' ') + c.begin + QLatin1Char(' ') + c.end).toStdString();
        const QString page =
            fromGbk(boughtPage(cookie, boughtQuery(0, c.status, c.begin, c.end)).body);
        QStringList expected;
        // Order 20 links to the Tmall detail address, every other order to Taobao's.
        for (const QString &id : c.ids)
            expected.append(sim.webOrigin() +
                            (id == QLatin1String("20") ? TmallDetail : TaobaoDetail) + id);
        EXPECT_EQ(linkedAddresses(page), expected) << name;
    }
    // The link's text is the order's status.
    const QList<StatusLink> links = statusLinks(
        fromGbk(boughtPage(cookie, boughtQuery(0, QStringLiteral("SEND"), from, to)).body));
    ASSERT_EQ(links.size(), 4);
    EXPECT_EQ(links[0].text, QStringLiteral("卖家已发货"));
    EXPECT_EQ(links[3].text, QStringLiteral("快件已签收"));
}

TEST_F(SimOrderPagesTest, SoldListIsPostedPageByPage)
{
    // 45 trades of Member's shop, 700 to 744, with 744 the newest.
    const QStringList newest = addShopTrades(45);
    // Another shop's trade is not on the list.
    ASSERT_TRUE(sim.addTrades({tradeJson(QStringLiteral("999"), minutesIn(100))}));
    const QByteArray cookie = login(Helper);
    struct Case
    {
        int pageNum;
        bool morePages;
        QStringList ids;
        bool last;
    };
    // The program asks pageNum 0 first, then 1, 2, …; 0 and 1 are both the first page.
    const QList<Case> cases{
        {0, false, newest.mid(0, 20), false},
        {1, false, newest.mid(0, 20), false},
        {2, false, newest.mid(20, 20), false},
        {3, false, newest.mid(40), true},
        {4, false, {}, true},
        {3, true, newest.mid(40), true},
        {4, true, {}, true},
    };
    for (const Case &c : cases) {
        const std::string name =
            "pageNum " + std::to_string(c.pageNum) + (c.morePages ? ", more pages" : "");
        ASSERT_TRUE(sim.webSwitch({{QStringLiteral("morePages"), c.morePages}}));
        const SimProcess::Reply reply = soldPage(cookie, soldBody(c.pageNum));
        ASSERT_EQ(reply.status, 200) << name;
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=GBK") << name;
        const QString page = fromGbk(reply.body);
        EXPECT_EQ(linkedAddresses(page), taobaoAddresses(c.ids)) << name;
        // The next-page item is greyed exactly on the last page and past it.
        EXPECT_EQ(between(page, QStringLiteral("<li class=\"next-page\">"), QStringLiteral("</li>"))
                      .contains(QLatin1String("disabled")),
                  c.last)
            << name;
        EXPECT_TRUE(page.contains(c.last ? NextDisabled : NextEnabled)) << name;
        // Only the empty page past the end shows the no-order text.
        EXPECT_EQ(page.contains(NoOrder), c.ids.isEmpty()) << name;
        EXPECT_EQ(page.contains(QStringLiteral("显示更多页码")), c.morePages) << name;
    }
    // Member sees the same first page as Helper.
    EXPECT_EQ(linkedAddresses(fromGbk(soldPage(login(Member), soldBody(0)).body)),
              taobaoAddresses(newest.mid(0, 20)))
        << "the shop's own account sees the same list";
}

TEST_F(SimOrderPagesTest, SoldListShowsTheStatusTextsAndKeepsToTheTimes)
{
    // 801 lies one second before the range's first minute, and 808 just after its last. The
    // statuses cover every text the sold list shows.
    ASSERT_TRUE(sim.addTrades({
        shopTrade(QStringLiteral("801"), QStringLiteral("2013-01-05 08:29:59")),
        shopTrade(QStringLiteral("802"), QStringLiteral("2013-01-05 08:30:00"), Shipped),
        shopTrade(QStringLiteral("803"), QStringLiteral("2013-01-05 09:00:00"),
                  QStringLiteral("TRADE_FINISHED")),
        shopTrade(QStringLiteral("804"), QStringLiteral("2013-01-05 10:00:00"),
                  QStringLiteral("TRADE_CLOSED")),
        shopTrade(QStringLiteral("805"), QStringLiteral("2013-01-05 11:00:00"),
                  QStringLiteral("TRADE_CLOSED_BY_TAOBAO")),
        shopTrade(QStringLiteral("806"), QStringLiteral("2013-01-05 12:00:00"),
                  QStringLiteral("WAIT_BUYER_PAY")),
        shopTrade(QStringLiteral("807"), QStringLiteral("2013-01-06 17:45:59")),
        shopTrade(QStringLiteral("808"), QStringLiteral("2013-01-06 17:46:00")),
    }));
    const QByteArray cookie = login(Member);
    // Minutes, both inclusive: 807 at 17:45:59 is in and 808 at 17:46:00 is out.
    const QString begin = QStringLiteral("2013-01-05 08:30");
    const QString end = QStringLiteral("2013-01-06 17:45");
    struct Case
    {
        QString status;
        QString begin;
        QString end;
        QStringList ids;
        QStringList texts;
    };
    // Waiting shows as 买家已付款, Shipped as 卖家已发货, and both closed statuses as 交易关闭. The "PAID" case
    // spans the month and so takes 801 and 808 too.
    const QList<Case> cases{
        {QStringLiteral("ALL"), begin, end, words("807 806 805 804 803 802"),
         words("买家已付款 等待买家付款 交易关闭 交易关闭 交易成功 卖家已发货")},
        {QStringLiteral("PAID"), QStringLiteral("2013-01-01 00:00"),
         QStringLiteral("2013-01-31 23:59"), words("808 807 801"),
         words("买家已付款 买家已付款 买家已付款")},
        {QStringLiteral("SEND"), begin, end, words("802"), words("卖家已发货")},
        {QStringLiteral("DROP"), begin, end, words("805 804"), words("交易关闭 交易关闭")},
        {QStringLiteral("SUCCESS"), begin, end, words("803"), words("交易成功")},
        {QStringLiteral("NOT_PAID"), begin, end, words("806"), words("等待买家付款")},
        {QStringLiteral("SUCCESS"), QStringLiteral("2013-01-06 00:00"), end, {}, {}},
    };
    for (const Case &c : cases) {
        const std::string name = (c.status + QLatin1Char(' ') + c.begin).toStdString();
        const QString page = fromGbk(soldPage(cookie, soldBody(0, c.status, c.begin, c.end)).body);
        EXPECT_EQ(linkedAddresses(page), taobaoAddresses(c.ids)) << name;
        QStringList texts;
        for (const StatusLink &link : statusLinks(page))
            texts.append(link.text);
        EXPECT_EQ(texts, c.texts) << name;
        EXPECT_EQ(page.contains(NoOrder), c.ids.isEmpty()) << name;
        // A handful of trades fits on one page, so the next item is always greyed.
        EXPECT_TRUE(page.contains(NextDisabled)) << name << ": one page only";
    }
}

TEST_F(SimOrderPagesTest, RepeatLinksShowsThePreviousPagesLastOrderAgain)
{
    const QStringList bought = addBoughtOrders(25);
    const QStringList sold = addShopTrades(25);
    // With repeatLinks on, each later page begins with the previous page's last order.
    ASSERT_TRUE(sim.webSwitch({{QStringLiteral("repeatLinks"), true}}));
    const QByteArray buyer = login(Buyer);
    const QByteArray shop = login(Member);
    EXPECT_EQ(linkedAddresses(fromGbk(boughtPage(buyer, boughtQuery(0)).body)),
              taobaoAddresses(bought.mid(0, 20)));
    // Order 19 of the newest-first list, the last on page one, comes again first. Page two then
    // holds 6 links for 5 orders.
    EXPECT_EQ(linkedAddresses(fromGbk(boughtPage(buyer, boughtQuery(1)).body)),
              taobaoAddresses(bought.mid(19)));
    // The sold list's first page is pageNum 1 here, and its second is pageNum 2.
    EXPECT_EQ(linkedAddresses(fromGbk(soldPage(shop, soldBody(1)).body)),
              taobaoAddresses(sold.mid(0, 20)));
    EXPECT_EQ(linkedAddresses(fromGbk(soldPage(shop, soldBody(2)).body)),
              taobaoAddresses(sold.mid(19)));
}

TEST_F(SimOrderPagesTest, DetailPagesCarryTheMarkersOfTheirLayout)
{
    const QJsonObject place{{QStringLiteral("receiver_state"), QStringLiteral("上海")},
                            {QStringLiteral("receiver_city"), QStringLiteral("上海市")},
                            {QStringLiteral("receiver_district"), QStringLiteral("浦东新区")},
                            {QStringLiteral("receiver_zip"), QStringLiteral("200000")}};
    // Tmall layout with its own seller, logistics and amounts. real_price and post_fee are
    // numbers, shown as 20.50 and 8.00.
    const QJsonObject tmall{{QStringLiteral("layout"), QStringLiteral("tmall")},
                            {QStringLiteral("seller_nick"), QStringLiteral("shopB")},
                            {QStringLiteral("logistics_company"), QStringLiteral("顺丰速运")},
                            {QStringLiteral("logistics_id"), QStringLiteral("SF9")},
                            {QStringLiteral("consign_time"), QStringLiteral("2013-01-06 10:00:00")},
                            {QStringLiteral("real_price"), 20.5},
                            {QStringLiteral("post_fee"), 8}};
    const QString day = QStringLiteral("2013-01-05 10:00:00");
    // 1001 has full logistics, 1002 is Tmall, 1003 is finished, 1005 is virtual goods, and 1006 is
    // Tmall with a mobile written with a hyphen.
    ASSERT_TRUE(sim.addWebBought({
        with(boughtJson(QStringLiteral("1001"), day),
             with(place, {{QStringLiteral("consign_time"), QStringLiteral("2013-01-06 09:00:00")},
                          {QStringLiteral("logistics_type"), QStringLiteral("快递")},
                          {QStringLiteral("logistics_company"), QStringLiteral("中通快递")},
                          {QStringLiteral("logistics_id"), QStringLiteral("ZT1")},
                          {QStringLiteral("receiver_phone"), QStringLiteral("021-55555555")}})),
        with(boughtJson(QStringLiteral("1002"), day), with(place, tmall)),
        with(boughtJson(QStringLiteral("1003"), day, QStringLiteral("交易成功")), place),
        with(boughtJson(QStringLiteral("1005"), day),
             {{QStringLiteral("logistics_type"), QStringLiteral("虚拟物品")}}),
        with(boughtJson(QStringLiteral("1006"), day),
             with(with(place, tmall),
                  {{QStringLiteral("receiver_mobile"), QStringLiteral("852-91234567")},
                   {QStringLiteral("receiver_phone"), QStringLiteral("021-55555555")}})),
    }));
    ASSERT_TRUE(sim.addTrades(
        {with(shopTrade(QStringLiteral("601"), day),
              {{QStringLiteral("consign_time"), QStringLiteral("2013-01-06 08:00:00")}}),
         shopTrade(QStringLiteral("602"), day)}));
    // 601 is shipped through TOP, so its sold detail shows waybill SF100 and company SF. 602 is
    // dummy-sent, which shows as virtual goods.
    ASSERT_FALSE(
        isError(QString::fromUtf8(sim.postTop(formOf(signedRequest({{"tid", "601"},
                                                                    {"out_sid", "SF100"},
                                                                    {"company_code", "SF"},
                                                                    {"method", OfflineSend}})))
                                      .body)));
    ASSERT_FALSE(isError(QString::fromUtf8(
        sim.postTop(formOf(signedRequest({{"tid", "602"}, {"method", DummySend}}))).body)));

    struct Case
    {
        const char *name;
        QString member;
        QString path;
        QStringList shown; // exactly as the program looks for them, values included
        QStringList absent;
    };
    // Pieces that must appear and pieces that must not, for the bought and sold Taobao layouts and
    // the Tmall layout.
    const QList<Case> cases{
        {"Taobao, bought",
         Buyer,
         TaobaoDetail + QStringLiteral("1001"),
         {QStringLiteral("<a class=\"user-nick\" href=\"%1/my_taobao.htm\">tb_buyer</a>")
              .arg(sim.webOrigin()),
          QStringLiteral("<li class=\" current \"><span class=\"state\">卖家已发货</span></li>"),
          QStringLiteral("<span class=\"state\">卖家发货</span><span "
                         "class=\"datetime\">2013-01-06 09:00:00</span></li>"),
          QStringLiteral("<div class=\"logistics-list\">\n<dl>\n<dt>发货方式：</dt><dd>快递</dd>\n"
                         "<DT>物流公司：</DT><DD>中通快递</DD>\n<dt>运单号码：</dt><dd><span "
                         "class=\"log-id\">ZT1</span></dd>"),
          QStringLiteral("<div class=\"contact-info\"><dl><dt>昵称:</dt><dd><span "
                         "class=\"nick\">shopA</span></dd></dl></div>"),
          QStringLiteral("<dt>收货地址:</dt><dd>张三，13800000000，021-55555555，上海 上海市 "
                         "浦东新区 文三路 1 号，200000</dd>"),
          QStringLiteral("<div class=\"misc-info\"><dl><dt>订单编号:</dt><dd>1001</dd><dt>付款时间:"
                         "</dt><dd>2013-01-05 10:00:00</dd>"),
          QStringLiteral("<li>(快递 : 10.00)</li>"),
          QStringLiteral("<br>实付款:<strong>35.00</strong>")},
         {TmallMarker}},
        {"Taobao, bought, finished: the last step is the current one",
         Buyer,
         TaobaoDetail + QStringLiteral("1003"),
         {QStringLiteral(
             "<li class=\"last  current \"><span class=\"state\">交易成功</span></li>")},
         {QStringLiteral("<li class=\" current \">")}},
        {"Taobao, bought, virtual goods",
         Buyer,
         TaobaoDetail + QStringLiteral("1005"),
         {QStringLiteral("<p class=\"post-type\">(虚拟物品)</p>")},
         {QStringLiteral("发货方式")}},
        {"Tmall",
         Buyer,
         TmallDetail + QStringLiteral("1002"),
         {TmallMarker, QStringLiteral("class=\"j_UserNick sn-user-nick\" title=tb_buyer "),
          QStringLiteral("class=short-dd-nick title=shopB>"),
          QStringLiteral("<dd class=\"imfor-title\"><h3>订单状态:卖家已发货</h3></dd>"),
          QStringLiteral("<td class=\"trade-dropdown-title\">发货时间:</td><td "
                         "class=\"trade-dropdown-data\">2013-01-06 10:00:00</td></tr>"),
          QStringLiteral("<span>物流:</span><a class=\"logistics-link\" "
                         "data-company-name=\"顺丰速运\" data-mail-no=\"SF9\">"),
          QStringLiteral("class=address-detail data-show-address=\"false\">张三，13800000000，，"
                         "中国大陆，上海，上海市，浦东新区，，文三路 1 号，200000</DIV>"),
          QStringLiteral("<li class=\"table-list separate-top\"><table><tbody>\n<tr><td>订单编号："
                         "</td><td><div class=\"trade-imfor-dd imfor-short-dd\">1002</div>"),
          QStringLiteral("<TD class=trade-dropdown-title>成交时间：</TD><TD "
                         "class=trade-dropdown-data>2013-01-05 10:00:00</TD>"),
          QStringLiteral("<TD class=header-content-logistics>运费：<DIV "
                         "class=font-high-light>8.00</DIV>实付款：<EM>20.50</EM>")},
         {QStringLiteral("<div class=\"misc-info\">")}},
        {"Tmall, a mobile of another form in the fourth piece",
         Buyer,
         TmallDetail + QStringLiteral("1006"),
         {QStringLiteral("class=address-detail data-show-address=\"false\">张三，，，852-91234567，"
                         "021-55555555，上海，上海市，浦东新区，文三路 1 号，200000</DIV>")},
         {}},
        {"Taobao, sold",
         Helper,
         TaobaoDetail + QStringLiteral("601"),
         {QStringLiteral("\">tb_seller</a>"),
          QStringLiteral("<span class=\"nickname\">buyer</span>"),
          QStringLiteral("<strong>当前订单状态:<span class=\"wait\">卖家已发货</span></strong>"),
          QStringLiteral("<span class=\"state\">卖家发货</span><span "
                         "class=\"datetime\">2013-01-06 08:00:00</span></li>"),
          QStringLiteral("<table class=\"simple-list logistics-info\">\n<tr><th>收货地址:</th><td>"
                         "<span class=\"addr\">张三，13800000000，，浙江省 杭州市 西湖区 文三路 1 "
                         "号，000000</span></td></tr>"),
          QStringLiteral("<tr><th>运送方式:</th><td>快递</td></tr>"),
          QStringLiteral("<tr><th>物流公司名称:</th><td>SF</td></tr>"),
          QStringLiteral("<tr><th>运单号:</th><td>SF100 <a "),
          QStringLiteral("<div class=\"misc-info\"><dl><dt>订单编号:</dt><DD>601</dd><dt>成交时间:"
                         "</dt><dd>2013-01-05 10:00:00</dd>"),
          QStringLiteral("<li>(快递 : 0.00 ) </li>"),
          QStringLiteral("<br>实收款:<strong>12.50</strong>")},
         {TmallMarker, QStringLiteral("<div class=\"tabs-panels\">")}},
        {"Taobao, sold, virtual goods",
         Member,
         TaobaoDetail + QStringLiteral("602"),
         {QStringLiteral("<strong>当前订单状态:<span class=\"wait\">卖家已发货</span></strong>"),
          QStringLiteral("<p class=\"post-type\">(虚拟物品)</p>"),
          QStringLiteral("<tr><th>运单号:</th><td> <a ")},
         {QStringLiteral("运送方式")}},
    };
    for (const Case &c : cases) {
        // A fresh login for each case's member.
        const SimProcess::Reply reply = sim.webGet(c.path, login(c.member));
        ASSERT_EQ(reply.status, 200) << c.name;
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=GBK") << c.name;
        const QString page = fromGbk(reply.body);
        for (const QString &piece : c.shown)
            EXPECT_TRUE(page.contains(piece)) << c.name << ": " << qPrintable(piece);
        for (const QString &piece : c.absent)
            EXPECT_FALSE(page.contains(piece)) << c.name << ": " << qPrintable(piece);
    }
}

TEST_F(SimOrderPagesTest, OrdersOfOthersAreNotFound)
{
    const QString day = QStringLiteral("2013-01-05 10:00:00");
    // 1001 and 1002 belong to Buyer; 1002 has the Tmall layout.
    ASSERT_TRUE(sim.addWebBought({boughtJson(QStringLiteral("1001"), day),
                                  with(boughtJson(QStringLiteral("1002"), day),
                                       {{QStringLiteral("layout"), QStringLiteral("tmall")}})}));
    ASSERT_TRUE(sim.addTrades({shopTrade(QStringLiteral("601"), day),
                               tradeJson(QStringLiteral("602"), day)})); // of the shop "seller"
    struct Case
    {
        const char *name;
        QString member;
        QString path;
    };
    // Each case asks for a detail its member may not see, by owner or by layout address, or for no
    // order at all. Each must get the not-found page.
    const QList<Case> cases{
        {"another buyer's order", OtherBuyer, TaobaoDetail + QStringLiteral("1001")},
        {"another buyer's Tmall order", OtherBuyer, TmallDetail + QStringLiteral("1002")},
        {"a bought order seen by a shop", Member, TaobaoDetail + QStringLiteral("1001")},
        {"another shop's trade", Member, TaobaoDetail + QStringLiteral("602")},
        {"a shop's trade seen by a buyer", Buyer, TaobaoDetail + QStringLiteral("601")},
        {"a Tmall order at Taobao's address", Buyer, TaobaoDetail + QStringLiteral("1002")},
        {"a Taobao order at Tmall's address", Buyer, TmallDetail + QStringLiteral("1001")},
        {"no such order", Buyer, TaobaoDetail + QStringLiteral("4242")},
        {"no order number", Buyer, QStringLiteral("/trade/detail/trade_item_detail.htm")},
    };
    for (const Case &c : cases) {
        const SimProcess::Reply reply = sim.webGet(c.path, login(c.member));
        EXPECT_EQ(reply.status, 200) << c.name;
        const QString page = fromGbk(reply.body);
        EXPECT_TRUE(page.contains(QStringLiteral("没有找到订单"))) << c.name;
        // No order number marker may appear, so the program cannot read a number from such a page.
        for (const QString &marker : OrderNumberMarkers)
            EXPECT_FALSE(page.contains(marker)) << c.name << ": " << qPrintable(marker);
    }
}

TEST_F(SimOrderPagesTest, WithoutASessionTheLoginFormComesInPlace)
{
    ASSERT_TRUE(sim.addWebBought({boughtJson(QStringLiteral("1001"), minutesIn(0))}));
    ASSERT_TRUE(sim.addTrades({shopTrade(QStringLiteral("601"), minutesIn(0))}));
    // The two list pages and the two detail layouts.
    const std::function<SimProcess::Reply(const QByteArray &)> requests[] = {
        [this](const QByteArray &cookie) { return boughtPage(cookie, boughtQuery()); },
        [this](const QByteArray &cookie) { return soldPage(cookie, soldBody(0)); },
        [this](const QByteArray &cookie) {
            return sim.webGet(TaobaoDetail + QStringLiteral("601"), cookie);
        },
        [this](const QByteArray &cookie) {
            return sim.webGet(TmallDetail + QStringLiteral("1001"), cookie);
        },
    };
    // No cookie at all, then a well-formed session value the simulator never issued.
    const QList<QByteArray> cookies{{}, "_tb_session=0123456789abcdef0123456789abcdef"};
    for (const QByteArray &cookie : cookies) {
        for (const auto &request : requests) {
            const SimProcess::Reply reply = request(cookie);
            // Status 200 with the login form in place, not a redirect as for the member home.
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=GBK");
            const QString page = fromGbk(reply.body);
            EXPECT_TRUE(page.contains(TimeoutMarker)) << qPrintable(page);
            for (const QString &tag : LoginFields)
                EXPECT_TRUE(page.contains(tag)) << qPrintable(tag);
            for (const QString &marker : OrderNumberMarkers)
                EXPECT_FALSE(page.contains(marker)) << qPrintable(marker);
            EXPECT_TRUE(statusLinks(page).isEmpty());
        }
    }
    // These fetches are recorded, with an empty member.
    for (const QJsonValue &fetch : sim.webFetches())
        EXPECT_EQ(fetch[QStringLiteral("member")].toString(), QString());
    EXPECT_FALSE(loginPage().contains(TimeoutMarker)) << "only in place of another page";
}

TEST_F(SimOrderPagesTest, SessionLostEndsTheSessionOnePageAtATime)
{
    ASSERT_TRUE(sim.addWebBought({boughtJson(QStringLiteral("1001"), minutesIn(0))}));
    const QString detail = TaobaoDetail + QStringLiteral("1001");
    // The timeout marker is there and the detail's order number is not.
    const auto lost = [](const QString &page) {
        return page.contains(TimeoutMarker) && !page.contains(QStringLiteral("<dt>订单编号:</dt>"));
    };
    const QByteArray first = login(Buyer);
    ASSERT_FALSE(lost(detailPage(first, detail)));
    // The next two pages fetched with a session each end that session.
    ASSERT_TRUE(sim.webSwitch({{QStringLiteral("sessionLost"), 2}}));

    // Uses one of the two.
    EXPECT_TRUE(lost(detailPage(first, detail)));
    // The session is over everywhere; a page without a session uses up nothing.
    EXPECT_TRUE(lost(fromGbk(boughtPage(first, boughtQuery()).body)));
    // The member home also sends the ended session to the login page.
    EXPECT_EQ(sim.webGet(QStringLiteral("/my_taobao.htm"), first).status, 302);
    // A new login is ended by the next page again, the one after that holds.
    const QByteArray second = login(Buyer);
    // Uses the second, so the third session keeps working.
    EXPECT_TRUE(lost(fromGbk(boughtPage(second, boughtQuery()).body)));
    const QByteArray third = login(Buyer);
    EXPECT_FALSE(lost(detailPage(third, detail)));
    EXPECT_FALSE(lost(fromGbk(boughtPage(third, boughtQuery()).body)));

    QStringList members;
    for (const QJsonValue &fetch : sim.webFetches())
        members.append(fetch[QStringLiteral("member")].toString());
    // The third fetch came with an ended session and so has no member. The member home is not a
    // fetch.
    EXPECT_EQ(members, (QStringList{Buyer, Buyer, QString(), Buyer, Buyer, Buyer}))
        << "the member of the session the request came with";
}

TEST_F(SimOrderPagesTest, DetailErrorsSendTheBrowserWhereNothingListens)
{
    ASSERT_TRUE(sim.addWebBought({boughtJson(QStringLiteral("1001"), minutesIn(0))}));
    const QByteArray cookie = login(Buyer);
    const QString detail = TaobaoDetail + QStringLiteral("1001");
    // The next two detail pages, of either layout, redirect to a port where nothing listens.
    ASSERT_TRUE(sim.webSwitch({{QStringLiteral("detailErrors"), 2}}));
    EXPECT_EQ(boughtPage(cookie, boughtQuery()).status, 200) << "list pages are not affected";
    for (const QString &path : {detail, TmallDetail + QStringLiteral("1001")}) {
        const SimProcess::Reply reply = sim.webGet(path, cookie);
        EXPECT_EQ(reply.status, 302) << qPrintable(path);
        EXPECT_EQ(reply.header("Location"), "http://127.0.0.1:1/") << qPrintable(path);
    }
    EXPECT_TRUE(connectionRefused(1)) << "nothing listens on port 1";
    // The third detail page is normal again.
    const QString page = detailPage(cookie, detail);
    EXPECT_TRUE(page.contains(QStringLiteral("<dt>订单编号:</dt><dd>1001</dd>")))
        << qPrintable(page);
    // One list page, two redirected details and one normal detail.
    EXPECT_EQ(sim.webFetches().size(), 4) << "the failed fetches are recorded too";
}

TEST_F(SimOrderPagesTest, LoadingShowsTheAddressStillLoading)
{
    const QString day = QStringLiteral("2013-01-05 10:00:00");
    ASSERT_TRUE(sim.addWebBought({boughtJson(QStringLiteral("1001"), day),
                                  with(boughtJson(QStringLiteral("1002"), day),
                                       {{QStringLiteral("layout"), QStringLiteral("tmall")}})}));
    ASSERT_TRUE(sim.addTrades({shopTrade(QStringLiteral("601"), day)}));
    struct Case
    {
        const char *name;
        QString member;
        QString path;
        QString loading; // the address as the page writes it while it loads
        QString loaded;
    };
    const QList<Case> cases{
        {"Taobao, bought", Buyer, TaobaoDetail + QStringLiteral("1001"),
         QStringLiteral("<dt>收货地址:</dt><dd>正在加载中</dd>"),
         QStringLiteral("<dt>收货地址:</dt><dd>张三，")},
        {"Tmall", Buyer, TmallDetail + QStringLiteral("1002"),
         QStringLiteral("data-show-address=\"false\">正在加载中</DIV>"),
         QStringLiteral("data-show-address=\"false\">张三，")},
        {"Taobao, sold", Member, TaobaoDetail + QStringLiteral("601"),
         QStringLiteral("<span class=\"addr\">正在加载中</span>"),
         QStringLiteral("<span class=\"addr\">张三，")},
    };
    for (const Case &c : cases) {
        const QByteArray cookie = login(c.member);
        // Set before each case, since one loading page uses it up.
        ASSERT_TRUE(sim.webSwitch({{QStringLiteral("loading"), 1}}));
        const QString loading = detailPage(cookie, c.path);
        EXPECT_TRUE(loading.contains(c.loading)) << c.name << ": " << qPrintable(loading);
        // Only the address is replaced; an order number marker is still on the page.
        EXPECT_TRUE(std::any_of(OrderNumberMarkers.cbegin(), OrderNumberMarkers.cend(),
                                [&loading](const QString &m) { return loading.contains(m); }))
            << c.name << ": the rest of the page is there";
        // The next request shows the address.
        EXPECT_TRUE(detailPage(cookie, c.path).contains(c.loaded)) << c.name;
    }
}

TEST_F(SimOrderPagesTest, RecordHoldsTheRequestsAsSent)
{
    const QByteArray buyer = login(Buyer);
    const QByteArray shop = login(Helper);
    // There are no orders here, and the pages' contents do not matter. Only the records are
    // checked.
    boughtPage(buyer, boughtQuery(1, QStringLiteral("SEND")));
    soldPage(shop, soldBody(0, QStringLiteral("PAID")));
    sim.webGet(TaobaoDetail + QStringLiteral("1001"), buyer);
    sim.webGet(TmallDetail + QStringLiteral("1002"));
    // The member home is a page but not a fetch.
    sim.webGet(QStringLiteral("/my_taobao.htm"), buyer);

    const QJsonArray fetches = sim.webFetches();
    // The web page fetches recorded are the list and detail ones.
    ASSERT_EQ(fetches.size(), 4) << "only order list and detail pages";
    // Per fetch: method, path, query as sent, body as sent, and the session's member. The Tmall
    // detail was fetched without a cookie, so its member is empty.
    const QList<QStringList> expected{
        {QStringLiteral("GET"), BoughtList, boughtQuery(1, QStringLiteral("SEND")), QString(),
         Buyer},
        {QStringLiteral("POST"), SoldList, QString(),
         QString::fromUtf8(soldBody(0, QStringLiteral("PAID"))), Helper},
        {QStringLiteral("GET"), QStringLiteral("/trade/detail/trade_item_detail.htm"),
         QStringLiteral("bizOrderId=1001"), QString(), Buyer},
        {QStringLiteral("GET"), QStringLiteral("/detail/orderdetail.htm"),
         QStringLiteral("bizOrderId=1002"), QString(), QString()},
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (qsizetype i = 0; i < fetches.size(); ++i) {
        const QJsonObject fetch = fetches[i].toObject();
        // keys() is sorted, so this also shows that there are exactly these six keys.
        EXPECT_EQ(fetch.keys(), (QStringList{QStringLiteral("body"), QStringLiteral("member"),
                                             QStringLiteral("method"), QStringLiteral("path"),
                                             QStringLiteral("query"), QStringLiteral("time")}));
        const QStringList actual{
            fetch[QStringLiteral("method")].toString(), fetch[QStringLiteral("path")].toString(),
            fetch[QStringLiteral("query")].toString(), fetch[QStringLiteral("body")].toString(),
            fetch[QStringLiteral("member")].toString()};
        EXPECT_EQ(actual, expected[i]) << i;
        const QDateTime time =
            QDateTime::fromString(fetch[QStringLiteral("time")].toString(), Qt::ISODate);
        // The wall-clock time of the request.
        EXPECT_LE(qAbs(time.secsTo(now)), 600) << i;
    }
}

TEST_F(SimOrderPagesTest, BoughtOrdersComeFromTheCommandLineAndAreReplacedByNumber)
{
    // Both orders belong to Buyer, with 1002 the newer.
    folder.write(QStringLiteral("bought.json"),
                 QJsonDocument(QJsonArray{boughtJson(QStringLiteral("1001"), minutesIn(0)),
                                          boughtJson(QStringLiteral("1002"), minutesIn(1))})
                     .toJson());
    // A second simulator, started without a clock option and given the bought orders on its
    // command line.
    SimProcess other;
    SimProcess::Options options;
    // The fixture's accounts file, which holds Member alone, so Buyer is added below.
    options.webAccountsFile = folder.file(QStringLiteral("accounts.json"));
    options.webBoughtFile = folder.file(QStringLiteral("bought.json"));
    ASSERT_TRUE(other.start(options)) << qPrintable(other.errorString());
    ASSERT_TRUE(other.addWebAccounts(
        {QJsonObject{{QStringLiteral("member"), Buyer}, {QStringLiteral("password"), Password}}}));
    // The safe-login check box is left out here, and the login still succeeds.
    const QByteArray cookie =
        sessionOf(other.webPost(LoginPath,
                                formBody({{QStringLiteral("TPL_username"), Buyer},
                                          {QStringLiteral("TPL_password"), Password}},
                                         gbk),
                                "application/x-www-form-urlencoded"));
    const auto texts = [&] {
        QStringList texts;
        for (const StatusLink &link : statusLinks(
                 fromGbk(other.webGet(BoughtList + QLatin1Char('?') + boughtQuery(), cookie).body)))
            texts.append(link.text);
        return texts;
    };
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("卖家已发货"), QStringLiteral("卖家已发货")}));
    ASSERT_TRUE(other.addWebBought(
        {boughtJson(QStringLiteral("1002"), minutesIn(1), QStringLiteral("交易成功"))}));
    // Posting order 1002 again replaces it rather than adding a third order, and the list shows
    // its new status.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("交易成功"), QStringLiteral("卖家已发货")}));
}

// --- Taobao's consign page -----------------------------------------------------------

const QString ConsignPath = QStringLiteral("/user/consign.htm");
// Text of an accepted consign submit.
const QString Success = QStringLiteral("恭喜您，操作成功");
// Start of a refused submit's text, followed by the reason.
const QString Failed = QStringLiteral("操作失败：");
// Company codes with their own waybill field and button on the page. A code not in this list is
// refused.
const QStringList ListedCodes = words("ZTO YTO STO SF YUNDA EMS JT DBL HTKY POSTB");
// Company ids offered in the selector; an id not in it is refused.
const QStringList OtherCompanyIds = words("5000000110730 504 1207 103");
// The elements the program drives, written as it looks for them.
const QString OtherConfirm =
    QStringLiteral("<BUTTON class=\"confirm logis:otherConfirm small-btn\">确认</BUTTON>");
const QString GeneralSubmit =
    QStringLiteral("<BUTTON class=\"confirm small-btn\" onclick=onsubmitForm()>确定</BUTTON>");
const QString NoLogisButton =
    QStringLiteral("<button type=\"button\" id=\"logis:noLogis\" class=\"confirm small-btn\" "
                   "onclick=\"noLogis()\">无需物流</button>");

// For example, "ZTO" gives a button with id "ZTO" that calls pick('ZTO').
QString carrierButton(const QString &code)
{
    return QStringLiteral("<button type=\"button\" id=\"%1\" class=\"confirm small-btn\" "
                          "onclick=\"pick('%1')\">确认</button>")
        .arg(code);
}

// The text of every link of a page, as the program compares it: tags out, trimmed.
QStringList linkTexts(const QString &page)
{
    // Non-greedy, so each link ends at its own closing tag. Only surrounding blanks are trimmed.
    static const QRegularExpression link(QStringLiteral("<a [^>]*>(.*?)</a>"));
    QStringList texts;
    for (auto it = link.globalMatch(page); it.hasNext();)
        texts.append(it.next().captured(1).trimmed());
    return texts;
}

class SimConsignTest : public SimOrderPagesTest
{
protected:
    void SetUp() override
    {
        SimOrderPagesTest::SetUp();
        if (HasFatalFailure())
            return;
        // 601 to 603 wait in Member's shop, 604 is already shipped, and 605 belongs to the shop
        // "seller".
        ASSERT_TRUE(sim.addTrades({shopTrade(QStringLiteral("601"), minutesIn(0)),
                                   shopTrade(QStringLiteral("602"), minutesIn(1)),
                                   shopTrade(QStringLiteral("603"), minutesIn(2)),
                                   shopTrade(QStringLiteral("604"), minutesIn(3), Shipped),
                                   tradeJson(QStringLiteral("605"), minutesIn(4))}));
    }

    SimProcess::Reply pageReply(const QByteArray &cookie, const QString &tid)
    {
        // The trade is chosen by the trade_id query; an empty tid gives "trade_id=".
        return sim.webGet(ConsignPath + QStringLiteral("?trade_id=") + tid, cookie);
    }
    QString page(const QByteArray &cookie, const QString &tid)
    {
        return fromGbk(pageReply(cookie, tid).body);
    }
    // Posts the consign form as the browser does from the GBK page.
    QString consign(const QByteArray &cookie, const Fields &fields)
    {
        // Every answer, accepted or refused, must be a GBK page with status 200, checked on each
        // call.
        const SimProcess::Reply reply = sim.webPost(ConsignPath, formBody(fields, gbk),
                                                    "application/x-www-form-urlencoded", cookie);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=GBK");
        return fromGbk(reply.body);
    }
    static Fields form(const QString &tid, const QString &logisType, const QString &mailNo = {},
                       const QString &companyId = {})
    {
        // Every field the form carries; empty mail number and company id are sent as empty values.
        return {{QStringLiteral("trade_id"), tid},
                {QStringLiteral("logisType"), logisType},
                {QStringLiteral("mailNo"), mailNo},
                {QStringLiteral("companyId"), companyId},
                {QStringLiteral("identCode1"), QStringLiteral("A1,B2")},
                {QStringLiteral("identCode2"), QStringLiteral("A1,B2")}};
    }
};

TEST_F(SimConsignTest, PageCarriesTheElementsTheProgramDrives)
{
    const SimProcess::Reply reply = pageReply(login(Member), QStringLiteral("601"));
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("Content-Type"), "text/html; charset=GBK");
    // The body bytes hold the GBK form of the text.
    EXPECT_TRUE(reply.body.contains(gbk(QStringLiteral("自己联系物流")))) << "GBK, not UTF-8";
    const QString text = fromGbk(reply.body);

    QStringList expected{
        QStringLiteral("<form name=\"orderForm\" id=\"orderForm\" method=\"post\" "
                       "action=\"/user/consign.htm\">"),
        QStringLiteral("name=\"trade_id\" value=\"601\">"),
        QStringLiteral("<input type=\"text\" name=\"identCode1\" class=\"identCode\">"),
        QStringLiteral("<input type=\"text\" name=\"identCode2\" class=\"identCode\">"),
        QStringLiteral("<select id=\"logis:LeSelector\">"),
        QStringLiteral("<input type=\"text\" id=\"logis:other\">"),
        OtherConfirm,
        GeneralSubmit,
        NoLogisButton,
    };
    // The three hidden inputs the submit fills, all empty as served.
    for (const char *hidden : {"logisType", "mailNo", "companyId"})
        expected.append(QStringLiteral("<input type=\"hidden\" id=\"%1\" name=\"%1\" value=\"\">")
                            .arg(QLatin1String(hidden)));
    // One waybill field and one carrier button per listed code.
    for (const QString &code : ListedCodes) {
        expected.append(QStringLiteral("<input type=\"text\" id=\"offlineMailNo%1\">").arg(code));
        expected.append(carrierButton(code));
    }
    for (const QString &id : OtherCompanyIds)
        expected.append(QStringLiteral("<option value=\"%1\">").arg(id));
    for (const QString &piece : expected)
        EXPECT_TRUE(text.contains(piece)) << qPrintable(piece);
    // The confirm button of the other-company tab appears once.
    EXPECT_EQ(text.count(OtherConfirm), 1);

    const QStringList links = linkTexts(text);
    for (const QString &link : {QStringLiteral("自己联系物流"), QStringLiteral("其他物流公司")})
        EXPECT_EQ(links.count(link), 1) << qPrintable(link);
    // The link to the other tab has blanks around its text, so the program must trim to match it.
    EXPECT_FALSE(text.contains(QStringLiteral(">其他物流公司<")))
        << "the other tab's link keeps its blanks, which the program trims";

    // Helper, as well as Member, sees the shop's consign page.
    EXPECT_TRUE(page(login(Helper), QStringLiteral("601")).contains(GeneralSubmit))
        << "a helper account of the shop sees the page too";
}

TEST_F(SimConsignTest, ConsignShipsAsTheTopSideRecords)
{
    struct Case
    {
        const char *name;
        QString tid;
        Fields fields;
        QString companyCode;
        QString outSid;
        QString onDetail; // what the detail page shows afterwards
    };
    // A listed code with a padded waybill, stored trimmed. An id from the list with "OTHER",
    // stored as the company code. "noLogis", whose waybill is ignored and which ships as virtual
    // goods.
    const QList<Case> cases{
        {"a listed company", QStringLiteral("601"),
         form(QStringLiteral("601"), QStringLiteral("ZTO"), QStringLiteral(" 7300012345 ")),
         QStringLiteral("ZTO"), QStringLiteral("7300012345"), QStringLiteral("7300012345")},
        {"another company from the list", QStringLiteral("602"),
         form(QStringLiteral("602"), QStringLiteral("OTHER"), QStringLiteral("UC88881"),
              QStringLiteral("1207")),
         QStringLiteral("1207"), QStringLiteral("UC88881"), QStringLiteral("UC88881")},
        {"no logistics", QStringLiteral("603"),
         form(QStringLiteral("603"), QStringLiteral("noLogis"), QStringLiteral("ignored")),
         QString(), QString(), QStringLiteral("(虚拟物品)")},
    };
    const QByteArray cookie = login(Helper);
    QJsonArray expected;
    for (const Case &c : cases) {
        const QString answer = consign(cookie, c.fields);
        EXPECT_TRUE(answer.contains(Success)) << c.name << ": " << qPrintable(answer);
        EXPECT_FALSE(answer.contains(Failed)) << c.name;
        EXPECT_EQ(statusOf(sim.trades(), c.tid), Shipped) << c.name;
        EXPECT_TRUE(detailPage(cookie, TaobaoDetail + c.tid).contains(c.onDetail)) << c.name;
        // Web consigns are recorded with method "web" beside the TOP shipments.
        expected.append(QJsonObject{{QStringLiteral("tid"), c.tid},
                                    {QStringLiteral("method"), QStringLiteral("web")},
                                    {QStringLiteral("out_sid"), c.outSid},
                                    {QStringLiteral("company_code"), c.companyCode}});
    }
    // Exactly these shipments, in submit order.
    EXPECT_EQ(sim.shipments(), expected);

    // Shipped here, the trade is shipped for TOP too, and for this page.
    const QString again =
        consign(cookie, form(QStringLiteral("601"), QStringLiteral("SF"), QStringLiteral("1")));
    EXPECT_TRUE(again.contains(Failed + QStringLiteral("交易状态为WAIT_BUYER_CONFIRM_GOODS")))
        << qPrintable(again);
    // TOP's offline send of the same trade is refused too, and adds no shipment.
    const QString top =
        QString::fromUtf8(sim.postTop(formOf(signedRequest({{"method", OfflineSend},
                                                            {"tid", "601"},
                                                            {"out_sid", "1"},
                                                            {"company_code", "SF"}})))
                              .body);
    EXPECT_TRUE(isError(top)) << qPrintable(top);
    EXPECT_EQ(sim.shipments().size(), expected.size());

    // The record holds every submitted form, decoded.
    QJsonArray fields;
    // POST records of the consign path carry the decoded form fields.
    for (const QJsonValue &fetch : sim.webFetches()) {
        if (fetch[QStringLiteral("method")].toString() == QLatin1String("POST") &&
            fetch[QStringLiteral("path")].toString() == ConsignPath)
            fields.append(fetch[QStringLiteral("fields")]);
    }
    // The three cases and the refused submit after them.
    ASSERT_EQ(fields.size(), cases.size() + 1);
    EXPECT_EQ(fields[1].toObject(),
              (QJsonObject{{QStringLiteral("trade_id"), QStringLiteral("602")},
                           {QStringLiteral("logisType"), QStringLiteral("OTHER")},
                           {QStringLiteral("mailNo"), QStringLiteral("UC88881")},
                           {QStringLiteral("companyId"), QStringLiteral("1207")},
                           {QStringLiteral("identCode1"), QStringLiteral("A1,B2")},
                           {QStringLiteral("identCode2"), QStringLiteral("A1,B2")}}));
}

TEST_F(SimConsignTest, RefusedConsignShipsNothing)
{
    // Refused with no method named, which also blocks the web page's consign of 602.
    ASSERT_TRUE(sim.refuse(QStringLiteral("602")));
    struct Case
    {
        const char *name;
        Fields fields;
        QString reason;
    };
    const QString tid = QStringLiteral("601");
    // Blanks alone count as no waybill, and codes are matched case-sensitively. A trade that is
    // refused, shipped, of another shop or unknown is refused with its own reason.
    const QList<Case> cases{
        {"no waybill", form(tid, QStringLiteral("ZTO"), QStringLiteral("  ")),
         QStringLiteral("请填写运单号码")},
        {"no waybill for another company",
         form(tid, QStringLiteral("OTHER"), QString(), QStringLiteral("1207")),
         QStringLiteral("请填写运单号码")},
        {"a company id not in the list",
         form(tid, QStringLiteral("OTHER"), QStringLiteral("1"), QStringLiteral("9999")),
         QStringLiteral("请选择物流公司")},
        {"an unknown code", form(tid, QStringLiteral("zto"), QStringLiteral("1")),
         QStringLiteral("请选择物流公司")},
        {"no company at all", form(tid, QString(), QStringLiteral("1")),
         QStringLiteral("请选择物流公司")},
        {"a refused trade", form(QStringLiteral("602"), QStringLiteral("noLogis")),
         QStringLiteral("订单已申请退款,不能操作")},
        {"a trade already shipped", form(QStringLiteral("604"), QStringLiteral("noLogis")),
         QStringLiteral("交易状态为WAIT_BUYER_CONFIRM_GOODS,不能发货")},
        {"another shop's trade", form(QStringLiteral("605"), QStringLiteral("noLogis")),
         QStringLiteral("没有找到订单 605")},
        {"no such trade", form(QStringLiteral("4242"), QStringLiteral("noLogis")),
         QStringLiteral("没有找到订单 4242")},
    };
    const QByteArray cookie = login(Member);
    for (const Case &c : cases) {
        const QString answer = consign(cookie, c.fields);
        EXPECT_TRUE(answer.contains(Failed + c.reason)) << c.name << ": " << qPrintable(answer);
        EXPECT_FALSE(answer.contains(Success)) << c.name;
    }
    // No refused submit ships anything or changes a status.
    EXPECT_TRUE(sim.shipments().isEmpty());
    EXPECT_EQ(statusOf(sim.trades(), tid), Waiting);
    EXPECT_EQ(statusOf(sim.trades(), QStringLiteral("602")), Waiting);

    // A refusal of another TOP method leaves the page alone.
    ASSERT_TRUE(sim.refuse(tid, QString::fromLatin1(DummySend)));
    EXPECT_TRUE(consign(cookie, form(tid, QStringLiteral("noLogis"))).contains(Success));
}

TEST_F(SimConsignTest, PageOfATradeOfAnotherShopIsNotFound)
{
    const QByteArray cookie = login(Member);
    // An empty tid is not found either, and no form is shown.
    for (const QString &tid : {QStringLiteral("605"), QStringLiteral("4242"), QString()}) {
        const QString text = page(cookie, tid);
        EXPECT_TRUE(text.contains(QStringLiteral("没有找到订单"))) << qPrintable(tid);
        EXPECT_FALSE(text.contains(QStringLiteral("orderForm"))) << qPrintable(tid);
    }
    EXPECT_TRUE(page(login(Buyer), QStringLiteral("601")).contains(QStringLiteral("没有找到订单")))
        << "a buyer sees no shop's consign page";
}

TEST_F(SimConsignTest, WithoutASessionTheLoginFormComesInPlace)
{
    // No cookie, then an unknown session.
    const QList<QByteArray> cookies{{}, "_tb_session=0123456789abcdef0123456789abcdef"};
    for (const QByteArray &cookie : cookies) {
        // The page and the submit both answer with the login form in place.
        const QStringList answers{
            page(cookie, QStringLiteral("601")),
            consign(cookie, form(QStringLiteral("601"), QStringLiteral("noLogis")))};
        for (const QString &answer : answers) {
            EXPECT_TRUE(answer.contains(TimeoutMarker)) << qPrintable(answer);
            for (const QString &tag : LoginFields)
                EXPECT_TRUE(answer.contains(tag)) << qPrintable(tag);
            EXPECT_FALSE(answer.contains(Success));
            EXPECT_FALSE(answer.contains(GeneralSubmit));
        }
    }
    // A submit without a session ships nothing.
    EXPECT_TRUE(sim.shipments().isEmpty());
}

TEST_F(SimConsignTest, SwitchesTakeButtonsAndFailSubmitsOneAtATime)
{
    const QByteArray cookie = login(Member);
    // The next consign page comes without the buttons; the fields and the general submit stay.
    ASSERT_TRUE(sim.webSwitch({{QStringLiteral("consignNoButtons"), 1}}));
    const QString bare = page(cookie, QStringLiteral("601"));
    EXPECT_TRUE(bare.contains(GeneralSubmit));
    EXPECT_TRUE(bare.contains(QStringLiteral("<input type=\"text\" id=\"offlineMailNoZTO\">")));
    EXPECT_TRUE(bare.contains(QStringLiteral("<input type=\"text\" id=\"logis:other\">")));
    for (const QString &button :
         {carrierButton(QStringLiteral("ZTO")), carrierButton(QStringLiteral("POSTB")),
          OtherConfirm, NoLogisButton})
        EXPECT_FALSE(bare.contains(button)) << qPrintable(button);
    // The following page has every button again.
    const QString whole = page(cookie, QStringLiteral("601"));
    EXPECT_TRUE(whole.contains(carrierButton(QStringLiteral("ZTO")))) << "one page only";
    EXPECT_TRUE(whole.contains(OtherConfirm));

    // The next consign submit fails; the one after it goes through.
    ASSERT_TRUE(sim.webSwitch({{QStringLiteral("consignFail"), 1}}));
    const Fields fields = form(QStringLiteral("601"), QStringLiteral("YTO"), QStringLiteral("YT1"));
    const QString failed = consign(cookie, fields);
    EXPECT_TRUE(failed.contains(Failed)) << qPrintable(failed);
    EXPECT_FALSE(failed.contains(Success));
    EXPECT_TRUE(sim.shipments().isEmpty());
    // The same fields succeed the second time.
    EXPECT_TRUE(consign(cookie, fields).contains(Success)) << "one submit only";
    EXPECT_EQ(sim.shipments().size(), 1);
}

// --- The process ---------------------------------------------------------------------

TEST(SimLife, StateSurvivesRestart)
{
    TestFolder folder;
    // The seed holds 601 and 602.
    folder.write(
        QStringLiteral("seed.json"),
        QJsonDocument(
            QJsonArray{tradeJson(QStringLiteral("601"), QStringLiteral("2013-01-05 10:00:00")),
                       tradeJson(QStringLiteral("602"), QStringLiteral("2013-01-05 11:00:00"))})
            .toJson());
    SimProcess::Options options = atTimestamp();
    // The same state and seed files serve both runs.
    options.stateFile = folder.file(QStringLiteral("state.json"));
    options.seedFile = folder.file(QStringLiteral("seed.json"));
    const auto call = [](SimProcess &sim, const Parameters &own) {
        return QString::fromUtf8(sim.postTop(formOf(signedRequest(own))).body);
    };
    {
        SimProcess sim;
        ASSERT_TRUE(sim.start(options)) << qPrintable(sim.errorString());
        // 603 comes through the control port, not from the seed.
        ASSERT_TRUE(sim.addTrades(
            {tradeJson(QStringLiteral("603"), QStringLiteral("2013-01-05 12:00:00"))}));
        ASSERT_FALSE(isError(call(sim, {{"tid", "601"},
                                        {"out_sid", "SF1"},
                                        {"company_code", "SF"},
                                        {"method", OfflineSend}})));
        ASSERT_FALSE(isError(
            call(sim, {{"tid", "602"}, {"flag", "2"}, {"memo", "a b"}, {"method", MemoAdd}})));
        ASSERT_TRUE(sim.stop()) << qPrintable(sim.standardError());
    }
    SimProcess sim;
    ASSERT_TRUE(sim.start(options)) << qPrintable(sim.errorString());
    // Three trades: the seed was not loaded twice, and 603 was kept.
    const QJsonArray trades = sim.trades();
    EXPECT_EQ(trades.size(), 3);
    EXPECT_EQ(statusOf(trades, QStringLiteral("601")), Shipped)
        << "the seed does not undo the shipment";
    EXPECT_EQ(statusOf(trades, QStringLiteral("603")), Waiting);
    EXPECT_EQ(sim.shipments().size(), 1);
    // The memo made in the first run is still held.
    EXPECT_EQ(sim.memos()[0][QStringLiteral("memo")].toString(), QStringLiteral("a b"));
    // Both the shipment and the memo hold after the restart, so repeating either is refused.
    EXPECT_TRUE(isError(call(
        sim,
        {{"tid", "601"}, {"out_sid", "SF1"}, {"company_code", "SF"}, {"method", OfflineSend}})));
    EXPECT_TRUE(
        isError(call(sim, {{"tid", "602"}, {"flag", "2"}, {"memo", "c"}, {"method", MemoAdd}})));
}

TEST(SimLife, StopsOnRequestOrSignal)
{
    struct Case
    {
        const char *name;
        std::function<void(SimProcess &)> stop;
    };
    // A control request and two signals; each must make the process exit within 10 seconds.
    const QList<Case> cases{
        {"stop request",
         [](SimProcess &sim) {
             EXPECT_EQ(
                 sim.post(QStringLiteral("/sim/stop"), QByteArray(), "application/json").status,
                 200);
         }},
        {"SIGTERM", [](SimProcess &sim) { ::kill(pid_t(sim.process().processId()), SIGTERM); }},
        {"SIGINT", [](SimProcess &sim) { ::kill(pid_t(sim.process().processId()), SIGINT); }},
    };
    for (const Case &c : cases) {
        // A fresh simulator for each case.
        SimProcess sim;
        ASSERT_TRUE(sim.start(atTimestamp())) << qPrintable(sim.errorString());
        c.stop(sim);
        EXPECT_TRUE(sim.waitForExit(10000)) << c.name << ": " << qPrintable(sim.standardError());
        EXPECT_FALSE(sim.isRunning()) << c.name;
    }
}

bool isAlive(qint64 pid)
{
    // Signal 0 only probes. A process that cannot be signalled is taken as gone.
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    // A zombie nobody reaps has ended all the same.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // No stat file means the process has been reaped.
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The state letter follows the last ')' and one blank. The last ')' is used because the name
    // inside the parentheses may contain one.
    const qsizetype afterName = text.lastIndexOf(')');
    // Only the state "Z" counts as ended. A stat without ')' counts as alive.
    return afterName < 0 || text.mid(afterName + 2, 1) != "Z";
}

TEST(SimLife, StopsWhenItsParentGoesAway)
{
    // A shell starts the simulator in the background, waits for its address
    // line (so that the simulator has seen its parent), prints its pid and ends.
    TestFolder folder;
    // $0 is the simulator and $1 the output file. The loop exits 1 if the simulator dies before
    // printing "listening", and otherwise prints its pid.
    const QString script = QStringLiteral(
        "\"$0\" --secret s --session t >\"$1\" 2>/dev/null &\n"
        "pid=$!\n"
        "while ! grep -q listening \"$1\"; do kill -0 $pid || exit 1; sleep 0.02; done\n"
        "echo $pid\n");
    QProcess shell;
    // The simulator's path and the output file are given as the shell's $0 and $1.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, SimProcess::simPath(),
                                            folder.file(QStringLiteral("out.txt"))});
    ASSERT_TRUE(shell.waitForFinished(15000));
    ASSERT_EQ(shell.exitCode(), 0);
    // The pid printed by the shell; the simulator outlives the shell that started it.
    const qint64 pid = shell.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(pid, 0);

    const QDeadlineTimer deadline(15000);
    // Polls every 10 ms for up to 15 seconds.
    while (isAlive(pid) && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_FALSE(isAlive(pid));
    // A simulator still running is killed so it does not outlive the test.
    if (isAlive(pid))
        ::kill(pid_t(pid), SIGKILL);
}

TEST(SimLife, RefusesToStartWithBadOptions)
{
    SimProcess running;
    // Holds a TOP port and a web port, so the "in use" cases can use them.
    ASSERT_TRUE(running.start()) << qPrintable(running.errorString());
    TestFolder folder;
    folder.write(QStringLiteral("object.json"), "{\"member\":\"a\",\"password\":\"p\"}");
    folder.write(QStringLiteral("nopassword.json"), "[{\"member\":\"a\"}]");
    folder.write(QStringLiteral("nodealtime.json"),
                 "[{\"member\":\"a\",\"bizOrderId\":\"1\",\"status\":\"x\"}]");
    struct Case
    {
        const char *name;
        QStringList arguments;
        int exitCode;
    };
    const QStringList credentials{QStringLiteral("--secret"), QStringLiteral("s"),
                                  QStringLiteral("--session"), QStringLiteral("t")};
    // A missing or malformed option exits with 2. A port in use or an unreadable or bad file exits
    // with 1.
    const QList<Case> cases{
        {"no session", {QStringLiteral("--secret"), QStringLiteral("s")}, 2},
        {"no secret", {QStringLiteral("--session"), QStringLiteral("t")}, 2},
        {"port not a number",
         credentials + QStringList{QStringLiteral("--port"), QStringLiteral("x")}, 2},
        {"port in use",
         credentials + QStringList{QStringLiteral("--port"), QString::number(running.port())}, 1},
        {"seed missing",
         credentials +
             QStringList{QStringLiteral("--seed"), QStringLiteral("/nonexistent/seed.json")},
         1},
        {"web port out of range",
         credentials + QStringList{QStringLiteral("--web-port"), QStringLiteral("65536")}, 2},
        {"web port in use",
         credentials +
             QStringList{QStringLiteral("--web-port"), QString::number(running.webPort())},
         1},
        {"web accounts missing",
         credentials + QStringList{QStringLiteral("--web-accounts"),
                                   QStringLiteral("/nonexistent/accounts.json")},
         1},
        {"web accounts not a list",
         credentials + QStringList{QStringLiteral("--web-accounts"),
                                   folder.file(QStringLiteral("object.json"))},
         1},
        {"web account without password",
         credentials + QStringList{QStringLiteral("--web-accounts"),
                                   folder.file(QStringLiteral("nopassword.json"))},
         1},
        {"web bought orders missing",
         credentials + QStringList{QStringLiteral("--web-bought"),
                                   QStringLiteral("/nonexistent/bought.json")},
         1},
        {"web bought orders not a list",
         credentials + QStringList{QStringLiteral("--web-bought"),
                                   folder.file(QStringLiteral("object.json"))},
         1},
        {"web bought order without deal time",
         credentials + QStringList{QStringLiteral("--web-bought"),
                                   folder.file(QStringLiteral("nodealtime.json"))},
         1},
    };
    for (const Case &c : cases) {
        QProcess process;
        process.start(SimProcess::simPath(), c.arguments);
        ASSERT_TRUE(process.waitForFinished(10000)) << c.name;
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.name;
        // A simulator that fails to start must print nothing on standard output, where the address
        // line would go.
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty())
            << c.name << ": no address announced";
        // It must explain itself on standard error.
        EXPECT_FALSE(process.readAllStandardError().isEmpty()) << c.name;
    }
}

} // namespace
