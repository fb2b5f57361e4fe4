#pragma once

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;

// The main window's menu bar: every entry with its caption and object name.
// The window connects the entries to their work.
class MainMenu : public QObject
{
    Q_OBJECT
public:
    explicit MainMenu(QMainWindow *window);

    QAction *C1;           // 配置(&C)..
    QAction *D2;           // 退出(&X)
    QAction *NShowHideBuy; // 显示/隐藏[已买到的宝贝]面板
    QAction *A1;           // 账号管理(&A)...
    QAction *N50;          // 快递公司列表(&L)
    QAction *NImportEMS;   // 导入快递基础数据(&I)... (debug mode only)
    QAction *N19;          // 计算器(&C)
    QAction *MenuItem3;    // 安装 SQLCE 动态库(dll) ...
    QAction *N861;         // 手机号去除86-前缀
    QAction *NShowIE;      // 显示浏览器界面 (checkable)
    QAction *help;
    QAction *website;
    QAction *feedback;
    QAction *update;
    QAction *about;

private:
    QAction *add(QMenu *menu, const QString &caption, const QString &name);
};
