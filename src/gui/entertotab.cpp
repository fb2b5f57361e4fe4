#include "entertotab.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

void EnterToTab(QWidget *field)
{
    field->installEventFilter(new EnterToTabFilter(field));
}

bool EnterToTabFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Only a key press is sent, as a typed Tab would move the focus.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(watched, &tab);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
