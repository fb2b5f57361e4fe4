#pragma once

#include "session/operationcontext.h"

class Clipboard;
class Shell;

// What the main window's parts work with: the workflows' context, and the
// seams to the desktop (opening addresses and programs, the clipboard).
struct WindowContext : OperationContext
{
    Shell &shell;
    Clipboard &clipboard;
};
