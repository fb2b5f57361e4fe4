/*
 * Builds the main window's menu bar in a fixed order of menus and keeps each created QAction in a
 * member, so the window can connect the entries to its own slots. The menu runs nothing itself.
 * Every entry goes through add, which sets the object name the entry can be found by.
 */
#include "mainmenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// Parented to the window, so the menu object lives exactly as long as the window does.
MainMenu::MainMenu(QMainWindow *window) : QObject(window)
{
    QMenuBar *bar = window->menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    m_settings = add(file, QStringLiteral("配置(&C).."), QStringLiteral("C1"));
    file->addSeparator();
    // The trailing spaces widen the caption in the menu.
    m_exit = add(file, QStringLiteral("退出(&X)              "), QStringLiteral("D2"));

    QMenu *view = bar->addMenu(QStringLiteral("视图(&V)"));
    m_boughtPanel =
        add(view, QStringLiteral("显示/隐藏[已买到的宝贝]面板"), QStringLiteral("NShowHideBuy"));

    QMenu *accounts = bar->addMenu(QStringLiteral("账号管理(&A)"));
    m_accounts = add(accounts, QStringLiteral("账号管理(&A)...   "), QStringLiteral("A1"));

    QMenu *logistics = bar->addMenu(QStringLiteral("快递公司(&L)"));
    m_logisticsList = add(logistics, QStringLiteral("快递公司列表(&L)"), QStringLiteral("N50"));

    QMenu *tools = bar->addMenu(QStringLiteral("工具(&T)"));
    m_importBaseData =
        add(tools, QStringLiteral("导入快递基础数据(&I)..."), QStringLiteral("NImportEMS"));
    // The entry is created, and later connected, but starts hidden; toggling debug mode shows it.
    m_importBaseData->setVisible(false);
    m_calculator = add(tools, QStringLiteral("计算器(&C)"), QStringLiteral("N19"));
    m_registerProvider =
        add(tools, QStringLiteral("安装 SQLCE 动态库(dll) ...  "), QStringLiteral("MenuItem3"));
    m_removePrefix = add(tools, QStringLiteral("手机号去除86-前缀"), QStringLiteral("N861"));
    tools->addSeparator();
    m_browserView = add(tools, QStringLiteral("显示浏览器界面"), QStringLiteral("_NShowIE"));
    // Checkable: its check state decides whether the browser panels are shown or hidden.
    m_browserView->setCheckable(true);

    QMenu *helpMenu = bar->addMenu(QStringLiteral("帮助(&H)"));
    m_help = add(helpMenu, QStringLiteral("联机帮助(&H)            "), QStringLiteral("N_Help"));
    m_website = add(helpMenu, QStringLiteral("官方网站(&K)"), QStringLiteral("N_Website"));
    m_feedback = add(helpMenu, QStringLiteral("意见反馈(&F)"), QStringLiteral("N_Feedback"));
    m_update = add(helpMenu, QStringLiteral("在线升级(&U)"), QStringLiteral("N_Update"));
    helpMenu->addSeparator();
    m_about = add(helpMenu, QStringLiteral("关于(&A)..."), QStringLiteral("N_About"));
}

QAction *MainMenu::add(QMenu *menu, const QString &caption, const QString &name)
{
    // The action belongs to the menu it was added to.
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}
