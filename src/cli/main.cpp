#include "clirunner.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// True when the command is one of the web commands, which run browsers and
// so need a graphical application object (offscreen: nothing is shown).
bool isWebCommand(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        if (std::strcmp(word, "--data-dir") == 0) {
            ++i;
            continue;
        }
        if (std::strncmp(word, "--", 2) == 0)
            continue;
        return std::strcmp(word, "web") == 0;
    }
    return false;
}

std::unique_ptr<QCoreApplication> makeApplication(int &argc, char *argv[])
{
    if (!isWebCommand(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    // The browsers need no screen; a display that is there is not used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The browser engine refuses to start its sandbox for the superuser.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("parcelon-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    CliRunner runner(out, err, QCoreApplication::applicationDirPath());
    const int status = runner.run(QCoreApplication::arguments().mid(1));
    out.flush();
    err.flush();
    return status;
}
