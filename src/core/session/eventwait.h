#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QEventLoop;

// The one way the core lets the window live while it works or waits: every
// wait that serves events (a pause, a reply, a page, the progress caption
// during a long loop) goes through here. Events are never served while a
// store transaction is open (see Transaction): the wait is refused, and
// debug builds stop at once so the fault is found.
class EventWait
{
public:
    enum class Result {
        Done,      // the condition holds
        Cancelled, // the cancel flag was set
        TimedOut,  // the time ran out first
        Refused,   // a transaction is open: no event was served
    };

    // A wait of at most `timeoutMs` milliseconds (negative: no limit) that
    // ends early when `*cancelFlag` becomes true.
    explicit EventWait(int timeoutMs = -1, const bool *cancelFlag = nullptr);
    ~EventWait();
    EventWait(const EventWait &) = delete;
    EventWait &operator=(const EventWait &) = delete;

    // A receiver to connect signals to, e.g. a reply's finished() to wake().
    QObject *context() { return &m_context; }
    // Looks at the condition now instead of at the next poll.
    void wake();

    // Serves events until `done` holds, the cancel flag is set or the time
    // is up. The condition is looked at when woken and every few
    // milliseconds.
    Result until(const std::function<bool()> &done);

    // Serves the events pending now and returns.
    static Result servePending();
    // Waits `milliseconds` while serving events (Delay).
    static Result pause(int milliseconds, const bool *cancelFlag = nullptr);

private:
    QObject m_context;
    int m_timeoutMs;
    const bool *m_cancelFlag;
    QEventLoop *m_loop = nullptr;
};

// Paces the serving of events in a loop over many rows: due() says when the
// interval has passed (and the first time it is asked), so the caption and
// the cancel button are served every `intervalMs`, not once a row.
class EventPacer
{
public:
    explicit EventPacer(int intervalMs = 50) : m_intervalMs(intervalMs) {}
    bool due();

private:
    int m_intervalMs;
    bool m_started = false;
    QElapsedTimer m_sinceServed;
};

// Waits `milliseconds` while serving events, so timers, clicks and page loads
// go on during the wait (refused inside a transaction, as every wait).
void Delay(int milliseconds);
