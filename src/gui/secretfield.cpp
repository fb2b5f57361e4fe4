#include "secretfield.h"

#include "orderimages.h"

#include <QAction>
#include <QFocusEvent>
#include <QLineEdit>

SecretField::SecretField(QLineEdit *edit) : QObject(edit), m_edit(edit)
{
    m_toggle = m_edit->addAction(OrderImages::secretIcon(false), QLineEdit::TrailingPosition);
    m_toggle->setObjectName(m_edit->objectName() + QStringLiteral("_Show"));
    m_toggle->setCheckable(true);
    connect(m_toggle, &QAction::toggled, this, &SecretField::show);
    show(false);
    m_edit->installEventFilter(this);
}

void SecretField::conceal()
{
    m_toggle->setChecked(false);
}

bool SecretField::isShown() const
{
    return m_toggle->isChecked();
}

void SecretField::show(bool shown)
{
    m_edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    // The button shows what a click does.
    m_toggle->setIcon(OrderImages::secretIcon(shown));
    m_toggle->setText(shown ? QStringLiteral("隐藏") : QStringLiteral("显示"));
    m_toggle->setToolTip(m_toggle->text());
}

bool SecretField::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        // A window that becomes active again, or a closed pop-up, gives the
        // focus back without the user choosing the field: the selection stays.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason)
            m_focusByClick = true; // the click itself would undo a selection now
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_edit->selectAll();
        break;
    }
    case QEvent::MouseButtonRelease:
        // After the click that gave the focus, unless the user dragged out a
        // selection of their own.
        if (m_focusByClick && !m_edit->hasSelectedText())
            m_edit->selectAll();
        m_focusByClick = false;
        break;
    case QEvent::FocusOut:
        m_focusByClick = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
