#pragma once

#include "session/prompt.h"

#include <QList>
#include <QStringList>

// A Prompt for tests: answers questions and file dialogs from a script and
// records everything it was shown.
class RecordingPrompt : public Prompt
{
public:
    struct Shown
    {
        QString text;
        Icon icon;
        QString caption;
        bool question;
    };

    void message(const QString &text, Icon icon, const QString &caption) override;
    bool ask(const QString &text, Icon icon, const QString &caption) override;
    QString openFileName(const QString &title, const QString &filter,
                         const QString &proposedName) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &proposedName,
                         const QString &defaultSuffix) override;

    // The answers of the next questions, in order; without one a question is
    // answered with `defaultAnswer`.
    void setNextAnswer(bool yes) { m_answers.append(yes); }
    bool defaultAnswer = true;
    // The file names the next file dialogs return (empty = cancelled).
    void setNextFileName(const QString &fileName) { m_fileNames.append(fileName); }

    QList<Shown> shown;
    QStringList dialogTitles;
    QStringList filters; // of every file dialog, in order
    QStringList proposedNames;

    QString lastText() const { return shown.isEmpty() ? QString() : shown.constLast().text; }

private:
    QList<bool> m_answers;
    QStringList m_fileNames;
};
