#pragma once

class Clipboard;
class DebugLog;
class Progress;
class Prompt;
class Shell;
class Workspace;
struct SessionState;

// What the main window's parts work with: the store and settings, the shared
// state, and the seams to the user and the desktop.
struct WindowContext
{
    Workspace &workspace;
    SessionState &state;
    Prompt &prompt;
    Progress &progress;
    DebugLog &log;
    Shell &shell;
    Clipboard &clipboard;
};
