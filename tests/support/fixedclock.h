#pragma once

#include "platform/clock.h"

// A clock that says what the test sets: "today" is the same before and after
// midnight.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &now = QDateTime(QDate(2024, 5, 20), QTime(8, 7, 9)))
        : m_now(now)
    {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &now) { m_now = now; }

private:
    QDateTime m_now;
};
