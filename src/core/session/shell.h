#pragma once

#include <QString>
#include <QUrl>

// Opening addresses in the user's web browser and starting programs.
class Shell
{
public:
    virtual ~Shell();
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts a program given as a command line (program and arguments).
    virtual bool startProgram(const QString &commandLine) = 0;
};

// Putting text on the system clipboard.
class Clipboard
{
public:
    virtual ~Clipboard();
    virtual void setText(const QString &text) = 0;
};
