#pragma once

#include <QDialog>

class Clipboard;
class Clock;
class Database;
class LogisticsListModel;
class Prompt;
class QLabel;
class QLineEdit;
class QMenu;
class QShowEvent;
class QToolButton;
class QTreeView;

// TfrmLogistics, "快递公司列表": shows the logistics companies (code and
// name), searches them, copies codes or names of the selected rows and
// exports the list to CSV. It reloads the table each time it is shown.
class LogisticsWindow : public QDialog
{
    Q_OBJECT
public:
    LogisticsWindow(Database &db, Prompt &prompt, Clipboard &clipboard, const Clock &clock,
                    QWidget *parent = nullptr);

    // Reloads the list with the keyword box's text.
    void RefreshData();
    // Copies the field `tag` (-1 the code, 0 the name) of the selected rows.
    void CopyText_Source(int tag);
    // Asks for a file and writes the list's rows to it.
    void ExportCSV();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildToolbar();
    void buildMenu();
    QList<int> selectedRowNumbers() const;

    Database &m_db;
    Prompt &m_prompt;
    Clipboard &m_clipboard;
    const Clock &m_clock;
    LogisticsListModel *m_model = nullptr;
    QTreeView *m_list = nullptr;
    QLineEdit *m_keyword = nullptr;
    QLabel *m_total = nullptr;
    QMenu *m_menu = nullptr;
};
