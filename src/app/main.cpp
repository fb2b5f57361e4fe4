#include "applicationsetup.h"
#include "browserpanel.h"
#include "demolauncher.h"
#include "desktopservices.h"
#include "mainwindow.h"
#include "messageboxprompt.h"
#include "session/workspace.h"
#include "webenginebrowsers.h"

#include <QApplication>

namespace {

// The value of "--data-dir DIR" (or "--data-dir=DIR") on the command line.
QString dataDirArgument(const QStringList &arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return arguments.at(i + 1);
        if (arguments.at(i).startsWith(QLatin1String("--data-dir=")))
            return arguments.at(i).section(QLatin1Char('='), 1);
    }
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const ApplicationSetup setup;

    MessageBoxPrompt prompt;
    QString dataFolder = dataDirArgument(app.arguments());
    // Demo mode: the same program on a prepared folder, with the local TOP
    // stand-in running for as long as the program does.
    DemoLauncher demo;
    if (app.arguments().contains(QStringLiteral("--demo"))) {
        QString error;
        if (!demo.start(dataFolder, QApplication::applicationDirPath(), &error)) {
            prompt.message(error, Prompt::Icon::Error, QStringLiteral("错误"));
            return 1;
        }
        dataFolder = demo.dataFolder();
    }
    Workspace workspace;
    if (!workspace.start(dataFolder, QApplication::applicationDirPath(), prompt))
        return 1;

    // The four embedded browsers live as long as the window that shows them.
    WebEngineBrowsers browsers;
    BrowserPanel::setViewFactory([&browsers](const QString &browserName, QWidget *parent) {
        return browsers.createView(browserName, parent);
    });
    DesktopShell shell;
    SystemClipboard clipboard;
    WindowSeams seams{prompt, shell, clipboard};
    seams.browsers = browsers.set();
    MainWindow window(workspace, seams);
    prompt.setParent(&window);
    window.showAsLeft();
    return app.exec();
}
