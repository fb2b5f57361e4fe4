#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class Prompt;

// Opening addresses in the user's web browser and starting programs.
class Shell
{
public:
    // Called once when an address could not be opened. The desktop may know
    // that only when its opener program has ended, so the call can come
    // later, from the event loop.
    using OpenFailed = std::function<void()>;

    virtual ~Shell();
    virtual void openUrl(const QUrl &url, OpenFailed whenFailed) = 0;
    // Starts a program given as a command line (program and arguments).
    virtual bool startProgram(const QString &commandLine) = 0;
};

// Opens the address in the user's web browser; when nothing opens it (no
// browser installed), tells the user so and shows the address to copy.
// The prompt must last as long as the event loop runs.
void openAddress(Shell &shell, Prompt &prompt, const QUrl &url);

// The message shown when the address could not be opened.
QString addressNotOpenedText(const QUrl &url);

// Putting text on the system clipboard.
class Clipboard
{
public:
    virtual ~Clipboard();
    virtual void setText(const QString &text) = 0;
};
