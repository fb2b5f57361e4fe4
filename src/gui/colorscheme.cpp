/*
 * Gives a window one style sheet covering its menus and the tool buttons inside its toolbars. The
 * sheet applies to the window and all its child widgets, including menus and toolbars added later.
 */
#include "colorscheme.h"

#include <QWidget>

void SetColor(QWidget *window)
{
    // setStyleSheet replaces any sheet the window already had. Both gradient stops are the same
    // colour, so the selection and hover fills are flat.
    window->setStyleSheet(QStringLiteral(
        "QMenu { background-color: rgb(246,246,246); border: 1px solid rgb(200,200,200); }"
        "QMenu::item { padding: 4px 24px 4px 28px; background: transparent; color: black; }"
        "QMenu::item:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 rgb(185,200,229), stop:1 rgb(185,200,229)); border: 1px solid rgb(48,93,184); }"
        "QMenu::item:disabled { color: gray; }"
        "QMenu::icon { padding-left: 4px; }"
        "QMenu::separator { height: 1px; background: rgb(233,238,238); margin: 3px 4px 3px 26px; }"
        "QToolBar QToolButton { padding: 2px 6px; border: 1px solid transparent; }"
        "QToolBar QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
        " stop:0 rgb(185,200,229), stop:1 rgb(185,200,229)); border: 1px solid rgb(48,93,184); }"
        "QToolBar QToolButton:pressed { background: rgb(185,200,229); }"));
}
