#pragma once

#include "session/interfacechoice.h"

#include <QDialog>

class QComboBox;
class QShowEvent;

// TfrmInterface, asked once at each start: how the program talks to Taobao
// for the whole run. The choice is kept in _users.nType and offered again at
// the next start.
class InterfaceDialog : public QDialog
{
    Q_OBJECT
public:
    // Reads the offered type from `choice` when shown and stores the
    // confirmed one through it.
    explicit InterfaceDialog(InterfaceChoice &choice, QWidget *parent = nullptr);

    // The chosen item: 0 = 模拟访问淘宝网页发货, 1 = 淘宝标准API接口发货.
    // Meaningful once the dialog was accepted.
    InterfaceType interfaceType() const { return m_interfaceType; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void confirm();

    InterfaceChoice &m_choice;
    QComboBox *m_type = nullptr;
    InterfaceType m_interfaceType = InterfaceType::WebPages;
};

// The desktop's way of asking: the interface dialog, modal over the window.
class DialogInterfaceChooser : public InterfaceChooser
{
public:
    explicit DialogInterfaceChooser(QWidget *parent) : m_parent(parent) {}
    bool choose(InterfaceChoice &choice, InterfaceType *chosen) override;

private:
    QWidget *m_parent;
};
