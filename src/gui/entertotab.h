#pragma once

#include <QObject>

class QWidget;

// Makes Enter in `field` move the focus to the next field, as Tab does; the
// field itself never sees the Enter key.
void EnterToTab(QWidget *field);

// The event filter behind EnterToTab.
class EnterToTabFilter : public QObject
{
    Q_OBJECT
public:
    explicit EnterToTabFilter(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
