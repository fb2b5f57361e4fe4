#pragma once

#include <QString>

class QWidget;

// Enables or disables a command's control. A disabled control says in its
// tooltip why it is greyed; an enabled one shows its usual tooltip again
// (the one it had when this was first called for it).
void setCommandEnabled(QWidget *control, bool enabled, const QString &whyDisabled);
