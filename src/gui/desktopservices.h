#pragma once

#include "session/shell.h"

// The desktop's web browser and program start.
class DesktopShell : public Shell
{
public:
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &commandLine) override;
};

// The system clipboard.
class SystemClipboard : public Clipboard
{
public:
    void setText(const QString &text) override;
};
