#pragma once

#include <QString>

// The message boxes and file dialogs the workflows need. The desktop program
// shows real dialogs, the command line answers on the console and tests
// answer from a script and record what was shown.
class Prompt
{
public:
    enum class Icon { Information, Warning, Error, Question };

    virtual ~Prompt();

    // The usual caption of the program's messages.
    static QString defaultCaption();

    // Shows a message with an OK button.
    virtual void message(const QString &text, Icon icon,
                         const QString &caption = defaultCaption()) = 0;

    // Asks a Yes/No question; true for Yes.
    virtual bool ask(const QString &text, Icon icon = Icon::Question,
                     const QString &caption = defaultCaption()) = 0;

    // File dialogs; an empty result means the user cancelled. The filter is
    // written as "description|patterns" pairs, e.g. "csv 文件(*.csv)|*.csv".
    virtual QString openFileName(const QString &title, const QString &filter,
                                 const QString &proposedName) = 0;
    virtual QString saveFileName(const QString &title, const QString &filter,
                                 const QString &proposedName, const QString &defaultSuffix) = 0;
};
