#pragma once

#include "simshop.h"
#include "toprequestcheck.h"

#include <QByteArray>
#include <QString>

// The TOP methods the shop answers, one handler each. A handler reads its
// own parameters, changes the shop and builds the XML reply.
class TopMethods
{
public:
    struct Outcome
    {
        QByteArray xml;
        bool refused = false; // the reply is an <error_response>
        bool changed = false; // the shop's state changed
    };

    explicit TopMethods(SimShop &shop);

    // Answers a request whose common parameters were already checked.
    Outcome call(const TopRequest &request);

    // The three shipping methods.
    static bool isSend(const QString &method);

private:
    Outcome soldGet(const TopRequest &request);
    Outcome memoAdd(const TopRequest &request);
    Outcome memoUpdate(const TopRequest &request);
    Outcome offlineSend(const TopRequest &request);
    Outcome consignResend(const TopRequest &request);
    Outcome dummySend(const TopRequest &request);

    // The trade a request names by "tid"; fills `refusal` when it names none.
    const SimTrade *namedTrade(const TopRequest &request, Outcome *refusal) const;
    // Checks flag and memo; fills `refusal` when one is bad.
    bool readMemo(const TopRequest &request, bool memoRequired, Outcome *refusal) const;
    // Ships the named trade when it has `requiredStatus`, else refuses with
    // the code and the message (its %1 is the trade's status).
    Outcome shipFrom(const TopRequest &request, const QString &requiredStatus,
                     const QString &refusalCode, const QString &refusalMessage, bool withWaybill);
    Outcome ship(const TopRequest &request, const SimTrade &trade, bool withWaybill);

    SimShop &m_shop;
};
