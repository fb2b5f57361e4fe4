#pragma once

#include "windowcontext.h"

#include <QDialog>

class LogisticsListModel;
class QLabel;
class QLineEdit;
class QMenu;
class QShowEvent;
class QToolButton;
class QTreeView;

// TfrmLogistics, "快递公司列表": shows the logistics companies (code and
// name), searches them, copies codes or names of the selected rows, exports
// the list to CSV and replaces it from a base-data file. It reloads the
// table each time it is shown.
class LogisticsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit LogisticsWindow(const WindowContext &context, QWidget *parent = nullptr);

    // Reloads the list with the keyword box's text.
    void RefreshData();
    // Copies the field `tag` (-1 the code, 0 the name) of the selected rows.
    void CopyText_Source(int tag);
    // Asks for a file and writes the list's rows to it.
    void ExportCSV();
    // The base-data import of "导入快递基础数据(&I)...", then a reload.
    void importBaseData();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildToolbar();
    void buildMenu();
    QList<int> selectedRowNumbers() const;

    WindowContext m_context;
    LogisticsListModel *m_model = nullptr;
    QTreeView *m_list = nullptr;
    QLineEdit *m_keyword = nullptr;
    QLabel *m_total = nullptr;
    QMenu *m_menu = nullptr;
};
