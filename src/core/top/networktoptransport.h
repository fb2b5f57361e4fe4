#pragma once

#include "toptransport.h"

#include <QNetworkAccessManager>

// Posts TOP requests over the network: no proxy, redirects not followed, the
// time-out measured while no data moves. The caller waits in a local event
// loop, so the window keeps drawing while the post runs.
class NetworkTopTransport : public TopTransport
{
public:
    NetworkTopTransport();

    TopHttpReply post(const QString &url, const QByteArray &body, int timeoutMs) override;

private:
    QNetworkAccessManager m_manager;
};
