#pragma once

class QWidget;

// SetColor: the colour scheme of the menus and of the tool buttons of the
// list toolbars, as red, green, blue: menu icon bar 233,238,238, menu
// background 246,246,246, selection 185,200,229 framed by 48,93,184.
void SetColor(QWidget *window);
