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

    // The entries, named by what they do; each one's objectName is the
    // control name given in brackets.
    QAction *settingsAction() const { return m_settings; }             // 配置(&C).. [C1]
    QAction *exitAction() const { return m_exit; }                     // 退出(&X) [D2]
    QAction *toggleBoughtPanelAction() const { return m_boughtPanel; } // [NShowHideBuy]
    QAction *accountsAction() const { return m_accounts; }             // 账号管理(&A)... [A1]
    QAction *logisticsListAction() const { return m_logisticsList; } // 快递公司列表(&L) [N50]
    QAction *importBaseDataAction() const
    {
        return m_importBaseData;
    }                                                          // debug mode only [NImportEMS]
    QAction *calculatorAction() const { return m_calculator; } // 计算器(&C) [N19]
    QAction *registerProviderAction() const { return m_registerProvider; } // [MenuItem3]
    QAction *removeMobilePrefixAction() const { return m_removePrefix; }   // [N861]
    QAction *browserViewAction() const { return m_browserView; }           // checkable [_NShowIE]
    QAction *helpAction() const { return m_help; }
    QAction *websiteAction() const { return m_website; }
    QAction *feedbackAction() const { return m_feedback; }
    QAction *updateAction() const { return m_update; }
    QAction *aboutAction() const { return m_about; }

private:
    QAction *add(QMenu *menu, const QString &caption, const QString &name);

    QAction *m_settings;
    QAction *m_exit;
    QAction *m_boughtPanel;
    QAction *m_accounts;
    QAction *m_logisticsList;
    QAction *m_importBaseData;
    QAction *m_calculator;
    QAction *m_registerProvider;
    QAction *m_removePrefix;
    QAction *m_browserView;
    QAction *m_help;
    QAction *m_website;
    QAction *m_feedback;
    QAction *m_update;
    QAction *m_about;
};
