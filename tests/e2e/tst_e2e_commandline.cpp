/*
 * Runs a command-line journey against the running client. Each slot launches the client binary at
 * ULVEX_CLIENT_PATH as a second process with options, checks its exit code and output, and then
 * checks that the lab's tunnel and the open window changed to match. QtTest runs the slots in
 * declaration order and they depend on one another: the first logs in and sets m_main, and later
 * slots start from the tunnel the one before left. run waits through the driver, so this client
 * keeps handling events while it answers the second process.
 */
#include "ClientDriver.h"
#include "CustomUI/ConnectionProgressView.h"
#include "CustomUI/SelectLocationButton.h"
#include "JourneyRunner.h"
#include "JourneySteps.h"
#include "LabControl.h"
#include "Modules/MainScreen/MainView/MainView.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "WindowController/MainWindowController.h"
#include "resources/Localization.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTest>

using namespace JourneySteps;

namespace {

// The two lab servers' cities (the backend's lab data).
const QString labCity = QStringLiteral("Frankfurt");
const QString secondLabCity = QStringLiteral("Zurich");

// The result of one command; exitCode stays -1 when the process did not start, did not end within
// the bound, or crashed.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

// A user scripts the client from a terminal in the same session while its window is open: the
// command line reports that nobody is logged in, then connects by city, switches to another city,
// reports the status as JSON, refuses an unknown city and disconnects; each time the tunnel in the
// lab and the window follow.
class CommandLineJourney final : public QObject
{
    Q_OBJECT

public:
    explicit CommandLineJourney(ClientDriver &driver)
        : m_driver(driver)
    {}

private Q_SLOTS:
    void notLoggedInBeforeTheLogin();
    void listsTheServers();
    void connectByCity();
    void statusAsJson();
    void switchToAnotherCity();
    void unknownCityChangesNothing();
    void disconnect();

private:
    // Runs `ulvex-vpn ARGS` to its end while this client goes on answering it.
    Run run(const QStringList &arguments);
    // Valid only after notLoggedInBeforeTheLogin has set m_main.
    MainView *mainView() const { return m_main->mainView(); }
    bool windowSaysConnected() const;
    // The window as the user sees it, into ULVEX_SCREENSHOTS when that is set.
    void keepPicture(const QString &name) const;

    ClientDriver &m_driver;
    // Null until the login in the first slot succeeds.
    MainViewController *m_main = nullptr;
};

Run CommandLineJourney::run(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(ULVEX_CLIENT_PATH), arguments);
    Run result;
    // Instead of blocking in waitForFinished, the driver polls the process state for up to
    // tunnelBound, so this client can still answer the command.
    const bool ended = process.waitForStarted(10'000) &&
                       m_driver.waitFor(
                           QStringLiteral("ulvex-vpn ") + arguments.join(u' '),
                           [&process] { return process.state() == QProcess::NotRunning; }, tunnelBound);
    if (ended && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    // Output is read even on failure, so the checks can print it.
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

bool CommandLineJourney::windowSaysConnected() const
{
    // Connected means two things at once: the state label contains the secured text and the tray's
    // connect item offers turning off.
    return mainView()->progressView()->stateLabel()->text().contains(
               localized(QStringLiteral("text_secured"))) &&
           m_driver.window()->connectMenuItem()->text() == localized(QStringLiteral("turn_off"));
}

void CommandLineJourney::keepPicture(const QString &name) const
{
    const QString folder = qEnvironmentVariable("ULVEX_SCREENSHOTS");
    // Nothing is saved when the variable is unset or the folder cannot be made.
    if (!folder.isEmpty() && QDir().mkpath(folder))
        m_driver.window()->grab().save(
            QDir(folder).filePath(QStringLiteral("commandline-") + name + QStringLiteral(".png")));
}

void CommandLineJourney::notLoggedInBeforeTheLogin()
{
    // An empty code leaves the client on the login screen, not logged in, while the next commands
    // run.
    QVERIFY2(m_driver.typeCode(QString(), screenBound), qPrintable(m_driver.lastFailure()));
    const Run status = run({QStringLiteral("--status")});
    // Both commands are expected to end with the same exit code while logged out, and no tunnel
    // may appear in the lab.
    QCOMPARE(status.exitCode, 4);
    QVERIFY2(status.err.contains("not logged in"), status.err.constData());
    const Run connect = run({QStringLiteral("--connect"), labCity});
    QCOMPARE(connect.exitCode, 4);
    QVERIFY(LabControl::clientSas().isEmpty());

    m_main = logIn(m_driver);
    QVERIFY2(m_main, qPrintable(m_driver.lastFailure()));
}

void CommandLineJourney::listsTheServers()
{
    const Run servers = run({QStringLiteral("--servers"), QStringLiteral("--json")});
    QCOMPARE(servers.exitCode, 0);
    QStringList names;
    // A parse failure gives an empty array, and the name check below then fails and prints the raw
    // output.
    for (const QJsonValue &server : QJsonDocument::fromJson(servers.out).array())
        names.append(server[QStringLiteral("name")].toString());
    QVERIFY2(names.contains(labServer) && names.contains(secondLabServer), servers.out.constData());
}

void CommandLineJourney::connectByCity()
{
    // The city is given in lower case, so the client must match it regardless of case.
    const Run connect = run({QStringLiteral("--connect"), labCity.toLower()});
    QCOMPARE(connect.exitCode, 0);
    QVERIFY2(connect.out.contains("Connected to Frankfurt (Ulvex Lab)"), connect.out.constData());
    // The tunnel in the lab, and the window.
    QVERIFY2(waitUntilConnectedTo(m_driver, labServer), qPrintable(m_driver.lastFailure()));
    QTRY_VERIFY_WITH_TIMEOUT(windowSaysConnected(), 10'000);
    // value_or gives an empty name when no server is selected, which fails the comparison.
    QCOMPARE(mainView()->selectLocationButton()->serverModel().value_or(ServerModel()).name, labServer);
}

void CommandLineJourney::statusAsJson()
{
    // The tunnel's virtual address from the lab is what both the JSON and the window must show.
    const QString tunnelAddress = LabControl::establishedSa().value_or(LabControl::TunnelSa()).virtualAddress;
    QVERIFY2(waitForShownAddress(m_driver, tunnelAddress), qPrintable(m_driver.lastFailure()));
    const Run status = run({QStringLiteral("--status"), QStringLiteral("--json")});
    QCOMPARE(status.exitCode, 0);
    const QJsonObject shown = QJsonDocument::fromJson(status.out).object();
    QCOMPARE(shown[QStringLiteral("status")].toString(), QStringLiteral("connected"));
    QCOMPARE(shown[QStringLiteral("loggedIn")].toBool(), true);
    QCOMPARE(shown[QStringLiteral("connectedServer")][QStringLiteral("name")].toString(), labServer);
    QCOMPARE(shown[QStringLiteral("publicAddress")].toString(), tunnelAddress);
    QCOMPARE(shown[QStringLiteral("publicAddress")].toString(), mainView()->ipAddressLabel()->text());
    keepPicture(QStringLiteral("connected"));
}

void CommandLineJourney::switchToAnotherCity()
{
    const Run connect = run({QStringLiteral("--connect"), secondLabCity});
    QCOMPARE(connect.exitCode, 0);
    QVERIFY2(connect.out.contains("Connected to Zurich (Ulvex Lab 2)"), connect.out.constData());
    QVERIFY2(waitUntilConnectedTo(m_driver, secondLabServer), qPrintable(m_driver.lastFailure()));
    QTRY_VERIFY_WITH_TIMEOUT(windowSaysConnected(), 10'000);
    QCOMPARE(mainView()->selectLocationButton()->serverModel().value_or(ServerModel()).name, secondLabServer);
}

void CommandLineJourney::unknownCityChangesNothing()
{
    // Comparing the SA's id before and after shows that no new tunnel replaced the existing one.
    const QString tunnelBefore = LabControl::establishedSa().value_or(LabControl::TunnelSa()).uniqueId;
    const Run connect = run({QStringLiteral("--connect"), QStringLiteral("Atlantis")});
    // The exit code expected here differs from the logged-out one, and the error must also list a
    // known city.
    QCOMPARE(connect.exitCode, 5);
    QVERIFY2(connect.err.contains("Unknown city \"Atlantis\"") && connect.err.contains("Frankfurt"),
             connect.err.constData());
    QCOMPARE(LabControl::establishedSa().value_or(LabControl::TunnelSa()).uniqueId, tunnelBefore);
}

void CommandLineJourney::disconnect()
{
    const Run disconnect = run({QStringLiteral("--disconnect")});
    QCOMPARE(disconnect.exitCode, 0);
    QVERIFY2(disconnect.out.contains("Disconnected"), disconnect.out.constData());
    // Waits until the lab lists no tunnel at all, not merely none established.
    QTRY_VERIFY_WITH_TIMEOUT(LabControl::clientSas().isEmpty(), 20'000);
    QTRY_VERIFY_WITH_TIMEOUT(mainView()->progressView()->stateLabel()->text().contains(
                                 localized(QStringLiteral("text_unsecured"))),
                             10'000);
    QCOMPARE(m_driver.window()->connectMenuItem()->text(), localized(QStringLiteral("text_coonnect")));
    // The machine's own address again, in the window and on the bus alike.
    const QString ownAddress = LabControl::setting("ULVEX_LAB_CLIENT_IP");
    QVERIFY2(waitForShownAddress(m_driver, ownAddress), qPrintable(m_driver.lastFailure()));
    keepPicture(QStringLiteral("disconnected"));
    const Run status = run({QStringLiteral("--status")});
    QCOMPARE(status.exitCode, 0);
    // The plain status output must report disconnected together with the machine's own address.
    QVERIFY2(status.out.contains("Status: disconnected") &&
                 status.out.contains(QString(QStringLiteral("Public address: ") + ownAddress).toUtf8()),
             status.out.constData());
}

ULVEX_JOURNEY_MAIN(CommandLineJourney)
#include "tst_e2e_commandline.moc"
