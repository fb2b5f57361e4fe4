/*
 * Runs NetworkTopTransport::post against a local HttpResponder server and checks both what reaches
 * the server and what comes back. When no HTTP answer is received in time, whether the server is
 * silent, trickles, floods, refuses or hangs up, the reply has status 0 and a failure text. Any
 * status line that does arrive is returned with its body, a redirect included. The suite starts
 * the core application once before its tests and ends it after them.
 */
#include "httpresponder.h"
#include "top/networktoptransport.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "coreapplicationsuite.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class NetworkTopTransportTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoreApplicationSuite::start(); }
    static void TearDownTestSuite() { CoreApplicationSuite::end(); }

    NetworkTopTransport transport;
};

TEST_F(NetworkTopTransportTest, PostsTheFormAndReturnsTheAnswer)
{
    const QByteArray xml = QStringLiteral("<ok><nick>店主</nick></ok>").toUtf8();
    HttpResponder server(httpResponse("200 OK", xml));
    const QByteArray body = "method=taobao.trade.memo.add&timestamp=2013-01-05 08:07:09&sign=AB";

    // The last argument is the time limit in milliseconds, as the failure texts of the later tests
    // show.
    const TopHttpReply reply = transport.post(server.url(), body, 3500);

    EXPECT_EQ(reply.httpStatus, 200);
    EXPECT_EQ(reply.body, xml);
    EXPECT_TRUE(reply.failure.isEmpty()) << reply.failure.toStdString();
    EXPECT_EQ(server.requestBody, body);
    // The head is lower-cased, so header names match whatever their letter case.
    const QByteArray head = server.requestHead.toLower();
    EXPECT_TRUE(head.startsWith("post /router/rest http/1.1")) << head.constData();
    EXPECT_TRUE(head.contains("\r\ncontent-type: application/x-www-form-urlencoded"))
        << head.constData();
    EXPECT_TRUE(head.contains("\r\naccept: text/html, */*")) << head.constData();
}

TEST_F(NetworkTopTransportTest, StatusAnswersKeepTheirStatusAndBody)
{
    struct Case
    {
        const char *statusLine;
        int status;
        QByteArray body;
    };
    const Case cases[] = {
        {"500 Internal Server Error", 500, "<html>server error</html>"},
        {"404 Not Found", 404, ""},
        // A redirect is not followed: its own status comes back.
        {"302 Found\r\nLocation: http://127.0.0.1:9/elsewhere", 302, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statusLine);
        HttpResponder server(httpResponse(c.statusLine, c.body));
        const TopHttpReply reply = transport.post(server.url(), "a=1", 3500);
        EXPECT_EQ(reply.httpStatus, c.status);
        EXPECT_EQ(reply.body, c.body);
    }
}

TEST_F(NetworkTopTransportTest, NoAnswerGivesStatusZero)
{
    // An empty response makes the server read the request but never answer.
    HttpResponder silent{QByteArray()};
    const TopHttpReply reply = transport.post(silent.url(), "a=1", 300);
    EXPECT_EQ(silent.requestBody, QByteArray("a=1"));
    EXPECT_EQ(reply.httpStatus, 0);
    EXPECT_TRUE(reply.body.isEmpty());
    EXPECT_EQ(reply.failure, QStringLiteral("no answer within 300 ms"));
}

// A reply that trickles in a byte at a time never trips an idle timer, and an
// endless one would eat the memory: the whole exchange has a deadline and the
// reply a size limit, and both end without an HTTP answer.
TEST_F(NetworkTopTransportTest, TricklingOrEndlessAnswerEndsWithoutAnAnswer)
{
    QObject context;
    HttpResponder trickle{QByteArray()};
    // The header promises 100000 bytes and then one byte comes every 50 ms, so about eight bytes
    // arrive before the 400 ms deadline ends the exchange.
    trickle.respond = [&context](QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        auto *drip = new QTimer(&context);
        QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        drip->start(50);
    };
    const TopHttpReply slow = transport.post(trickle.url(), "a=1", 400);
    EXPECT_EQ(slow.httpStatus, 0);
    EXPECT_EQ(slow.failure, QStringLiteral("no answer within 400 ms"));

    HttpResponder flood{QByteArray()};
    // Each time bytes are written, another 64 KiB chunk is queued if less than one chunk is left
    // waiting, so the reply never ends.
    flood.respond = [](QTcpSocket *socket) {
        socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        const QByteArray chunk(64 * 1024, 'x');
        socket->write(chunk);
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, chunk] {
            if (socket->bytesToWrite() < chunk.size())
                socket->write(chunk);
        });
    };
    // The limit is 1 MiB, the 1048576 bytes named in the failure text, and it is reached long
    // before the 10 s deadline.
    transport.setMaxReplyBytes(1024 * 1024);
    const TopHttpReply endless = transport.post(flood.url(), "a=1", 10000);
    EXPECT_EQ(endless.httpStatus, 0);
    EXPECT_EQ(endless.failure, QStringLiteral("answer larger than 1048576 bytes"));
}

TEST_F(NetworkTopTransportTest, RefusedConnectionGivesStatusZero)
{
    quint16 port = 0;
    {
        // The server listens to get a free port and is destroyed at the end of the block, so
        // connections to that port are refused.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        port = closed.serverPort();
    }
    const TopHttpReply reply =
        transport.post(QStringLiteral("http://127.0.0.1:%1/router/rest").arg(port), "a=1", 3500);
    EXPECT_EQ(reply.httpStatus, 0);
    EXPECT_FALSE(reply.failure.isEmpty());
}

TEST_F(NetworkTopTransportTest, ConnectionClosedWithoutAnswerGivesStatusZero)
{
    // The server takes the request and hangs up without a status line.
    HttpResponder rude{QByteArray("\r\n")};
    // The blank line is no status line, so no HTTP status is reported.
    const TopHttpReply reply = transport.post(rude.url(), "a=1", 3500);
    EXPECT_EQ(reply.httpStatus, 0);
    EXPECT_FALSE(reply.failure.isEmpty());
}

} // namespace
