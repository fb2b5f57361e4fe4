#include "mainmenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

MainMenu::MainMenu(QMainWindow *window) : QObject(window)
{
    QMenuBar *bar = window->menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("文件(&F)"));
    C1 = add(file, QStringLiteral("配置(&C).."), QStringLiteral("C1"));
    file->addSeparator();
    D2 = add(file, QStringLiteral("退出(&X)              "), QStringLiteral("D2"));

    QMenu *view = bar->addMenu(QStringLiteral("视图(&V)"));
    NShowHideBuy =
        add(view, QStringLiteral("显示/隐藏[已买到的宝贝]面板"), QStringLiteral("NShowHideBuy"));

    QMenu *accounts = bar->addMenu(QStringLiteral("账号管理(&A)"));
    A1 = add(accounts, QStringLiteral("账号管理(&A)...   "), QStringLiteral("A1"));

    QMenu *logistics = bar->addMenu(QStringLiteral("快递公司(&L)"));
    N50 = add(logistics, QStringLiteral("快递公司列表(&L)"), QStringLiteral("N50"));

    QMenu *tools = bar->addMenu(QStringLiteral("工具(&T)"));
    NImportEMS =
        add(tools, QStringLiteral("导入快递基础数据(&I)..."), QStringLiteral("NImportEMS"));
    NImportEMS->setVisible(false);
    N19 = add(tools, QStringLiteral("计算器(&C)"), QStringLiteral("N19"));
    MenuItem3 =
        add(tools, QStringLiteral("安装 SQLCE 动态库(dll) ...  "), QStringLiteral("MenuItem3"));
    N861 = add(tools, QStringLiteral("手机号去除86-前缀"), QStringLiteral("N861"));
    tools->addSeparator();
    NShowIE = add(tools, QStringLiteral("显示浏览器界面"), QStringLiteral("_NShowIE"));
    NShowIE->setCheckable(true);

    QMenu *helpMenu = bar->addMenu(QStringLiteral("帮助(&H)"));
    help = add(helpMenu, QStringLiteral("联机帮助(&H)            "), QStringLiteral("N_Help"));
    website = add(helpMenu, QStringLiteral("官方网站(&K)"), QStringLiteral("N_Website"));
    feedback = add(helpMenu, QStringLiteral("意见反馈(&F)"), QStringLiteral("N_Feedback"));
    update = add(helpMenu, QStringLiteral("在线升级(&U)"), QStringLiteral("N_Update"));
    helpMenu->addSeparator();
    about = add(helpMenu, QStringLiteral("关于(&A)..."), QStringLiteral("N_About"));
}

QAction *MainMenu::add(QMenu *menu, const QString &caption, const QString &name)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}
