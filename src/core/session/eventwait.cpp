/*
 * Serves Qt events while waiting for a condition, a cancel flag or a deadline, and refuses while a
 * store transaction is open. until() runs a local event loop that quits on each 10 ms poll, on the
 * deadline or on wake(), and then looks at the condition again. pause() and Delay() are until()
 * with a condition that never holds.
 */
#include "eventwait.h"

#include "store/transaction.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <optional>

namespace {

// How often a wait looks at its condition when nothing wakes it.
constexpr int PollIntervalMs = 10;

// True when events must not be served now. Debug builds stop here: serving
// events inside a transaction is a fault of the caller.
bool refusedInsideTransaction()
{
    if (!Transaction::anyOpen())
        return false;
    Q_ASSERT_X(false, "EventWait", "events served while a store transaction is open");
    qWarning("EventWait: not serving events while a store transaction is open");
    return true;
}

} // namespace

EventWait::EventWait(int timeoutMs, const bool *cancelFlag)
    : m_timeoutMs(timeoutMs), m_cancelFlag(cancelFlag)
{}

EventWait::~EventWait() = default;

void EventWait::wake()
{
    if (m_loop)
        m_loop->quit();
}

EventWait::Result EventWait::until(const std::function<bool()> &done)
{
    if (refusedInsideTransaction())
        return Result::Refused;
    QElapsedTimer elapsed;
    elapsed.start();
    // The order decides ties: a condition that holds wins over a cancel or a timeout seen at the
    // same check.
    const auto outcome = [&]() -> std::optional<Result> {
        if (done())
            return Result::Done;
        if (m_cancelFlag && *m_cancelFlag)
            return Result::Cancelled;
        // Elapsed time decides the timeout, because the loop also quits on polls and wakes.
        if (m_timeoutMs >= 0 && elapsed.elapsed() >= m_timeoutMs)
            return Result::TimedOut;
        return std::nullopt;
    };

    if (!QCoreApplication::instance()) {
        // No event loop to serve: just wait.
        for (;;) {
            if (const auto result = outcome())
                return *result;
            QThread::msleep(1);
        }
    }

    QEventLoop loop;
    // m_loop is set only while this loop exists and is cleared before returning, so wake() never
    // quits a finished loop.
    m_loop = &loop;
    QTimer poll;
    poll.setInterval(PollIntervalMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (m_timeoutMs >= 0)
        deadline.start(m_timeoutMs);

    std::optional<Result> result;
    // The condition is checked before the first exec(), so one that already holds returns Done
    // without serving events.
    while (!(result = outcome()))
        loop.exec();
    m_loop = nullptr;
    return *result;
}

EventWait::Result EventWait::servePending()
{
    if (refusedInsideTransaction())
        return Result::Refused;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    return Result::Done;
}

EventWait::Result EventWait::pause(int milliseconds, const bool *cancelFlag)
{
    EventWait wait(milliseconds, cancelFlag);
    const Result result = wait.until([] { return false; });
    // Running out the time is the normal end of a pause and counts as Done; Cancelled and Refused
    // pass through.
    return result == Result::TimedOut ? Result::Done : result;
}

bool EventPacer::due()
{
    // The first call is always due. Later calls are due once the interval has passed since the
    // last true answer: with 50 ms, calls at 0, 20 and 60 ms answer true, false, true.
    if (m_started && m_sinceServed.elapsed() < m_intervalMs)
        return false;
    m_started = true;
    m_sinceServed.restart();
    return true;
}

void Delay(int milliseconds)
{
    EventWait::pause(milliseconds);
}
