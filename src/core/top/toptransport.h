#pragma once

#include <QByteArray>
#include <QString>

// What came back from one form post to the TOP address.
struct TopHttpReply
{
    int httpStatus = 0; // 0 when no HTTP answer came (time-out, refused or broken connection)
    QByteArray body;    // the reply body as sent (UTF-8)
    QString failure;    // what went wrong when there was no HTTP answer
};

// Posts a form to the TOP address. The desktop program and the command line
// post over the network; tests answer from a script.
class TopTransport
{
public:
    virtual ~TopTransport();

    // Posts `body` with the content type "application/x-www-form-urlencoded"
    // and waits for the reply (at most `timeoutMs` milliseconds, serving the
    // event loop meanwhile).
    virtual TopHttpReply post(const QString &url, const QByteArray &body, int timeoutMs) = 0;
};
