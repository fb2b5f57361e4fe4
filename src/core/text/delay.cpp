#include "delay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

void Delay(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Yield a little so the wait does not keep a core busy.
        QThread::msleep(1);
    }
}
