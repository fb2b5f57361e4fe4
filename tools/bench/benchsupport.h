#pragma once

#include "session/prompt.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

// What the timing subcommands share: their work folder, the memory figures of
// this process and the sqlcipher shell they compare with.
namespace BenchSupport {

// The folder a benchmark works in: the one given, or a temporary folder that
// is removed when the returned object goes.
class WorkFolder
{
public:
    explicit WorkFolder(const QString &given);
    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString file(const QString &name) const;

private:
    std::unique_ptr<QTemporaryDir> m_temporary;
    QString m_path;
};

// The peak resident memory of this process in MiB (VmHWM), or -1 when the
// system does not tell.
double peakMemoryMiB();
// Starts a new peak measurement where the system allows it, so that set-up
// work before the timed step does not count.
void resetPeakMemory();

// Runs the sqlcipher shell on a store: keys it as the program does, sends the
// statements and returns the elapsed milliseconds, or -1 with a message.
qint64 runSqlcipherShell(const QString &storeFile, const QString &password,
                         const QString &statements, QString *errorMessage);

// "ok" or "MISSED" for a figure against its target.
QString verdict(bool met);

// Messages of the workflows go to standard error; questions are answered yes
// and file dialogs with the file set beforehand.
class ConsolePrompt : public Prompt
{
public:
    void message(const QString &text, Icon icon, const QString &caption) override;
    bool ask(const QString &text, Icon icon, const QString &caption) override;
    QString openFileName(const QString &title, const QString &filter,
                         const QString &proposedName) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &proposedName,
                         const QString &defaultSuffix) override;

    void setFileName(const QString &fileName) { m_fileName = fileName; }
    bool warned() const { return m_warned; }

private:
    QString m_fileName;
    bool m_warned = false;
};

} // namespace BenchSupport
