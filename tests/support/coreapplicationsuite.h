#pragma once

#include <QCoreApplication>

#include <memory>

// A QCoreApplication for GoogleTest suites whose code needs an event loop
// (timers, QProcess, network replies). Start it in SetUpTestSuite and end it
// in TearDownTestSuite: an application left to the exit handlers would
// outlive the Qt data it needs.
class CoreApplicationSuite
{
public:
    static void start()
    {
        static int argc = 1;
        static char name[] = "unit_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            application() = std::make_unique<QCoreApplication>(argc, argv);
    }
    static void end() { application().reset(); }

private:
    static std::unique_ptr<QCoreApplication> &application()
    {
        static std::unique_ptr<QCoreApplication> instance;
        return instance;
    }
};
