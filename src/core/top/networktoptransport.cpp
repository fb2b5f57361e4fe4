#include "networktoptransport.h"

#include "session/eventwait.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace {

// Errors below 200 are those of the connection itself (refused, closed,
// timed out, proxy): the server gave no complete HTTP answer.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

NetworkTopTransport::NetworkTopTransport()
{
    m_manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

TopHttpReply NetworkTopTransport::post(const QString &url, const QByteArray &body, int timeoutMs)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("text/html, */*"));
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArrayLiteral("Parcelon/" PARCELON_VERSION_TEXT));
    // A redirect is answered as it is: its status is not a reply of the platform.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);

    // Deleted on return: the wait below has left the reply's signals behind.
    const std::unique_ptr<QNetworkReply> reply(m_manager.post(request, body));
    bool tooLarge = false;
    QObject guard;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &guard,
                     [this, &reply, &tooLarge](qint64 received, qint64 total) {
                         if (received > m_maxReplyBytes || total > m_maxReplyBytes) {
                             tooLarge = true;
                             reply->abort();
                         }
                     });
    if (!reply->isFinished()) {
        // The time-out counts from the start of the post to the whole reply.
        EventWait wait(timeoutMs);
        QObject::connect(reply.get(), &QNetworkReply::finished, wait.context(),
                         [&wait] { wait.wake(); });
        const EventWait::Result waited = wait.until([&reply] { return reply->isFinished(); });
        if (waited != EventWait::Result::Done) {
            reply->abort();
            TopHttpReply failed;
            failed.failure = waited == EventWait::Result::Refused
                                 ? QStringLiteral("not waited for: a store transaction is open")
                                 : QStringLiteral("no answer within %1 ms").arg(timeoutMs);
            return failed;
        }
    }
    if (tooLarge) {
        TopHttpReply failed;
        failed.failure = QStringLiteral("answer larger than %1 bytes").arg(m_maxReplyBytes);
        return failed;
    }

    TopHttpReply result;
    const QNetworkReply::NetworkError error = reply->error();
    if (isConnectionFailure(error)) {
        // The transfer time-out aborts the reply; nothing else here cancels it.
        result.failure = error == QNetworkReply::OperationCanceledError
                             ? QStringLiteral("no answer within %1 ms").arg(timeoutMs)
                             : reply->errorString();
    } else {
        result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        if (result.httpStatus == 0)
            result.failure = error == QNetworkReply::NoError ? QStringLiteral("no HTTP status")
                                                             : reply->errorString();
    }
    return result;
}
