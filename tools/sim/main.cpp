// parcelon-sim: a local stand-in for the TOP API and Taobao's web side (the
// login, the order list and order detail pages, the consign page). It serves
// the TOP address and the control endpoints on one port of 127.0.0.1 and the
// web pages on a second, announces both addresses on standard output
// (two lines) and stops on /sim/stop, SIGTERM or SIGINT, or when the process
// that started it goes away.

#include "simserver.h"
#include "simshop.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_signalled = 0;

extern "C" void onStopSignal(int)
{
    g_signalled = 1;
}

void installSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A client that gave up waiting (a slow answer) must not kill the server.
    std::signal(SIGPIPE, SIG_IGN);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "parcelon-sim: %s\n", qPrintable(message));
    return 1;
}

// Returns false with `error` set when the file cannot be opened, is not valid JSON, or holds
// something other than an array at the top level. `array` is written only on success. A file
// holding {} read for the seed gives "expected a JSON array of trades".
bool readArray(const QString &fileName, const QString &what, QJsonArray *array, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return false;
    }
    if (!document.isArray()) {
        *error = QStringLiteral("expected a JSON array of %1").arg(what);
        return false;
    }
    *array = document.array();
    return true;
}

} // namespace

// The start-up order matters: options, saved state, seed trades, web accounts and bought orders, a
// first save, both listeners, the two address lines on stdout, then the watcher thread beside the
// blocking run(). Bad arguments exit with 2, unreadable files or ports that cannot be bound with
// 1.
int main(int argc, char *argv[])
{
    // The parent as it is now; a different parent later means it went away.
    const pid_t parent = getppid();
    // Installed before anything else, so a SIGTERM that arrives during start-up is kept in
    // g_signalled and acted on once the watcher runs.
    installSignalHandlers();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("parcelon-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A local stand-in for the TOP API and Taobao's web pages."));
    parser.addHelpOption();
    const QCommandLineOption secretOption(
        QStringLiteral("secret"), QStringLiteral("Application secret requests are signed with."),
        QStringLiteral("SECRET"));
    const QCommandLineOption sessionOption(QStringLiteral("session"),
                                           QStringLiteral("The seller's session key."),
                                           QStringLiteral("SESSION"));
    const QCommandLineOption keysOption(
        QStringLiteral("keys"),
        QStringLiteral("INI file with secret= and session= (instead of --secret and --session, "
                       "which every user of the computer can read in the process list)."),
        QStringLiteral("FILE"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1; 0 picks a free one."),
                                        QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption appKeyOption(QStringLiteral("appkey"),
                                          QStringLiteral("The only app_key accepted."),
                                          QStringLiteral("KEY"));
    const QCommandLineOption stateOption(
        QStringLiteral("state"),
        QStringLiteral("File the shop's state is loaded from and written back to."),
        QStringLiteral("FILE"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("JSON array of trades loaded at start."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption clockOption(
        QStringLiteral("clock"),
        QStringLiteral("The gateway's time \"yyyy-MM-dd hh:mm:ss\" in Beijing time, fixed "
                       "(to replay worked examples); default: the computer's clock."),
        QStringLiteral("TIME"));
    const QCommandLineOption webPortOption(
        QStringLiteral("web-port"),
        QStringLiteral("Port on 127.0.0.1 of the web pages; 0 picks a free one."),
        QStringLiteral("P"), QStringLiteral("0"));
    const QCommandLineOption webAccountsOption(
        QStringLiteral("web-accounts"),
        QStringLiteral("JSON array of {\"member\", \"password\"}: who can log in on the web "
                       "pages."),
        QStringLiteral("FILE"));
    const QCommandLineOption webBoughtOption(
        QStringLiteral("web-bought"),
        QStringLiteral("JSON array of the bought orders of the buyer accounts, each {\"member\", "
                       "\"bizOrderId\", \"status\", \"dealtime\", …}."),
        QStringLiteral("FILE"));
    parser.addOptions({secretOption, sessionOption, keysOption, portOption, appKeyOption,
                       stateOption, seedOption, clockOption, webPortOption, webAccountsOption,
                       webBoughtOption});
    parser.process(app);

    QString secret = parser.value(secretOption);
    QString session = parser.value(sessionOption);
    // A keys file replaces both values, even a key it lacks. That key then reads as empty and ends
    // the start below with status 2.
    if (parser.isSet(keysOption)) {
        const QSettings keys(parser.value(keysOption), QSettings::IniFormat);
        secret = keys.value(QStringLiteral("secret")).toString();
        session = keys.value(QStringLiteral("session")).toString();
    }
    if (secret.isEmpty() || session.isEmpty()) {
        std::fprintf(stderr, "parcelon-sim: --secret and --session (or --keys FILE) are "
                             "required\n");
        return 2;
    }
    // toInt fails on text such as "abc", leaving portOk false. 70000 is out of range. 0 passes and
    // lets the server pick a free port.
    bool portOk = false;
    const int port = parser.value(portOption).toInt(&portOk);
    if (!portOk || port < 0 || port > 65535) {
        std::fprintf(stderr, "parcelon-sim: --port must be a number from 0 to 65535\n");
        return 2;
    }
    // portOk is reused; toInt sets it again for the web port.
    const int webPort = parser.value(webPortOption).toInt(&portOk);
    if (!portOk || webPort < 0 || webPort > 65535) {
        std::fprintf(stderr, "parcelon-sim: --web-port must be a number from 0 to 65535\n");
        return 2;
    }

    SimShop shop;
    QString error;
    const QString stateFile = parser.value(stateOption);
    // A state file that is named but does not exist yet is not an error: the shop then starts
    // empty.
    if (!stateFile.isEmpty() && QFile::exists(stateFile) && !shop.load(stateFile, &error))
        return fail(QStringLiteral("cannot read %1: %2").arg(stateFile, error));
    // Seed trades are added after the saved state is loaded, so the rule in the comment below can
    // see which trades the state already knows.
    if (parser.isSet(seedOption)) {
        // Seed trades the saved state already knows keep their saved status.
        QJsonArray seed;
        if (!readArray(parser.value(seedOption), QStringLiteral("trades"), &seed, &error) ||
            !shop.addTrades(seed, true, &error))
            return fail(QStringLiteral("cannot read %1: %2").arg(parser.value(seedOption), error));
    }

    SimServer::Config config;
    config.secret = secret.toUtf8();
    config.session = session.toUtf8();
    config.appKey = parser.value(appKeyOption).toUtf8();
    config.stateFile = stateFile;
    // The fields are parsed in local time, and setOffsetFromUtc keeps the typed date and time
    // while marking them as UTC+8. The gateway's clock therefore reads exactly what was typed,
    // whatever the computer's own time zone.
    if (parser.isSet(clockOption)) {
        config.clock =
            QDateTime::fromString(parser.value(clockOption), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // A value without seconds, or in any other layout, fails to parse and ends the start with
        // status 2.
        if (!config.clock.isValid()) {
            std::fprintf(stderr, "parcelon-sim: --clock needs \"yyyy-MM-dd hh:mm:ss\"\n");
            return 2;
        }
        config.clock.setOffsetFromUtc(8 * 3600);
    }
    SimServer server(config, shop);
    // Web accounts and bought orders go to the server rather than the shop, so they are read only
    // after the server is built.
    if (parser.isSet(webAccountsOption)) {
        const QString file = parser.value(webAccountsOption);
        QJsonArray accounts;
        if (!readArray(file, QStringLiteral("accounts"), &accounts, &error) ||
            !server.addWebAccounts(accounts, &error))
            return fail(QStringLiteral("cannot read %1: %2").arg(file, error));
    }
    if (parser.isSet(webBoughtOption)) {
        const QString file = parser.value(webBoughtOption);
        QJsonArray orders;
        if (!readArray(file, QStringLiteral("bought orders"), &orders, &error) ||
            !server.addWebBought(orders, &error))
            return fail(QStringLiteral("cannot read %1: %2").arg(file, error));
    }
    // The first save happens before either port is bound, so the loaded and seeded state is
    // written before any request can change it.
    server.saveState();

    // bind returns the port actually bound, or a negative number. With --port 0 the returned port
    // is the one the system picked, which is why the announced address uses boundPort.
    const int boundPort = server.bind(port);
    if (boundPort < 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port));
    const int boundWebPort = server.startWeb(webPort);
    if (boundWebPort < 0)
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1 for the web pages").arg(webPort));
    // These two lines are the whole start-up announcement. The flush matters because stdout is
    // fully buffered when it is a pipe, and the starting process would otherwise not see the
    // addresses.
    std::printf("listening on http://127.0.0.1:%d/router/rest\n", boundPort);
    std::printf("web on http://127.0.0.1:%d\n", boundWebPort);
    std::fflush(stdout);

    // Set only after run() returns. It ends whichever of the watcher's two loops is running.
    std::atomic<bool> finished{false};
    std::thread watcher([&server, &finished, parent] {
        using namespace std::chrono_literals;
        // A signal is seen within 10 ms (a test stops a simulator at its end
        // and waits for it), a parent gone within a tenth of a second.
        int ticks = 0;
        // Each pass waits at most 10 ms for a stop request. Every tenth pass, about every 100 ms,
        // it compares the current parent with the one recorded at start: a parent that exits
        // leaves the process with a different parent id.
        while (!finished) {
            if (server.waitForStopRequest(10) || g_signalled)
                break;
            if (++ticks % 10 == 0 && getppid() != parent)
                break;
        }
        // Repeated until run() returns: a stop that comes before the server
        // has started listening would otherwise be lost.
        while (!finished) {
            // stop() is called again every 50 ms until run() has returned and set finished.
            server.stop();
            std::this_thread::sleep_for(50ms);
        }
    });
    // Blocks the main thread in the server's loop until a stop reaches it. The exit status is 0
    // only if run() reports success.
    const bool served = server.run();
    finished = true;
    // Joined before returning, so the watcher thread never uses the server or finished after
    // main's locals are destroyed.
    watcher.join();
    return served ? 0 : 1;
}
