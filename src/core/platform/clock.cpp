/*
 * Gives the abstract clock its out-of-line destructor and implements the system clock over the
 * local current time.
 */
#include "clock.h"

Clock::~Clock() = default;

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

const SystemClock &SystemClock::instance()
{
    static const SystemClock clock;
    return clock;
}
