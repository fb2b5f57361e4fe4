/*
 * Writes a one-account JSON file into a temporary folder, starts parcelon-sim from this program's
 * folder with it, and takes the web origin from the simulator's second output line. run() points
 * the login, member and home hosts of the default settings at that origin, builds an operation
 * context around a Database it never opens, and drives a WebLogin on a WebEngine browser. It
 * performs runs + 1 logins, drops the first one's time, then prints the median, minimum and
 * maximum of the rest. A failed simulator start or any failed login ends the run with 1.
 */
#include "webloginbenchmark.h"

#include "benchsupport.h"
#include "config/appsettings.h"
#include "crypto/passwordcipher.h"
#include "platform/clock.h"
#include "session/debuglog.h"
#include "session/progress.h"
#include "session/sessionstate.h"
#include "store/database.h"
#include "taobao/weblogin.h"
#include "webenginebrowsers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

const QString Member = QStringLiteral("bench_buyer");
const QString Password = QStringLiteral("bench-password");

// Starts parcelon-sim with one web account; returns its web origin, or an
// empty text with a message.
QString startSimulator(QProcess &sim, const QTemporaryDir &folder, QString *error)
{
    const QString accounts = folder.filePath(QStringLiteral("web-accounts.json"));
    QFile file(accounts);
    // write() returns -1 on failure, which also counts as a failure here.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral("[{\"member\":\"%1\",\"password\":\"%2\"}]")
                       .arg(Member, Password)
                       .toUtf8()) < 0) {
        *error = file.errorString();
        return QString();
    }
    file.close();
    sim.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("parcelon-sim")),
              {QStringLiteral("--secret"), QStringLiteral("0123456789abcdef0123456789abcdef"),
               QStringLiteral("--session"), QStringLiteral("bench-session"),
               QStringLiteral("--web-accounts"), accounts});
    // The second line it prints is "web on http://127.0.0.1:PORT".
    const QDeadlineTimer deadline(10000);
    QByteArray lines;
    // Collects output until two newlines have arrived or the 10 second deadline passes, each wait
    // bounded by the time remaining.
    while (lines.count('\n') < 2 && !deadline.hasExpired() &&
           sim.waitForReadyRead(int(deadline.remainingTime())))
        lines += sim.readAllStandardOutput();
    const QList<QByteArray> parts = lines.split('\n');
    if (parts.size() < 2 || !parts.at(1).startsWith("web on ")) {
        *error = QStringLiteral("parcelon-sim did not start: %1")
                     .arg(QString::fromUtf8(sim.readAllStandardError()));
        return QString();
    }
    // mid(7) skips the seven characters of "web on "; trimmed() removes a trailing carriage return
    // or spaces.
    return QString::fromUtf8(parts.at(1).mid(7)).trimmed();
}

} // namespace

int WebLoginBenchmark::run(const QStringList &arguments)
{
    int runs = 10;
    // A value that is not a number reads as 0 and is raised to 1.
    if (arguments.size() == 2 && arguments.first() == QLatin1String("--runs"))
        runs = std::max(1, arguments.at(1).toInt());
    QTemporaryDir folder;
    QProcess sim;
    QString error;
    const QString origin = startSimulator(sim, folder, &error);
    if (origin.isEmpty()) {
        BenchSupport::printError(error);
        return 1;
    }

    AppSettings settings = AppSettings::defaults();
    // All three hosts get the same origin, so every page of the login is served by the simulator.
    for (QString *host :
         {&settings.web.loginHost, &settings.web.memberHost, &settings.web.homeHost})
        *host = origin;
    Database db;
    SessionState state;
    BenchSupport::BenchPrompt prompt;
    SilentProgress progress;
    DebugLog log;
    const OperationContext context{
        db, settings, state, prompt, progress, log, SystemClock::instance()};
    WebEngineBrowsers browsers;
    WebLogin login(context, *browsers.set().login);
    const WebLogin::Account account{
        Member, PasswordCipher(settings.cipher).encryptPassword(Member, Password), true};

    // One login first: the engine starts its processes on the first page.
    QList<qint64> times;
    // Runs from 0 through runs inclusive, so runs + 1 logins happen and the first is not recorded.
    for (int i = 0; i <= runs; ++i) {
        OperationOutcome outcome;
        // Connected on each pass and disconnected after it, so the lambda, which refers to this
        // pass's local outcome, never outlives it.
        QObject::connect(&login, &WebLogin::finished, &login,
                         [&outcome](const OperationOutcome &end) { outcome = end; });
        QElapsedTimer timer;
        timer.start();
        login.start(0, account);
        login.waitUntilFinished(60000);
        const qint64 elapsed = timer.elapsed();
        QObject::disconnect(&login, &WebLogin::finished, nullptr, nullptr);
        if (outcome.status != OperationOutcome::Status::Done) {
            BenchSupport::printError(
                QStringLiteral("login %1 failed: %2").arg(i).arg(outcome.error));
            return 1;
        }
        if (i > 0)
            times.append(elapsed);
    }
    sim.terminate();
    sim.waitForFinished(3000);

    // For 10 runs the median is the element at index 5, the upper of the two middle values.
    std::sort(times.begin(), times.end());
    std::printf("web login (offscreen, loopback stand-in): %d runs, median %lld ms, "
                "min %lld ms, max %lld ms\n",
                runs, static_cast<long long>(times.at(times.size() / 2)),
                static_cast<long long>(times.constFirst()),
                static_cast<long long>(times.constLast()));
    return 0;
}
