#include "demolauncher.h"

#include "demoshop.h"

#include "config/appsettings.h"
#include "config/datafolder.h"
#include "crypto/passwordcipher.h"
#include "store/database.h"
#include "store/storeerror.h"
#include "store/storeopener.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace {

// The demo's own keys, made once per folder and kept in a small file beside
// the store: the stand-in's application secret and the shop's session key.
const char *const keysFile = "demo-keys.ini";

QString randomHex(int digits)
{
    QString text;
    for (int i = 0; i < digits; ++i)
        text += QString::number(QRandomGenerator::global()->bounded(16), 16);
    return text;
}

// Posts a JSON control request to the stand-in and waits for its answer.
bool postControl(const QString &url, const QJsonObject &body, QString *error)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(5000);
    QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    if (!ok)
        *error = reply->errorString();
    reply->deleteLater();
    return ok;
}

} // namespace

DemoLauncher::DemoLauncher() = default;

DemoLauncher::~DemoLauncher()
{
    stop();
}

QString DemoLauncher::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("parcelon-demo"));
}

bool DemoLauncher::start(const QString &explicitFolder, const QString &programFolder,
                         QString *error)
{
    m_folder = QDir(explicitFolder.isEmpty() ? defaultFolder() : explicitFolder).absolutePath();
    const bool firstStart = !QFile::exists(QDir(m_folder).filePath(stateFileName()));
    if (!prepareFolder(error) || !startSimulator(programFolder, firstStart, error) ||
        !writeSettings(error) || !fillStoreOnce(error)) {
        stop();
        return false;
    }
    return true;
}

bool DemoLauncher::prepareFolder(QString *error)
{
    // Demo mode rewrites the folder's settings: never do that to a folder
    // that holds a real store.
    const QDir dir(m_folder);
    if (dir.exists(QStringLiteral("TBDataQX.db")) && !dir.exists(QLatin1String(keysFile))) {
        *error = QStringLiteral("%1 holds a store that is not demo data; demo mode needs an "
                                "empty folder or one it made")
                     .arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("cannot create the demo folder %1").arg(m_folder);
        return false;
    }
    QSettings keys(QDir(m_folder).filePath(QLatin1String(keysFile)), QSettings::IniFormat);
    m_secret = keys.value(QStringLiteral("secret")).toString();
    m_session = keys.value(QStringLiteral("session")).toString();
    if (m_secret.isEmpty() || m_session.isEmpty()) {
        m_secret = randomHex(32);
        m_session = QStringLiteral("6100") + randomHex(36);
        keys.setValue(QStringLiteral("secret"), m_secret);
        keys.setValue(QStringLiteral("session"), m_session);
        keys.sync();
        QFile::setPermissions(keys.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

bool DemoLauncher::startSimulator(const QString &programFolder, bool firstStart, QString *error)
{
    const QString program = QDir(programFolder).filePath(QStringLiteral("parcelon-sim"));
    if (!QFile::exists(program)) {
        *error =
            QStringLiteral("demo mode needs parcelon-sim beside the program (%1)").arg(program);
        return false;
    }
    const QDir folder(m_folder);
    // The secret and the session go by the owner-only keys file: a command
    // line can be read by every user of the computer.
    QStringList arguments{QStringLiteral("--port"),   QStringLiteral("0"),
                          QStringLiteral("--keys"),   folder.filePath(QLatin1String(keysFile)),
                          QStringLiteral("--appkey"), AppSettings::defaults().top.appkeyA,
                          QStringLiteral("--state"),  folder.filePath(stateFileName())};
    // The demo's buyer and shop log in on the stand-in's web pages with the
    // password the demo store keeps for them.
    // Its web pages show demo_buyer's bought orders, the same the store
    // starts with.
    const DemoShop shop(QDateTime::currentDateTime());
    const struct
    {
        const char *option;
        const char *file;
        QByteArray json;
    } webFiles[] = {
        {"--web-accounts", "demo-web-accounts.json", DemoShop::webAccountsJson()},
        {"--web-bought", "demo-web-bought.json", shop.webBoughtJson()},
    };
    for (const auto &web : webFiles) {
        const QString name = folder.filePath(QLatin1String(web.file));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(web.json) != web.json.size()) {
            *error = QStringLiteral("cannot write %1: %2").arg(name, file.errorString());
            return false;
        }
        arguments << QLatin1String(web.option) << name;
    }
    if (firstStart) {
        const QString seed = folder.filePath(QStringLiteral("demo-seed.json"));
        QFile file(seed);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(DemoShop(QDateTime::currentDateTime()).seedJson()) < 0) {
            *error = QStringLiteral("cannot write %1: %2").arg(seed, file.errorString());
            return false;
        }
        file.close();
        arguments << QStringLiteral("--seed") << seed;
    }

    m_simulator = std::make_unique<QProcess>();
    m_simulator->setProcessChannelMode(QProcess::SeparateChannels);
    const QString simulatorLog = folder.filePath(QStringLiteral("parcelon-sim.log"));
    {
        // Made before the stand-in writes to it, for its owner's eyes only.
        constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QFile log(simulatorLog);
        if (log.open(QIODevice::Append, ownerOnly))
            log.close();
        QFile::setPermissions(simulatorLog, ownerOnly);
    }
    m_simulator->setStandardErrorFile(simulatorLog, QIODevice::Append);
    m_simulator->start(program, arguments);
    if (!m_simulator->waitForStarted(5000)) {
        *error = QStringLiteral("cannot start parcelon-sim: %1").arg(m_simulator->errorString());
        return false;
    }
    // The stand-in prints "listening on http://127.0.0.1:PORT/router/rest",
    // then "web on http://127.0.0.1:PORT".
    const QDeadlineTimer deadline(10000);
    int ports[2] = {0, 0};
    for (int &port : ports) {
        while (!m_simulator->canReadLine()) {
            if (deadline.hasExpired() || m_simulator->state() != QProcess::Running ||
                !m_simulator->waitForReadyRead(int(deadline.remainingTime()))) {
                if (m_simulator->canReadLine())
                    break;
                *error = QStringLiteral("parcelon-sim did not start listening");
                return false;
            }
        }
        const QByteArray line = m_simulator->readLine().trimmed();
        port = QUrl(QString::fromUtf8(line).section(QLatin1Char(' '), -1)).port();
        if (port <= 0) {
            *error = QStringLiteral("parcelon-sim said: %1").arg(QString::fromUtf8(line));
            return false;
        }
    }
    m_origin = QStringLiteral("http://127.0.0.1:%1").arg(ports[0]);
    m_webOrigin = QStringLiteral("http://127.0.0.1:%1").arg(ports[1]);

    // One order of the shop is refused when shipped, as Taobao refuses an
    // order the buyer has asked to cancel. The stand-in keeps this only while
    // it runs, so it is told at every start.
    const QString refused = DemoShop(QDateTime::currentDateTime()).refusedTid();
    return postControl(m_origin + QStringLiteral("/sim/refuse"), {{QStringLiteral("tid"), refused}},
                       error);
}

bool DemoLauncher::writeSettings(QString *error)
{
    const DataFolder folder = DataFolder::resolve(m_folder, QString());
    AppSettings settings = AppSettings::load(folder.settingsFile());
    WebHosts &web = settings.web;
    for (QString *host :
         {&web.loginHost, &web.memberHost, &web.homeHost, &web.tradeHost, &web.tmallTradeHost,
          &web.tradeArchiveHost, &web.buyerTradeHost1, &web.buyerTradeHost2, &web.logisticsHost})
        *host = m_webOrigin;
    // The shop authorization page is served beside the TOP address.
    web.oauthHost = m_origin;
    // The stand-in answers at once; short pauses keep the page download and
    // the consign batch quick while their progress can still be watched.
    web.detailPauseMs = 300;
    web.clickPauseMs = 200;
    web.answerPauseMs = 300;
    settings.top.url = m_origin + QStringLiteral("/router/rest");
    settings.top.appkeyA = AppSettings::defaults().top.appkeyA;
    settings.top.secretA = m_secret;
    return settings.save(folder.settingsFile(), error);
}

bool DemoLauncher::fillStoreOnce(QString *error)
{
    const DataFolder folder = DataFolder::resolve(m_folder, QString());
    const AppSettings settings = AppSettings::load(folder.settingsFile());
    const PasswordCipher cipher(settings.cipher);
    Database db;
    const StoreOpening opening = openStore(db, folder.storeFile(), cipher.storePassword());
    if (!opening.opened || !opening.upgradeError.isEmpty()) {
        *error = opening.opened ? opening.upgradeError : opening.message;
        return false;
    }
    try {
        const QVariant accounts =
            db.scalar(QStringLiteral("select count(*) from _Account where UserName=?"),
                      {DemoShop::sellerAccount()});
        if (accounts.toLongLong() > 0)
            return true;
        DemoShop(QDateTime::currentDateTime())
            .fillStore(db, cipher, m_session, settings.top.appkeyA);
    } catch (const StoreError &storeError) {
        *error = storeError.message();
        return false;
    }
    return true;
}

void DemoLauncher::stop()
{
    if (!m_simulator)
        return;
    if (m_simulator->state() != QProcess::NotRunning) {
        m_simulator->terminate();
        if (!m_simulator->waitForFinished(3000)) {
            m_simulator->kill();
            m_simulator->waitForFinished(1000);
        }
    }
    m_simulator.reset();
}
