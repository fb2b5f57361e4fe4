#pragma once

#include "browserpanel.h"
#include "demolauncher.h"
#include "desktopservices.h"
#include "mainwindow.h"
#include "messageboxprompt.h"
#include "session/workspace.h"
#include "webenginebrowsers.h"

#include <QStringList>

#include <memory>

class InterfaceChooser;

// The desktop program from its command line to the shown main window: the
// demo's stand-in when asked for, the data folder and its store, the embedded
// browsers and the window with the desktop's seams. The program's main() and
// the start-up benchmark run the same steps.
class DesktopProgram
{
public:
    // `arguments` as QApplication gives them; "--data-dir DIR" and "--demo"
    // are read. A chooser, when given, answers the interface choice instead of
    // the dialog.
    explicit DesktopProgram(const QStringList &arguments, InterfaceChooser *chooser = nullptr);
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram &) = delete;
    DesktopProgram &operator=(const DesktopProgram &) = delete;

    // Opens the store and shows the window as it was left. False when the
    // program cannot start; the user was told why.
    bool start();

    // The window once start() succeeded.
    MainWindow *window() const { return m_window.get(); }

private:
    QStringList m_arguments;
    InterfaceChooser *m_chooser;
    MessageBoxPrompt m_prompt;
    DemoLauncher m_demo;
    Workspace m_workspace;
    // The four embedded browsers live as long as the window that shows them.
    WebEngineBrowsers m_browsers;
    DesktopShell m_shell;
    SystemClipboard m_clipboard;
    // Last, so it goes first: before the browsers and the store it uses.
    std::unique_ptr<MainWindow> m_window;
};
