#pragma once

#include "session/shell.h"

#include <QStringList>

#include <functional>

// Runs an opener program (xdg-open and the like) without waiting for it.
// `done` is called once from the event loop: opened is false when the
// program cannot start, crashes or exits with a code other than 0 (xdg-open:
// 3 no tool found, 4 the action failed).
void runOpener(const QString &program, const QStringList &arguments,
               const std::function<void(bool opened)> &done);

// The desktop's web browser and program start.
class DesktopShell : public Shell
{
public:
    // Desktops with xdg-open: it is run (runOpener) and its exit code read, because
    // QDesktopServices::openUrl reports success as soon as xdg-open starts,
    // even when no browser is installed. Elsewhere the desktop's own answer
    // serves.
    void openUrl(const QUrl &url, OpenFailed whenFailed) override;
    bool startProgram(const QString &commandLine) override;
};

// The system clipboard.
class SystemClipboard : public Clipboard
{
public:
    void setText(const QString &text) override;
};
