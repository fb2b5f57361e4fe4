#pragma once

#include "prompt.h"

#include <QTextStream>

// The console's answer to the program's questions, for the command-line tool
// and the benchmarks: the command itself is the confirmation, so every
// question is answered yes; warnings and errors go to standard error as one
// line "<program>: message", information to standard output.
class ConsolePrompt : public Prompt
{
public:
    ConsolePrompt(QTextStream &out, QTextStream &err, const QString &programName);

    void message(const QString &text, Icon icon, const QString &caption) override;
    bool ask(const QString &text, Icon icon, const QString &caption) override;
    QString openFileName(const QString &title, const QString &filter,
                         const QString &proposedName) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &proposedName,
                         const QString &defaultSuffix) override;

    // The file the next file dialog answers with (the command's FILE argument).
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    // Leaves out the information messages: a command that prints its own
    // summary ("imported N") does not repeat the window's closing box.
    void setQuietInformation(bool quiet) { m_quietInformation = quiet; }

    // Whether an error or warning was reported since the last reset.
    bool failed() const { return m_failed; }

private:
    QTextStream &m_out;
    QTextStream &m_err;
    QString m_programName;
    QString m_fileName;
    bool m_quietInformation = false;
    bool m_failed = false;
};

// One line of the form "<program>: message", the message's line breaks folded
// into blanks.
QString consoleErrorLine(const QString &programName, const QString &message);
