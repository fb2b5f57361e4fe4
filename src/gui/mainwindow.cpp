#include "mainwindow.h"

#include "platform/appinfo.h"
#include "session/workspace.h"

#include <QLabel>
#include <QStatusBar>

QString mainWindowCaption(const QString &appVersion)
{
    return AppInfo::title() + QStringLiteral(" V") + appVersion.left(3);
}

MainWindow::MainWindow(Workspace &workspace, Prompt &prompt, QWidget *parent)
    : QMainWindow(parent), m_workspace(workspace), m_prompt(prompt),
      m_appVersion(GetFileVersionText())
{
    setObjectName(QStringLiteral("TfrmMain"));
    m_versionStatus = new QLabel(QStringLiteral("版本:") + m_appVersion, this);
    m_versionStatus->setObjectName(QStringLiteral("_VersionStatus"));
    statusBar()->addPermanentWidget(m_versionStatus);
    setWindowTitle(mainWindowCaption(m_appVersion));
    resize(1200, 800);
}
