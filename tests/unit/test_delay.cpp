/*
 * Checks that Delay keeps serving the Qt event loop while waiting, so a 10 ms timer fires within a
 * 100 ms delay.
 */
#include "session/eventwait.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(Delay, ServesTimersWhileWaiting)
{
    int argc = 1;
    char name[] = "unit_text";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    bool fired = false;
    QTimer::singleShot(10, &app, [&fired] { fired = true; });
    Delay(100);
    EXPECT_TRUE(fired);
}

} // namespace
