#pragma once

#include <QMainWindow>

class QLabel;
class Workspace;
class Prompt;

// The main window TfrmMain: the switchboard between the order lists, the
// workflows and the tools.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(Workspace &workspace, Prompt &prompt, QWidget *parent = nullptr);

    QString appVersion() const { return m_appVersion; }

private:
    Workspace &m_workspace;
    Prompt &m_prompt;
    QString m_appVersion;
    QLabel *m_versionStatus = nullptr;
};

// The window caption: the title, " V" and the first three characters of the
// version (Parcelon V4.2).
QString mainWindowCaption(const QString &appVersion);
