/*
 * Drives the client through login, settling and connecting with synthetic clicks. It times each
 * connect from the click until a tunnel-status post reports connected, then times the backend's
 * command-line tool on the same connection for comparison. Every wait goes through
 * runEventLoopUntil, which runs nested event loops bounded by a deadline. didPostTunnelStatus and
 * the QProcess signal handlers quit the current nested loop through m_loop, so the condition is
 * re-checked at once rather than at the deadline. Failures print one "bench: FAILED" line and
 * return false up through each step to the public entry points.
 */
#include "BenchDriver.h"

#include "CustomUI/ConnectButton.h"
#include "CustomUI/ConnectionProgressView.h"
#include "Modules/MainScreen/MainView/MainView.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "WindowController/MainWindowController.h"
#include "app/AppDelegate.h"
#include "app/GlobalVPNService.h"
#include "base/NotificationCenter.h"
#include "vpn/TunnelBackendChoice.h"
#include "vpn/networkmanager/NetworkManagerProfile.h"
#include "vpn/vici/ViciClient.h"
#include "vpn/vici/ViciProfile.h"
#include "vpn/vici/ViciReply.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

// Upper bounds for each kind of wait; a wait that reaches its bound fails the step instead of
// hanging the run.
constexpr std::chrono::milliseconds screenBound = 30s;
constexpr std::chrono::milliseconds connectBound = 60s;
constexpr std::chrono::milliseconds disconnectBound = 30s;
// Also bounds each nmcli call and the EAP secret load, not only swanctl.
constexpr std::chrono::milliseconds swanctlBound = 30s;

// Every line carries the "bench: " prefix and is flushed at once, so a reader of the pipe sees it
// while the client keeps running.
void say(const QString &line)
{
    std::printf("bench: %s\n", qPrintable(line));
    std::fflush(stdout);
}

// Nanoseconds become fractional milliseconds: 1234567 ns gives 1.234567.
double elapsedMs(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// One decimal place: 1.234567 prints as 1.2.
QString milliseconds(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

// Parented to the delegate, which therefore deletes it.
BenchDriver::BenchDriver(AppDelegate &delegate, QString accessCode)
    : QObject(&delegate)
    , m_driver(delegate)
    , m_accessCode(std::move(accessCode))
{
    // Posted on a pool thread once a ping run has ended.
    NotificationCenter::observe(&NotificationCenter::newPings, this, [this] { m_pingsPosted = true; });
    // This observer both records the connect time and wakes any nested loop, so every wait
    // re-checks its condition on each status post.
    NotificationCenter::observe(&NotificationCenter::vpnStatus, this, [this] { didPostTunnelStatus(); });
}

// Returns without quitting, so the caller's event loop keeps the client running; the ready line
// reads the server count and address after settling.
bool BenchDriver::startIdle()
{
    MainViewController *main = logIn();
    if (main == nullptr || !waitUntilSettled(main))
        return false;
    say(QStringLiteral("ready pid=%1: logged in, %2 servers, pings shown, address %3")
            .arg(QCoreApplication::applicationPid())
            .arg(GlobalVPNService::shared().servers().size())
            .arg(main->mainView()->ipAddressLabel()->text()));
    return true;
}

// The first connect goes through the tray menu; it is taken down again so that every timed round
// starts from a disconnected tunnel.
bool BenchDriver::runConnectRounds(const QString &serverName, int rounds)
{
    MainViewController *main = logIn();
    if (main == nullptr || !waitUntilSettled(main) || !connectFromTrayMenu(serverName))
        return false;
    QWidget *button = main->mainView()->connectButton();
    if (!disconnectWith(button))
        return false;
    // Each round times the client's button first and the reference tool second, both starting
    // disconnected; rounds = 3 prints three round lines.
    for (int round = 1; round <= rounds; ++round) {
        // The click lands at the button's centre, in the button's own coordinates.
        const std::optional<double> client = clickAndTimeConnected(button, button->rect().center());
        if (!client || !disconnectWith(button))
            return false;
        const std::optional<double> reference = timeReferenceConnect();
        if (!reference)
            return false;
        say(QStringLiteral("round=%1 client-ms=%2 reference-ms=%3 reference=%4")
                .arg(round)
                .arg(milliseconds(*client), milliseconds(*reference),
                     onNetworkManager() ? QStringLiteral("nmcli") : QStringLiteral("swanctl")));
    }
    // Quits only after every round; an early false return leaves exiting to the caller.
    QCoreApplication::quit();
    return true;
}

bool BenchDriver::startConnected(const QString &serverName, bool hideWindow)
{
    MainViewController *main = logIn();
    if (main == nullptr || !waitUntilSettled(main))
        return false;
    MainView *view = main->mainView();
    // A tunnel kept up from an earlier run is the same connected state; the tray's connect item would
    // take it down.
    if (ClientDriver::tunnelStatus() != VPNManagerStatus::connected && !connectFromTrayMenu(serverName))
        return false;
    // A connected status alone is not enough: the progress animation and label must be gone too,
    // the same settled look waitUntilSettled asks for.
    const bool settled = m_driver.waitFor(
        QStringLiteral("the main screen to settle on the connected tunnel"),
        [view] {
            return ClientDriver::tunnelStatus() == VPNManagerStatus::connected &&
                   !view->progressView()->isRunAnimation() && !view->progressBarLabel()->isVisible();
        },
        screenBound);
    if (!settled)
        return driverFailed();
    MainWindowController *window = m_driver.window();
    // Closing the window to the tray hides it; a desktop without a tray host has no other way.
    if (hideWindow)
        window->hide();
    else
        window->bringToFront();
    // The spinner state is read after the hide or show, as it is at that moment.
    say(QStringLiteral("ready pid=%1: connected, window %2, spinner %3")
            .arg(QCoreApplication::applicationPid())
            .arg(hideWindow ? QStringLiteral("hidden") : QStringLiteral("shown"),
                 view->connectButton()->isSpinnerTurning() ? QStringLiteral("turning")
                                                           : QStringLiteral("paused")));
    return true;
}

MainViewController *BenchDriver::logIn()
{
    // Without a window there is nothing to click, so this fails before any login attempt.
    if (m_driver.window() == nullptr) {
        fail(QStringLiteral("the client has no window"));
        return nullptr;
    }
    MainViewController *main = m_driver.logIn(m_accessCode, screenBound);
    // driverFailed prints the driver's reason; its false result is dropped and nullptr carries the
    // failure.
    if (main == nullptr)
        driverFailed();
    return main;
}

// The state a user looks at after logging in: the list loaded and a server selected, the ping run
// done, the public address shown and no animation left running.
bool BenchDriver::waitUntilSettled(MainViewController *main)
{
    // m_pingsPosted is set by the observer and never cleared, so any ping run ended since
    // construction satisfies it.
    MainView *view = main->mainView();
    const bool settled = m_driver.waitFor(
        QStringLiteral("the main screen to show the servers, their pings and the address"),
        [this, main, view] {
            return m_driver.settledTopScreen() == main && !GlobalVPNService::shared().servers().isEmpty() &&
                   GlobalVPNService::shared().selectedServerForConnection().has_value() && m_pingsPosted &&
                   !view->ipAddressLabel()->text().isEmpty() && !view->progressView()->isRunAnimation() &&
                   !view->progressBarLabel()->isVisible();
        },
        screenBound);
    // driverFailed always returns false, so the result is `settled`, with the reason printed when
    // it is false.
    return settled || driverFailed();
}

bool BenchDriver::connectFromTrayMenu(const QString &serverName)
{
    // The server's item must exist before the menu is popped up and clicked.
    QAction *item = m_driver.waitForServerItem(serverName, screenBound);
    if (item == nullptr)
        return driverFailed();
    if (!m_driver.popUpTrayMenu(screenBound))
        return driverFailed();
    QMenu *menu = m_driver.window()->statusBarMenu();
    // actionGeometry is in the menu's coordinates, the ones mouseClick takes for that widget.
    const std::optional<double> first = clickAndTimeConnected(menu, menu->actionGeometry(item).center());
    if (!first)
        return false;
    say(QStringLiteral("first-connect-ms=%1 (from the tray menu, %2)")
            .arg(milliseconds(*first), onNetworkManager()
                                           ? QStringLiteral("NetworkManager starting charon-nm")
                                           : QStringLiteral("loading the connection into the daemon")));
    return true;
}

std::optional<double> BenchDriver::clickAndTimeConnected(QWidget *widget, const QPoint &position)
{
    // Resetting the result and starting the timer before the click lets a status posted during the
    // click itself count.
    m_connectedMs.reset();
    m_clickTimer.start();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, position);
    // Ends as soon as didPostTunnelStatus sets m_connectedMs, or at the bound.
    const bool connected = runEventLoopUntil([this] { return m_connectedMs.has_value(); }, connectBound);
    // An invalid timer keeps later posts, such as the disconnect, from setting a time.
    m_clickTimer.invalidate();
    if (!connected) {
        fail(QStringLiteral("the tunnel did not come up within %1 s after the click")
                 .arg(connectBound.count() / 1000));
        return std::nullopt;
    }
    return m_connectedMs;
}

bool BenchDriver::disconnectWith(QWidget *connectButton)
{
    // The same button that connects is clicked again; success needs the client to report
    // disconnected within the bound.
    ClientDriver::click(connectButton);
    return m_driver.waitForTunnel(VPNManagerStatus::disconnected, disconnectBound) || driverFailed();
}

bool BenchDriver::onNetworkManager() const
{
    const std::optional<TunnelBackendChoice::Decision> decision = TunnelBackendChoice::shared().decision();
    // With no decision yet, the swanctl path is taken.
    return decision && decision->backend == TunnelBackendChoice::Backend::networkManager;
}

std::optional<double> BenchDriver::timeReferenceConnect()
{
    return onNetworkManager() ? timeNmcliUp() : timeSwanctlInitiate();
}

// The same connection, started by the daemon's own command-line tool. The client notices that tunnel
// too; it is taken down again and the client seen disconnected before the next round.
std::optional<double> BenchDriver::timeSwanctlInitiate()
{
    // The one name serves as both the child and the IKE connection name in the calls below.
    const QString connection = ViciProfile::connectionName;
    // The socket path comes from the environment and is passed to every swanctl call as a unix:
    // URI.
    const QStringList uri{QStringLiteral("--uri"),
                          QStringLiteral("unix://") + qEnvironmentVariable("ULVEX_VICI_SOCKET")};
    // Loaded before the timer starts, so the measured time covers the initiate only.
    if (!loadEapSecretForSwanctl())
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    if (!runTool(QStringLiteral("swanctl"),
                 QStringList{QStringLiteral("--initiate"), QStringLiteral("--child"), connection,
                             QStringLiteral("--ike"), connection, QStringLiteral("--timeout"),
                             QStringLiteral("20")} +
                     uri,
                 swanctlBound))
        return std::nullopt;
    // Taken when swanctl returns; the client's notice and the terminate are not counted.
    const double initiated = elapsedMs(timer);
    if (!waitForClientStatus(VPNManagerStatus::connected, QStringLiteral("the tunnel swanctl brought up")) ||
        !runTool(QStringLiteral("swanctl"),
                 QStringList{QStringLiteral("--terminate"), QStringLiteral("--ike"), connection,
                             QStringLiteral("--timeout"), QStringLiteral("10")} +
                     uri,
                 swanctlBound) ||
        !waitForClientStatus(VPNManagerStatus::disconnected, QStringLiteral("the tunnel swanctl took down")))
        return std::nullopt;
    return initiated;
}

// The client unloads the EAP password whenever it no longer wants the tunnel, so swanctl's round
// loads the account bench/run names first, outside the timed part (the client's own round includes
// its loading).
bool BenchDriver::loadEapSecretForSwanctl()
{
    // A missing or unreadable file ends the round before any daemon call.
    QFile passwordFile(qEnvironmentVariable("ULVEX_BENCH_EAP_PASSWORD_FILE"));
    if (!passwordFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench: no EAP password file (ULVEX_BENCH_EAP_PASSWORD_FILE)\n");
        return false;
    }
    VPNProfile profile;
    profile.username = qEnvironmentVariable("ULVEX_BENCH_EAP_USER");
    // Trimmed so that a trailing newline in the file is not part of the password.
    const QString password = QString::fromUtf8(passwordFile.readAll().trimmed());
    ViciClient client(qEnvironmentVariable("ULVEX_VICI_SOCKET"));
    client.start();
    // Stays empty until the reply callback runs, which needs the event loop below to turn.
    std::optional<bool> loaded;
    client.call("load-shared", ViciProfile::sharedSecretMessage(profile, password),
                [&loaded](const ViciReply &reply) { loaded = reply.ok; });
    // A timeout and a refused load both fail; *loaded is read only after the wait succeeded, since
    // || short-circuits.
    if (!runEventLoopUntil([&loaded] { return loaded.has_value(); }, swanctlBound) || !*loaded) {
        std::fprintf(stderr, "bench: the lab's IKE daemon did not take the EAP password for swanctl\n");
        return false;
    }
    return true;
}

// The client's NetworkManager connection, brought up as the desktop's menu does; nmcli returns once
// NetworkManager reports it activated. The client's agent gives the password meanwhile (this event
// loop runs), and the client follows the tunnel up and down.
std::optional<double> BenchDriver::timeNmcliUp()
{
    const QString uuid = NetworkManagerProfile::connectionUuid();
    QElapsedTimer timer;
    timer.start();
    if (!runTool(QStringLiteral("nmcli"), {QStringLiteral("connection"), QStringLiteral("up"), uuid},
                 swanctlBound))
        return std::nullopt;
    // Taken when nmcli returns; the client's notice and the down are not counted.
    const double activated = elapsedMs(timer);
    if (!waitForClientStatus(VPNManagerStatus::connected, QStringLiteral("the tunnel nmcli brought up")) ||
        !runTool(QStringLiteral("nmcli"), {QStringLiteral("connection"), QStringLiteral("down"), uuid},
                 swanctlBound) ||
        !waitForClientStatus(VPNManagerStatus::disconnected, QStringLiteral("the tunnel nmcli took down")))
        return std::nullopt;
    return activated;
}

bool BenchDriver::waitForClientStatus(VPNManagerStatus status, const QString &what)
{
    // connectBound bounds both the up and the down waits.
    if (runEventLoopUntil([status] { return ClientDriver::tunnelStatus() == status; }, connectBound))
        return true;
    return fail(QStringLiteral("the client did not notice %1").arg(what));
}

bool BenchDriver::runTool(const QString &program, const QStringList &arguments,
                          std::chrono::milliseconds bound)
{
    QProcess process;
    // Merged so that the failure line shows everything the tool printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Both finishing and a start error quit the nested loop, so the wait re-checks the process
    // state right away.
    connect(&process, &QProcess::finished, this, [this] {
        if (m_loop != nullptr)
            m_loop->quit();
    });
    connect(&process, &QProcess::errorOccurred, this, [this] {
        if (m_loop != nullptr)
            m_loop->quit();
    });
    process.start(program, arguments);
    const bool ended =
        runEventLoopUntil([&process] { return process.state() == QProcess::NotRunning; }, bound);
    // Only a normal exit with code 0 counts; a crash or a nonzero code falls through to the
    // failure line.
    if (ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    // On timeout the process is killed and reaped before its output is read.
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    return fail(QStringLiteral("%1 %2 failed: %3")
                    .arg(program, arguments.join(QLatin1Char(' ')),
                         QString::fromLocal8Bit(process.readAll()).trimmed()));
}

void BenchDriver::didPostTunnelStatus()
{
    // Records only the first connected post while a timed click is in progress; later posts leave
    // the time alone.
    if (m_clickTimer.isValid() && !m_connectedMs &&
        ClientDriver::tunnelStatus() == VPNManagerStatus::connected)
        m_connectedMs = elapsedMs(m_clickTimer);
    if (m_loop != nullptr)
        m_loop->quit();
}

// Each pass runs a fresh loop that quits at the deadline or when a handler quits it through
// m_loop. Example: with a 30 s bound, a status at 2 s quits the loop; if done is still false, a
// new loop runs with about 28 s left.
bool BenchDriver::runEventLoopUntil(const std::function<bool()> &done, std::chrono::milliseconds bound)
{
    const QDeadlineTimer deadline(bound);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()), &loop,
            &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
    }
    // Checked once more, so a condition that became true right at the deadline still counts.
    return done();
}

bool BenchDriver::driverFailed()
{
    return fail(m_driver.lastFailure());
}

// Always returns false, so callers can return its result as a step's failure.
bool BenchDriver::fail(const QString &why)
{
    say(QStringLiteral("FAILED: %1").arg(why));
    return false;
}
