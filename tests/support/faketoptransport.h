#pragma once

#include "top/toptransport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A TopTransport for tests: answers each post with the next reply of a
// script (an empty script answers `defaultReply`) and keeps every post.
class FakeTopTransport : public TopTransport
{
public:
    struct Post
    {
        QString url;
        QByteArray body;
        int timeoutMs = 0;
    };

    TopHttpReply post(const QString &url, const QByteArray &body, int timeoutMs) override;

    // Queues the next answers.
    void answer(const QString &xml) { m_script.append(ok(xml)); }
    void answer(const TopHttpReply &reply) { m_script.append(reply); }
    // An error reply of the platform with these texts.
    void answerError(const QString &msg, const QString &subCode = QString(),
                     const QString &subMsg = QString());
    int pendingAnswers() const { return int(m_script.size()); }

    static TopHttpReply ok(const QString &xml);
    static QString errorXml(const QString &msg, const QString &subCode, const QString &subMsg);

    // The answer when the script is empty; unless set, the gateway's success
    // reply to the method posted.
    std::optional<TopHttpReply> defaultReply;
    // The gateway's success reply to `method`, as it answers it.
    static QString successXml(const QString &method);
    // Runs during each post, before the answer is given (index from 0).
    std::function<void(int)> duringPost;

    QList<Post> posts;

    // The name=value pairs of a posted body as the gateway reads them (split
    // at "&" and the first "=", then decoded).
    QMap<QString, QString> params(int index) const;
    // The "method" of every post, in order.
    QStringList methods() const;

private:
    QList<TopHttpReply> m_script;
};
