#pragma once

#include <QDate>
#include <QDateTime>

// Where the program takes today's date and the time of day from. Every date
// the program computes (the default date ranges, the request time stamps, the
// deal time of imported rows) comes from one clock, so tests can fix it.
class Clock
{
public:
    virtual ~Clock();
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

// The computer's own clock, in local time.
class SystemClock : public Clock
{
public:
    QDateTime now() const override;

    // One clock for the places that have no context to ask (the store's
    // getdate() before a context exists).
    static const SystemClock &instance();
};
