#pragma once

#include "session/shell.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// A Shell that records what it was asked to open or start.
class RecordingShell : public Shell
{
public:
    void openUrl(const QUrl &url, OpenFailed whenFailed) override
    {
        urls.append(url);
        if (!opensUrls && whenFailed)
            whenFailed();
    }
    bool startProgram(const QString &commandLine) override
    {
        programs.append(commandLine);
        return startSucceeds;
    }

    QList<QUrl> urls;
    QStringList programs;
    bool startSucceeds = true;
    // False: like a desktop without a web browser, every address fails.
    bool opensUrls = true;
};

// A Clipboard that keeps the text it was given.
class RecordingClipboard : public Clipboard
{
public:
    void setText(const QString &value) override
    {
        text = value;
        ++writes;
    }

    QString text;
    int writes = 0;
};
