/*
 * Renders the servers screen on both tabs, the settings screen and the logs screen at one fixed
 * window size, and saves each as a PNG in the folder named by ULVEX_SCREENSHOT_DIR, printing each
 * path it writes. initTestCase must run first: without the variable it skips the whole run, and it
 * routes the servers screen's flag images to m_flags. Each test builds its screen from fixed data:
 * thirteen servers with cycling signal levels, four favourites, or ten log lines. It then hands
 * the screen to save, which sizes it, shows it, waits for it to be exposed and grabs it.
 */
#include "AnimationClock.h"
#include "CustomUI/SegmentedControl.h"
#include "Modules/LogsScreen/LogsViewController.h"
#include "Modules/ServerListScreen/ServersViewController.h"
#include "Modules/ServerListScreen/View/ServersView.h"
#include "Modules/SettingsScreen/SettingsViewController.h"
#include "NavigationController/VelNavigationController.h"
#include "ScreenFixtures.h"
#include "app/GlobalVPNService.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"
#include "storage/AppSettings.h"
#include "storage/UserPreferences.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using ScreenFixtures::server;

namespace {

// save fixes each screen to this size before grabbing it, so every picture has the same
// dimensions.
constexpr QSize windowSize{387, 656};

// Thirteen servers whose ids run from 1 to 13 in list order, so catalogue().at(id - 1) finds a
// server by its id.
QList<ServerModel> catalogue()
{
    return {server(1, QStringLiteral("nl-ams-01"), QStringLiteral("Amsterdam"), QStringLiteral("NL")),
            server(2, QStringLiteral("de-ber-01"), QStringLiteral("Berlin"), QStringLiteral("DE")),
            server(3, QStringLiteral("de-fra-01"), QStringLiteral("Frankfurt am Main"), QStringLiteral("DE")),
            server(4, QStringLiteral("fi-hel-01"), QStringLiteral("Helsinki"), QStringLiteral("FI")),
            server(5, QStringLiteral("gb-lon-01"), QStringLiteral("London"), QStringLiteral("GB")),
            server(6, QStringLiteral("es-mad-01"), QStringLiteral("Madrid"), QStringLiteral("ES")),
            server(7, QStringLiteral("us-nyc-01"), QStringLiteral("New York"), QStringLiteral("US")),
            server(8, QStringLiteral("fr-par-01"), QStringLiteral("Paris"), QStringLiteral("FR")),
            server(9, QStringLiteral("se-sto-01"), QStringLiteral("Stockholm"), QStringLiteral("SE")),
            server(10, QStringLiteral("jp-tyo-01"), QStringLiteral("Tokyo"), QStringLiteral("JP")),
            server(11, QStringLiteral("ca-tor-01"), QStringLiteral("Toronto"), QStringLiteral("CA")),
            server(12, QStringLiteral("ch-zrh-01"), QStringLiteral("Zurich"), QStringLiteral("CH")),
            server(13, QStringLiteral("it-mil-01"), QStringLiteral("Milan"), QStringLiteral("IT"))};
}

// Each server of the catalogue gets the level at id modulo 6 in the cycle below: id 1 gets good,
// id 5 none, id 6 excellent and id 13 good again.
QList<ServerPingModel> levels()
{
    const SignalLevelType cycle[] = {SignalLevelType::excellent, SignalLevelType::good,
                                     SignalLevelType::fair,      SignalLevelType::weak,
                                     SignalLevelType::good,      SignalLevelType::none};
    QList<ServerPingModel> pings;
    for (const ServerModel &entry : catalogue())
        pings.append({entry.id, cycle[entry.id % 6]});
    return pings;
}

} // namespace

class ScreenScreenshots final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void serversScreenBothTabs();
    void settingsScreen();
    void logsScreen();

private:
    void save(QWidget *screen, const QString &name);

    // Read from ULVEX_SCREENSHOT_DIR in initTestCase; save writes every picture under it.
    QString m_directory;
    // Given to the servers screen as its default image source in initTestCase; it lives as long as
    // the test object, across every test.
    ScreenFixtures::PaintedFlags m_flags;
};

void ScreenScreenshots::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so the settings cleared and written below
    // are not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Mirrors the widgets when the interface language is written right to left, so the pictures
    // show that layout.
    QGuiApplication::setLayoutDirection(Localization::instance().layoutDirection());
    m_directory = qEnvironmentVariable("ULVEX_SCREENSHOT_DIR");
    if (m_directory.isEmpty())
        QSKIP("ULVEX_SCREENSHOT_DIR names no folder for the pictures");
    // mkpath also succeeds when the folder already exists.
    QVERIFY(QDir().mkpath(m_directory));
    // Servers screens made from here on take their flag images through m_flags.
    ServersViewController::setDefaultImageSource(&m_flags);
}

void ScreenScreenshots::save(QWidget *screen, const QString &name)
{
    screen->setFixedSize(windowSize);
    screen->show();
    // Fails the test if the window is not exposed within the default timeout, so no picture is
    // taken of a window that never appeared.
    QVERIFY(QTest::qWaitForWindowExposed(screen));
    // Runs the events that showing queued, so the grab sees the laid-out screen.
    QCoreApplication::processEvents();
    // For example, the name servers-all gives <folder>/servers-all.png.
    const QString path = m_directory + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY(screen->grab().save(path));
    qInfo().noquote() << path;
}

void ScreenScreenshots::serversScreenBothTabs()
{
    // Empties the stored settings, so favourites and a selected server from an earlier run do not
    // reach the pictures.
    AppSettings::open(QString())->clear();
    // Stored before the service is made and configured, the same order saveServers keeps in the
    // servers screen test.
    UserPreferences().setAllSavedServers(catalogue());
    auto service = std::make_unique<GlobalVPNService>();
    service->configure(nullptr);
    // A QPointer, so the wait at the end can see the server list manager being destroyed.
    const QPointer<ServersHelper> serversHelper = service->vpnHelper()->serversHelper();
    // catalogue().at(id - 1) picks Berlin, London, Stockholm and Zurich.
    for (const qint64 id : {2, 5, 9, 12})
        serversHelper->addToFavourites(catalogue().at(id - 1));
    {
        // The braces end the clock and the screen before service.reset(), so the screen, which was
        // given *service, never outlives it.
        AnimationClock clock;
        ServersViewController screen(*service, levels());
        save(&screen, QStringLiteral("servers-all"));
        // Segment 1 is the favourites tab.
        QTest::mouseClick(screen.mainView()->segmentedControl()->segments().at(1), Qt::LeftButton);
        // Moves the clock one unit past the segmented control's slide, so the second picture shows
        // the slide finished.
        clock.advance(SegmentedControl::slideDuration.count() + 1);
        save(&screen, QStringLiteral("servers-favourites"));
    }
    // The server list manager goes while the event loop runs, not in the application's teardown.
    service.reset();
    // Waits up to 20000 ms, with the event loop running, for the QPointer to turn null.
    QTRY_VERIFY_WITH_TIMEOUT(serversHelper.isNull(), 20000);
}

void ScreenScreenshots::settingsScreen()
{
    SettingsViewController screen;
    save(&screen, QStringLiteral("settings"));
}

void ScreenScreenshots::logsScreen()
{
    // The log files go into a temporary folder that is removed with it when the test ends.
    QTemporaryDir folder;
    // The version and build match the ones the first message names.
    LogService log(folder.path(), LogService::BundleVersion{QStringLiteral("1.0.0"), QStringLiteral("42")});
    const QStringList messages{
        QStringLiteral("Application Ulvex VPN v1.0.0 b42 started"),
        QStringLiteral("Network status: satisfied"),
        QStringLiteral("Servers saved: 13"),
        QStringLiteral("Selected server: Amsterdam"),
        QStringLiteral("VPN status: connecting"),
        QStringLiteral("VPN status: connected"),
        QStringLiteral("IP detected: 10.99.0.1, Amsterdam"),
        QStringLiteral("VPN status: disconnecting"),
        QStringLiteral("VPN status: disconnected"),
        QStringLiteral("error loading VPN preferences - the IKE daemon's control socket cannot be reached")};
    // Written in order, so the screen lists them as a connect and disconnect session followed by
    // an error.
    for (const QString &message : messages)
        log.log(message);
    LogsViewController screen(log);
    save(&screen, QStringLiteral("logs"));
}

QTEST_MAIN(ScreenScreenshots)
#include "tst_screenshots.moc"
