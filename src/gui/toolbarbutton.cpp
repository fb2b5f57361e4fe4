/*
 * Creates a flat, caption-only tool button with an object name and appends it to the toolbar.
 */
#include "toolbarbutton.h"

#include <QToolBar>
#include <QToolButton>

QToolButton *addToolbarButton(QToolBar *bar, const QString &caption, const QString &name)
{
    auto *button = new QToolButton(bar);
    button->setText(caption);
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}
