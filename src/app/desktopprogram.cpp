#include "desktopprogram.h"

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

DesktopProgram::DesktopProgram(const QStringList &arguments, InterfaceChooser *chooser)
    : m_arguments(arguments), m_chooser(chooser)
{}

DesktopProgram::~DesktopProgram() = default;

bool DesktopProgram::start()
{
    QString dataFolder = dataDirArgument(m_arguments);
    // Demo mode: the same program on a prepared folder, with the local TOP
    // stand-in running for as long as the program does.
    if (m_arguments.contains(QStringLiteral("--demo"))) {
        QString error;
        if (!m_demo.start(dataFolder, QApplication::applicationDirPath(), &error)) {
            m_prompt.message(error, Prompt::Icon::Error, QStringLiteral("错误"));
            return false;
        }
        dataFolder = m_demo.dataFolder();
    }
    if (!m_workspace.start(dataFolder, QApplication::applicationDirPath(), m_prompt))
        return false;

    BrowserPanel::setViewFactory([this](const QString &browserName, QWidget *parent) {
        return m_browsers.createView(browserName, parent);
    });
    WindowSeams seams{m_prompt, m_shell, m_clipboard};
    seams.browsers = m_browsers.set();
    seams.interfaceChooser = m_chooser;
    m_window = std::make_unique<MainWindow>(m_workspace, seams);
    m_prompt.setParent(m_window.get());
    m_window->showAsLeft();
    return true;
}
