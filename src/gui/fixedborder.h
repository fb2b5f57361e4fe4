#pragma once

#include <Qt>

// The window flags of a dialog with a fixed border: a title and a close
// button, no minimise or maximise button, and the hint that its size never
// changes. The dialog itself fixes its size to its contents.
Qt::WindowFlags fixedBorderDialogFlags();
