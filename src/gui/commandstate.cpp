/*
 * Keeps each control's first tooltip in a dynamic property, so a disabled control can show the
 * reason and an enabled one gets its tooltip back.
 */
#include "commandstate.h"

#include <QVariant>
#include <QWidget>

namespace {

const char *const UsualToolTipProperty = "usualToolTip";

} // namespace

void setCommandEnabled(QWidget *control, bool enabled, const QString &whyDisabled)
{
    // The property is written only on the first call, with the tooltip the control had at that
    // time. Any tooltip set later is replaced on the next call.
    QVariant usual = control->property(UsualToolTipProperty);
    if (!usual.isValid()) {
        usual = control->toolTip();
        control->setProperty(UsualToolTipProperty, usual);
    }
    control->setEnabled(enabled);
    control->setToolTip(enabled ? usual.toString() : whyDisabled);
}
