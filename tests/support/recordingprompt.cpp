/*
 * Records every message and question into shown, marked by the question flag, and the title,
 * filter and proposed name of every file dialog. Questions take the next queued answer or
 * defaultAnswer, and dialogs take the next queued file name or an empty string.
 */
#include "recordingprompt.h"

void RecordingPrompt::message(const QString &text, Icon icon, const QString &caption)
{
    shown.append({text, icon, caption, false});
}

bool RecordingPrompt::ask(const QString &text, Icon icon, const QString &caption)
{
    shown.append({text, icon, caption, true});
    return m_answers.isEmpty() ? defaultAnswer : m_answers.takeFirst();
}

QString RecordingPrompt::openFileName(const QString &title, const QString &filter,
                                      const QString &proposedName)
{
    dialogTitles.append(title);
    filters.append(filter);
    proposedNames.append(proposedName);
    return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
}

// The default suffix is ignored: both dialogs record and answer the same way.
QString RecordingPrompt::saveFileName(const QString &title, const QString &filter,
                                      const QString &proposedName, const QString &)
{
    dialogTitles.append(title);
    filters.append(filter);
    proposedNames.append(proposedName);
    return m_fileNames.isEmpty() ? QString() : m_fileNames.takeFirst();
}
