#pragma once

#include "session/shell.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// A Shell that records what it was asked to open or start.
class RecordingShell : public Shell
{
public:
    bool openUrl(const QUrl &url) override
    {
        urls.append(url);
        return true;
    }
    bool startProgram(const QString &commandLine) override
    {
        programs.append(commandLine);
        return startSucceeds;
    }

    QList<QUrl> urls;
    QStringList programs;
    bool startSucceeds = true;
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
