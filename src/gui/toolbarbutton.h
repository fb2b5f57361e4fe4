#pragma once

#include <QString>

class QToolBar;
class QToolButton;

// Adds a flat tool button that shows only its caption, named for tests, to
// the end of a toolbar.
QToolButton *addToolbarButton(QToolBar *bar, const QString &caption, const QString &name);
