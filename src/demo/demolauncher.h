#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// Starts demo mode: prepares the demo data folder (settings that point every
// Taobao host and the TOP address at the local stand-in, the sample accounts,
// logistics companies and bought orders) and starts parcelon-sim on a free
// loopback port with the sample shop. The stand-in stops with this object, and
// by itself when the program that started it goes away. A second start reuses
// the folder and the shop's state.
class DemoLauncher
{
public:
    DemoLauncher();
    ~DemoLauncher();

    // `explicitFolder` is the folder given with --data-dir (empty: the demo's
    // own folder); parcelon-sim is looked for in `programFolder`. False with a
    // message when demo mode cannot start.
    bool start(const QString &explicitFolder, const QString &programFolder, QString *error);
    void stop();

    // The data folder the program must run on.
    QString dataFolder() const { return m_folder; }
    // The stand-in's address, e.g. "http://127.0.0.1:40123".
    QString origin() const { return m_origin; }
    // The stand-in's web pages, every [web] origin of the demo's settings.
    QString webOrigin() const { return m_webOrigin; }

    // The demo's own data folder when none is given.
    static QString defaultFolder();
    static QString stateFileName() { return QStringLiteral("demo-shop.json"); }

private:
    bool prepareFolder(QString *error);
    bool startSimulator(const QString &programFolder, bool firstStart, QString *error);
    bool writeSettings(QString *error);
    bool fillStoreOnce(QString *error);

    QString m_folder;
    QString m_origin;
    QString m_webOrigin;
    QString m_secret;
    QString m_session;
    std::unique_ptr<QProcess> m_simulator;
};
