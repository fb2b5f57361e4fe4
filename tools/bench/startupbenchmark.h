#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Times the desktop program's start on a data folder: a child process runs
// the program's own start-up steps with the interface choice answered at
// once, and reports when its window was first painted, when the choice was
// asked and when both lists were filled. Times count from the moment the
// child process is started.
namespace StartupBenchmark {

struct Times
{
    qint64 shownMs = -1;  // the main window painted for the first time
    qint64 askedMs = -1;  // the interface choice asked
    qint64 filledMs = -1; // both lists filled after the choice
};

// Starts "parcelon-bench startup-window --data-dir DIR" beside this program
// and reads its times; false with a message when it failed.
bool measure(const QString &dataFolder, Times *times, QString *error);

// The child's side: "startup-window --data-dir DIR". Needs a QApplication.
int runWindow(const QStringList &arguments);

} // namespace StartupBenchmark
