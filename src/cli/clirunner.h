#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

class Clock;

// parcelon-cli: reads the global options, picks the command and runs it on the
// same workflows as the desktop program. Exit status 0 done, 1 failed or
// refused, 2 wrong command line.
class CliRunner
{
public:
    enum ExitCode { Done = 0, Failed = 1, Usage = 2 };

    CliRunner(QTextStream &out, QTextStream &err, const QString &programFolder);

    // `arguments` without the program name. `standardInput`, when given,
    // stands in for what the command would read from standard input.
    int run(const QStringList &arguments, const QString *standardInput = nullptr);

    // The clock the commands take today's date from; the system clock unless
    // set (tests fix it).
    void setClock(const Clock &clock) { m_clock = &clock; }

private:
    QTextStream &m_out;
    QTextStream &m_err;
    QString m_programFolder;
    const Clock *m_clock = nullptr;
};
