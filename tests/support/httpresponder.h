#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A tiny HTTP responder on 127.0.0.1 for tests: reads one request per
// connection and answers it with a canned response, or keeps silent, or as
// `respond` says.
class HttpResponder : public QObject
{
public:
    // `response` is written as it stands once the request is in; an empty
    // response means the server never answers.
    explicit HttpResponder(QByteArray response) : m_response(std::move(response))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/router/rest").arg(m_server.serverPort());
    }

    QByteArray requestHead; // request line and headers
    QByteArray requestBody;
    // When set, answers in its own way instead of the canned response.
    std::function<void(QTcpSocket *)> respond;

private:
    void read(QTcpSocket *socket)
    {
        m_received += socket->readAll();
        const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = m_received.left(headEnd);
        qsizetype length = 0;
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (m_received.size() < headEnd + 4 + length)
            return;
        requestHead = head;
        requestBody = m_received.mid(headEnd + 4, length);
        if (respond) {
            respond(socket);
        } else if (!m_response.isEmpty()) {
            socket->write(m_response);
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    QByteArray m_response;
    QByteArray m_received;
};

// A whole HTTP response with `body`, closing the connection after it.
inline QByteArray httpResponse(const char *statusLine, const QByteArray &body)
{
    return QByteArray("HTTP/1.1 ") + statusLine +
           "\r\nContent-Type: text/xml;charset=UTF-8\r\nConnection: close\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
