#pragma once

#include <QDialog>

class Database;
class Prompt;
class QComboBox;
class QShowEvent;

// TfrmInterface, asked once at each start: how the program talks to Taobao
// for the whole run. The choice is kept in _users.nType and offered again at
// the next start.
class InterfaceDialog : public QDialog
{
    Q_OBJECT
public:
    // Store errors are only written to the debug output.
    explicit InterfaceDialog(Database &db, QWidget *parent = nullptr);
    // Store errors are shown through `prompt`.
    InterfaceDialog(Database &db, Prompt &prompt, QWidget *parent = nullptr);

    // The chosen item: 0 = 模拟访问淘宝网页发货, 1 = 淘宝标准API接口发货.
    // Meaningful once the dialog was accepted.
    int interfaceType() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void confirm();
    void showError(const QString &text);

    Database &m_db;
    Prompt *m_prompt = nullptr;
    QComboBox *m_type = nullptr;
    int m_interfaceType = 0;
};
