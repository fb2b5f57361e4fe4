#pragma once

#include "toptransport.h"

#include <QNetworkAccessManager>

// Posts TOP requests over the network: no proxy, redirects not followed. The
// time-out is the whole exchange's (a reply that trickles in never ends
// otherwise) and a reply may be only so large (an endless body would eat the
// memory); either ends the post without an HTTP answer. The caller waits in
// a local event loop, so the window keeps drawing while the post runs.
class NetworkTopTransport : public TopTransport
{
public:
    NetworkTopTransport();

    // Far above any real reply (a page of a hundred trades is some 100 KiB).
    static constexpr qint64 DefaultMaxReplyBytes = 16 * 1024 * 1024;

    TopHttpReply post(const QString &url, const QByteArray &body, int timeoutMs) override;

    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

private:
    QNetworkAccessManager m_manager;
    qint64 m_maxReplyBytes = DefaultMaxReplyBytes;
};
