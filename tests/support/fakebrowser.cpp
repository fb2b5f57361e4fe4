/*
 * Implements the test browser: load records each request and marks it busy, and, when servePage is
 * set, queues its completion on the event loop; complete stores the shown address and text, clears
 * busy and emits documentComplete.
 */
#include "fakebrowser.h"

#include <QTimer>

FakeBrowser::FakeBrowser(const QString &name) : Browser(name) {}

void FakeBrowser::load(const PageRequest &request)
{
    requests.append(request);
    busy = true;
    if (servePage) {
        // The request count at queue time. If two loads arrive before the timer fires, they get
        // numbers 1 and 2, and only the second completes.
        const int number = int(requests.size());
        QTimer::singleShot(0, this, [this, request, number] {
            // A newer load replaced this one.
            if (number == requests.size())
                complete(request.url, servePage(request));
        });
    }
}

void FakeBrowser::complete(const QUrl &address, const QString &source)
{
    m_address = address;
    m_source = source;
    busy = false;
    emit documentComplete(address);
}

void FakeBrowser::completeFrame(const QUrl &frameAddress)
{
    emit documentComplete(frameAddress);
}

void FakeBrowser::startScript(const QString &script, std::function<void(const ScriptResult &)> done)
{
    scripts.append(script);
    done(answerScript ? answerScript(script) : ScriptResult::done(QString()));
}
