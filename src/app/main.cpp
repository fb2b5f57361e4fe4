/*
 * Runs the desktop program in the event loop; exits with 1 when it cannot start.
 */
#include "applicationsetup.h"
#include "desktopprogram.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const ApplicationSetup setup;
    DesktopProgram program(QApplication::arguments());
    if (!program.start())
        return 1;
    return app.exec();
}
