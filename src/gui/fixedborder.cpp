#include "fixedborder.h"

Qt::WindowFlags fixedBorderDialogFlags()
{
    // Without CustomizeWindowHint a window manager may decorate the dialog
    // with every button, maximise included.
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::MSWindowsFixedSizeDialogHint;
}
