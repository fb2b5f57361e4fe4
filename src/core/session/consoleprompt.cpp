/*
 * Answers the program's prompts on two text streams. Information goes to the out stream unless
 * quieted. Any other icon, Question included, marks the prompt failed and goes to the err stream
 * as one folded line. Every question is answered yes, and both file dialogs return the name last
 * set.
 */
#include "consoleprompt.h"

#include <QRegularExpression>

QString consoleErrorLine(const QString &programName, const QString &message)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    // Trimming first keeps a trailing line break from becoming a trailing blank: "a\r\nb\n"
    // becomes "a b".
    QString text = message.trimmed();
    text.replace(lineBreaks, QStringLiteral(" "));
    return programName + QStringLiteral(": ") + text;
}

ConsolePrompt::ConsolePrompt(QTextStream &out, QTextStream &err, const QString &programName)
    : m_out(out), m_err(err), m_programName(programName)
{}

void ConsolePrompt::message(const QString &text, Icon icon, const QString &)
{
    if (icon == Icon::Information) {
        if (m_quietInformation)
            return;
        m_out << text << '\n';
        m_out.flush();
        return;
    }
    m_failed = true;
    m_err << consoleErrorLine(m_programName, text) << '\n';
    m_err.flush();
}

bool ConsolePrompt::ask(const QString &, Icon, const QString &)
{
    return true;
}

QString ConsolePrompt::openFileName(const QString &, const QString &, const QString &)
{
    return m_fileName;
}

QString ConsolePrompt::saveFileName(const QString &, const QString &, const QString &,
                                    const QString &)
{
    return m_fileName;
}
