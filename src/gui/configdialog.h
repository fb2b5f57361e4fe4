#pragma once

#include <QDialog>

class Database;
class Prompt;
class QVBoxLayout;
class QShowEvent;
class QSpinBox;

// TfrmConfig, the settings: how many days before today the deal-time filter
// of each order list starts when the program starts (parameters 40 and 50).
class ConfigDialog : public QDialog
{
    Q_OBJECT
public:
    ConfigDialog(Database &db, Prompt &prompt, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // One row: the label `labelName` reading `sentence`, with the spin box
    // `spinName` in the gap the sentence leaves before its last word.
    QSpinBox *addDaysRow(QVBoxLayout *rows, const QString &labelName, const QString &sentence,
                         const QString &spinName);
    void load();
    void save();

    Database &m_db;
    Prompt &m_prompt;
    QSpinBox *m_boughtDays = nullptr;
    QSpinBox *m_soldDays = nullptr;
};
