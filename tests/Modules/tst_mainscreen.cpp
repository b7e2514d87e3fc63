/*
 * Tests the main screen, MainViewController with its MainView, against the sandbox backend and
 * fake tunnel manager of BackendScreenFixture. Before each test the backend's faults and recorded
 * requests are cleared, the fake tunnel record is reset, and fresh tokens are obtained by logging
 * in with demoCode. open() then wraps a new controller in a ScreenTestWindow and waits until
 * GlobalVPNService takes it as its delegate. Statuses are fed either straight into
 * vpnStatusDidChange or through the VPNHelper orchestrator, with the fake tunnel's own status kept
 * in step through systemStatus; settle then waits out the screen's delayed steps. The helpers in
 * the anonymous namespace build backend faults that replace the response for one path, find
 * visible alerts and the HUD text, and watch timers and running animations.
 */
#include "BackendScreenFixture.h"
#include "CustomUI/ConnectButton.h"
#include "CustomUI/ConnectionProgressView.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/ProgressBar.h"
#include "CustomUI/SelectLocationButton.h"
#include "CustomUI/VelProgressHUD.h"
#include "FakeTunnelManager.h"
#include "Modules/LoginScreen/View/LoginViewController.h"
#include "Modules/MainScreen/MainView/MainView.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "SandboxBackend.h"
#include "ScreenTestWindow.h"
#include "WindowController/AlertHelper.h"
#include "api/AuthService.h"
#include "app/GlobalVPNService.h"
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "resources/Localization.h"
#include "storage/UserDataManager.h"
#include "storage/UserPreferences.h"
#include "vpn/VPNHelper.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

// Registered so that these enums, and lists of them, can be test-data columns read with QFETCH.
Q_DECLARE_METATYPE(VPNManagerStatus)
Q_DECLARE_METATYPE(ConnectionProgressViewState)

namespace {

// The code that init logs in with and stores; it also appears in the credentials path that the
// connect tests check.
const QString demoCode = u"ULVEX-DEMO-2026"_s;
// Path of the public-address lookup; tests count requests to it to see when the screen asks for
// its address again.
const QString detectorPath = u"/api/v2/service-info/ip/detector/"_s;

QJsonObject locationFault(const QString &ip, const QString &city, const QString &country, const QString &code,
                          int count = 1)
{
    const QJsonObject place{{u"city"_s, city}, {u"country_name"_s, country}, {u"country_code"_s, code}};
    const QJsonObject body{{u"code"_s, 200}, {u"data"_s, QJsonObject{{u"ip"_s, ip}, {u"city"_s, place}}}};
    return {{u"path"_s, detectorPath},
            {u"status"_s, 200},
            {u"count"_s, count},
            {u"content_type"_s, u"application/json"_s},
            {u"body"_s, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
}

const QString serversPath = u"/api/v2/servers/list/"_s;

// One server-list entry, always with country DE, an empty icon and is_default false; id is a
// QJsonValue so that a row can pass a non-numeric id.
QJsonObject server(const QJsonValue &id, const QString &ip, const QString &city, const QJsonArray &ways)
{
    return {{u"id"_s, id},     {u"name"_s, city},  {u"ip"_s, ip},     {u"country_code"_s, u"DE"_s},
            {u"city"_s, city}, {u"icon"_s, u""_s}, {u"ways"_s, ways}, {u"is_default"_s, false}};
}

// The service's server list with these entries, whatever the sandbox holds.
QJsonObject serverListFault(const QJsonArray &items)
{
    // Unlike locationFault this sets no count, leaving that field to the sandbox.
    const QJsonObject body{{u"code"_s, 200},
                           {u"message"_s, u"OK"_s},
                           {u"errors"_s, QJsonArray()},
                           {u"data"_s, QJsonObject{{u"items"_s, items}}}};
    return {{u"path"_s, serversPath},
            {u"status"_s, 200},
            {u"content_type"_s, u"application/json"_s},
            {u"body"_s, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
}

// Returns the first visible message box among the window's children, or null if none is showing;
// hidden leftover boxes are skipped.
QMessageBox *visibleAlert(const QWidget &window)
{
    for (QMessageBox *alert : window.findChildren<QMessageBox *>())
        if (alert->isVisible())
            return alert;
    return nullptr;
}

// Empty unless the HUD is showing and its label is visible, so a label that still holds an old
// message never matches.
QString hudMessage()
{
    const QLabel *label = VelProgressHUD::shared().messageLabel();
    return VelProgressHUD::shared().isShowing() && label != nullptr && label->isVisible() ? label->text()
                                                                                          : QString();
}

// Maps an orchestrator status to the status the fake tunnel reports; reconnecting becomes
// reasserting, and any other status, such as the certificate ones, becomes disconnected.
VPNConnectionStatus systemStatus(VPNManagerStatus status)
{
    switch (status) {
    case VPNManagerStatus::connected:
        return VPNConnectionStatus::connected;
    case VPNManagerStatus::connecting:
        return VPNConnectionStatus::connecting;
    case VPNManagerStatus::reconnecting:
        return VPNConnectionStatus::reasserting;
    case VPNManagerStatus::disconnecting:
        return VPNConnectionStatus::disconnecting;
    default:
        return VPNConnectionStatus::disconnected;
    }
}

// Every timer that fires for an object of the main thread, whoever started it: the test's own waits
// start none.
class TimerWatch final : public QObject
{
public:
    // An application-wide event filter sees the events delivered to objects of the main thread;
    // the clock starts here, so quietFor counts from construction if no timer fires at all.
    TimerWatch()
    {
        QCoreApplication::instance()->installEventFilter(this);
        m_sinceLast.start();
    }
    ~TimerWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    // True once no timer event has arrived for at least span.
    bool quietFor(std::chrono::milliseconds span) const { return m_sinceLast.elapsed() >= span.count(); }
    QString lastTimer() const { return m_lastReceiver; }

protected:
    // Each timer event restarts the clock and records the receiver's class and object name for the
    // failure message; returning false lets the event through unchanged.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            m_sinceLast.restart();
            m_lastReceiver =
                QString::fromLatin1(watched->metaObject()->className()) + u' ' + watched->objectName();
        }
        return false;
    }

private:
    QElapsedTimer m_sinceLast;
    QString m_lastReceiver;
};

// Class names of the parents of every running animation under the window; an empty list means
// nothing is animating.
QStringList runningAnimations(const QWidget *window)
{
    QStringList running;
    for (const QAbstractAnimation *animation : window->findChildren<QAbstractAnimation *>())
        if (animation->state() == QAbstractAnimation::Running)
            running.append(QString::fromLatin1(animation->parent()->metaObject()->className()));
    return running;
}

} // namespace

// The private base supplies m_backend, m_tunnel, m_window, closeWindow and
// startBackendWithFakeTunnels.
class TestMainScreen final : public QObject, private BackendScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loadShowsCodeQRServerAndLocation();
    void statusDrivesButtonPillAndBar_data();
    void statusDrivesButtonPillAndBar();
    void fastStatusSequenceEndsInTheLastStatus_data();
    void fastStatusSequenceEndsInTheLastStatus();
    void fastStatusSequenceLeavesNoSpinnerRunning_data();
    void fastStatusSequenceLeavesNoSpinnerRunning();
    void connectedOutOfSightWakesNothing_data();
    void connectedOutOfSightWakesNothing();
    void connectButtonTellsAssistiveToolsTheTunnel_data();
    void connectButtonTellsAssistiveToolsTheTunnel();
    void pingsDuringLogoutNeverReachAGoneScreen();
    void connectButtonTogglesTheOrchestrator();
    void serverListKeepsWhatItCanUse_data();
    void serverListKeepsWhatItCanUse();
    void serverListFailureIsShownAndRetried();
    void connectRefusalShowsTheServiceReason();
    void logout_data();
    void logout();
    void cancelledLogoutKeepsTheSession();
    void copyActionsFillTheClipboard();
    void location_data();
    void location();
    void addressFollowsTheTunnel();
    void remainingTime_data();
    void remainingTime();
    void remainingLabelShowsDaysAndHours();
    void flagImage_data();
    void flagImage();
    void screenshotsOfEachState();

private:
    bool open();
    bool obtainTokens();
    void settle(VPNManagerStatus status);
    MainView *view() const { return m_screen->mainView(); }

    // The window owns the controller after open(); the QPointer turns null when the window, or a
    // logout, destroys it.
    QPointer<MainViewController> m_screen;
};

void TestMainScreen::initTestCase()
{
    // The backend and fake tunnels are started once for the whole test case; init then resets
    // their state for each test.
    startBackendWithFakeTunnels();
}

void TestMainScreen::init()
{
    // Not a reset: the tokens of the test before stay valid, so a request of it still on its way cannot
    // use up this test's one-time refresh token and log this test's screen out.
    QVERIFY(m_backend.clearFaults() && m_backend.clearRequests());
    *m_tunnel = FakeTunnelManager::Record();
    // Clears any code record that an earlier test set, such as the remaining-time tests.
    UserDataManager::shared().setCodeData(std::nullopt);
    QVERIFY(obtainTokens());
    // Stored after the login, so the screen finds the code it shows and copies.
    UserDataManager::shared().storeCode(demoCode);
}

void TestMainScreen::cleanup()
{
    closeWindow();
}

// Logs in with demoCode and waits up to 10 s for either callback. It returns false on a timeout,
// on the error callback, or on a reply code other than 200; only on success are the refresh and
// access tokens stored.
bool TestMainScreen::obtainTokens()
{
    std::optional<LoginResponseModel> reply;
    bool failed = false;
    AuthService::shared().loginWithCode(
        demoCode, [&](const LoginResponseModel &answer) { reply = answer; },
        [&](const HttpClientError &) { failed = true; });
    if (!QTest::qWaitFor([&] { return reply.has_value() || failed; }, 10000) || !reply ||
        reply->base.code != 200)
        return false;
    UserDataManager::shared().storeTokens(reply->refreshToken, reply->accessToken);
    return true;
}

bool TestMainScreen::open()
{
    // The controller moves into the window; the second argument builds the login screen that the
    // logout test expects to find on top afterwards.
    auto screen = std::make_unique<MainViewController>();
    m_screen = screen.get();
    m_window =
        std::make_unique<ScreenTestWindow>(std::move(screen), [] { return Screens::makeLoginScreen(); });
    if (!m_window->exposed())
        return false;
    // The screen finishes loading on the next turn of the event loop, by becoming the delegate.
    return QTest::qWaitFor([this] { return GlobalVPNService::shared().delegate() == m_screen.data(); });
}

// Waits until the delayed steps of the status have run and the pill has stopped.
void TestMainScreen::settle(VPNManagerStatus status)
{
    // The pill animation must stop first; then each status has its own end condition. For
    // connected, the bar first shows full and only later hides and drops back to 0.5. Statuses
    // outside the switch, such as the certificate ones, wait only for the pill.
    ConnectButton *button = view()->connectButton();
    const ProgressBar *bar = view()->prgressBar();
    QTRY_VERIFY(!view()->progressView()->isRunAnimation());
    switch (status) {
    case VPNManagerStatus::connected:
        QTRY_VERIFY(bar->isHidden() && qFuzzyCompare(bar->currentValue(), 0.5));
        break;
    case VPNManagerStatus::connecting:
    case VPNManagerStatus::reconnecting:
        QTRY_VERIFY(bar->isVisible() && button->isSpinnerRunning());
        break;
    case VPNManagerStatus::disconnecting:
        QTRY_VERIFY(button->isSpinnerRunning());
        break;
    case VPNManagerStatus::disconnected:
        QTRY_VERIFY(!button->isSpinnerRunning() && bar->isHidden());
        break;
    default:
        break;
    }
}

void TestMainScreen::loadShowsCodeQRServerAndLocation()
{
    QVERIFY(open());
    QCOMPARE(view()->codeLabel()->text(), demoCode);
    // The QR pixmap arrives after the window is shown, hence the wait.
    QTRY_VERIFY(!view()->qrCodeButton()->pixmap().isNull());
    // The sandbox's server list arrives and the server chosen for the connection is shown.
    QTRY_VERIFY(view()->selectLocationButton()->serverModel().has_value());
    QCOMPARE(view()->selectLocationButton()->serverModel(),
             GlobalVPNService::shared().selectedServerForConnection());
    // Its flag comes from the backend's static files through the image loader (HTTPS, test CA).
    QTRY_VERIFY(view()->selectLocationButton()->countryImageView()->hasImage());
    // With no fault added, the sandbox's lookup reports the loopback address.
    QTRY_COMPARE(view()->ipAddressLabel()->text(), u"127.0.0.1"_s);
    QVERIFY(view()->ipAddressLabel()->isVisible());
    QVERIFY(view()->prgressBar()->isHidden());
    QVERIFY(view()->progressBarLabel()->isHidden());
    // on_icon is the image of the button while disconnected.
    QCOMPARE(view()->connectButton()->onImageView()->imageName(), u"on_icon"_s);
    QCOMPARE(view()->progressView()->state(), ConnectionProgressViewState::unsecured);
}

void TestMainScreen::statusDrivesButtonPillAndBar_data()
{
    // Columns: the statuses applied and settled first; the status under test; the button image and
    // pill state right after it; whether the pill animates right after it; whether the spinner
    // runs and the bar shows once settled; and the view's connected flag.
    QTest::addColumn<QList<VPNManagerStatus>>("before");
    QTest::addColumn<VPNManagerStatus>("status");
    QTest::addColumn<QString>("image");
    QTest::addColumn<ConnectionProgressViewState>("pill");
    QTest::addColumn<bool>("animates");
    QTest::addColumn<bool>("spinner");
    QTest::addColumn<bool>("barVisible");
    QTest::addColumn<bool>("connected");

    using S = VPNManagerStatus;
    using P = ConnectionProgressViewState;
    const QString on = u"on_icon"_s;
    const QString off = u"off_icon"_s;
    QTest::newRow("connecting") << QList<S>{} << S::connecting << off << P::connecting << true << true << true
                                << false;
    QTest::newRow("connected after connecting")
        << QList<S>{S::connecting} << S::connected << off << P::secure << true << true << false << true;
    // The pill is already secure, so a repeated connected does not animate it.
    QTest::newRow("connected while secure") << QList<S>{S::connecting, S::connected} << S::connected << off
                                            << P::secure << false << true << false << true;
    QTest::newRow("disconnecting after connected")
        << QList<S>{S::connecting, S::connected} << S::disconnecting << on << P::disconnecting << true << true
        << false << false;
    QTest::newRow("reconnecting after connected") << QList<S>{S::connecting, S::connected} << S::reconnecting
                                                  << off << P::reconnecting << true << true << true << false;
    QTest::newRow("disconnected after reconnecting")
        << QList<S>{S::connecting, S::connected, S::reconnecting} << S::disconnected << on << P::unsecured
        << true << false << false << false;
    QTest::newRow("disconnected after disconnecting")
        << QList<S>{S::connecting, S::connected, S::disconnecting} << S::disconnected << on << P::unsecured
        << true << false << false << false;
    QTest::newRow("disconnected while unsecured")
        << QList<S>{} << S::disconnected << on << P::unsecured << false << false << false << false;
    // noCertificate leaves the pill where connecting put it and stops the spinner, but the bar
    // from connecting stays visible.
    QTest::newRow("noCertificate leaves the pill") << QList<S>{S::connecting} << S::noCertificate << on
                                                   << P::connecting << false << false << true << false;
    // With the pill left at secure and no animation, the secured label stays, although the view is
    // no longer connected.
    QTest::newRow("noCertificateSettings leaves the pill")
        << QList<S>{S::connecting, S::connected} << S::noCertificateSettings << on << P::secure << false
        << false << false << false;
}

void TestMainScreen::statusDrivesButtonPillAndBar()
{
    QFETCH(QList<VPNManagerStatus>, before);
    QFETCH(VPNManagerStatus, status);
    QFETCH(QString, image);
    QFETCH(ConnectionProgressViewState, pill);
    QFETCH(bool, animates);
    QFETCH(bool, spinner);
    QFETCH(bool, barVisible);
    QFETCH(bool, connected);
    QVERIFY(open());
    // Each earlier status is settled before the next, so their delayed steps never overlap the
    // status under test.
    for (VPNManagerStatus earlier : before) {
        m_screen->vpnStatusDidChange(earlier);
        settle(earlier);
    }
    ProgressBar *bar = view()->prgressBar();
    QLabel *barLabel = view()->progressBarLabel();

    m_screen->vpnStatusDidChange(status);

    // At once.
    QCOMPARE(view()->connectButton()->onImageView()->imageName(), image);
    QCOMPARE(view()->progressView()->state(), pill);
    QCOMPARE(view()->progressView()->isRunAnimation(), animates);
    QCOMPARE(view()->isConnected(), connected);
    // Both button flags follow the off icon: they are true for connecting, connected and
    // reconnecting alike.
    QCOMPARE(view()->connectButton()->isConnected(), image == u"off_icon"_s);
    QCOMPARE(view()->connectButton()->isConnecting(), image == u"off_icon"_s);
    // Right after connected, the bar shows full with step 2 and the Configurating text, and the
    // spinner still runs; settle later hides the bar.
    if (status == VPNManagerStatus::connected) {
        QCOMPARE(bar->currentValue(), 1.0);
        QCOMPARE(barLabel->text(), localized(u"status_formated_lable"_s)
                                       .arg(2)
                                       .arg(localized(u"ConnectProgressBar-Configurating"_s)));
        QVERIFY(view()->connectButton()->isSpinnerRunning());
    }
    if (status == VPNManagerStatus::connecting || status == VPNManagerStatus::reconnecting)
        QVERIFY(bar->isHidden()); // shown on the next turn of the event loop
    // Secured only while the tunnel is up.
    const QString secured = localized(u"Connect-Connection"_s) + u' ' + localized(u"text_secured"_s);
    // The secured text shows exactly when the status is connected, or when the pill was left at
    // secure without animating.
    QCOMPARE(view()->progressView()->stateLabel()->text() == secured,
             status == VPNManagerStatus::connected ||
                 (pill == ConnectionProgressViewState::secure && !animates));

    // After the delays.
    settle(status);
    QTRY_COMPARE(view()->connectButton()->isSpinnerRunning(), spinner);
    QCOMPARE(view()->connectButton()->spinerImageView()->isVisible(), spinner);
    QCOMPARE(bar->isVisible(), barVisible);
    QCOMPARE(barLabel->isVisible(), barVisible);
    if (status == VPNManagerStatus::connecting || status == VPNManagerStatus::reconnecting) {
        // Once settled, connecting and reconnecting leave the bar at half with step 1 and their
        // own step text.
        QCOMPARE(bar->currentValue(), 0.5);
        const QString step =
            status == VPNManagerStatus::connecting ? u"status_connecting"_s : u"status_reconnecting"_s;
        QCOMPARE(barLabel->text(), localized(u"status_formated_lable"_s).arg(1).arg(localized(step)));
    }
    QCOMPARE(view()->progressView()->state(), pill);
}

void TestMainScreen::fastStatusSequenceEndsInTheLastStatus_data()
{
    QTest::addColumn<QList<VPNManagerStatus>>("sequence");
    using S = VPNManagerStatus;
    QTest::newRow("connecting right after disconnected") << QList<S>{S::disconnected, S::connecting};
    QTest::newRow("connecting right after connected") << QList<S>{S::connected, S::connecting};
    QTest::newRow("reconnect: disconnecting, disconnected, connecting")
        << QList<S>{S::connected, S::disconnecting, S::disconnected, S::connecting};
    QTest::newRow("connected right after connecting") << QList<S>{S::connecting, S::connected};
    QTest::newRow("disconnected right after connecting") << QList<S>{S::connecting, S::disconnected};
}

// Statuses that follow each other faster than the screen's own 0.2 s steps: the screen ends as the last
// one says, whatever the earlier ones had scheduled.
void TestMainScreen::fastStatusSequenceEndsInTheLastStatus()
{
    QFETCH(QList<VPNManagerStatus>, sequence);
    QVERIFY(open());
    for (VPNManagerStatus status : sequence)
        m_screen->vpnStatusDidChange(status);
    const VPNManagerStatus last = sequence.constLast();
    settle(last);

    // A timer started now fires after every step that an earlier status scheduled for 0.2 s.
    bool pastEarlierSteps = false;
    // QTRY polls the event loop, so this timer can fire while the check waits.
    QTimer::singleShot(MainViewController::barHideDelay, this,
                       [&pastEarlierSteps] { pastEarlierSteps = true; });
    QTRY_VERIFY(pastEarlierSteps);
    // Only connecting and connected keep the spinner; only connecting keeps the bar and its label.
    const bool active = last == VPNManagerStatus::connecting || last == VPNManagerStatus::connected;
    QCOMPARE(view()->connectButton()->isSpinnerRunning(), active);
    QCOMPARE(view()->prgressBar()->isVisible(), last == VPNManagerStatus::connecting);
    QCOMPARE(view()->progressBarLabel()->isVisible(), last == VPNManagerStatus::connecting);
}

void TestMainScreen::fastStatusSequenceLeavesNoSpinnerRunning_data()
{
    QTest::addColumn<QList<VPNManagerStatus>>("sequence");
    using S = VPNManagerStatus;
    QTest::newRow("a second connect and disconnect")
        << QList<S>{S::connecting, S::connected, S::disconnecting, S::disconnected,
                    S::connecting, S::connected, S::disconnecting, S::disconnected};
    QTest::newRow("disconnecting and disconnected in one turn")
        << QList<S>{S::disconnecting, S::disconnected};
    QTest::newRow("disconnected twice") << QList<S>{S::connected, S::disconnected, S::disconnected};
    QTest::newRow("an attempt that fails at once")
        << QList<S>{S::connecting, S::disconnecting, S::disconnected};
}

// The delivered statuses of a whole run, through the orchestrator, each in its own turn of the event
// loop but faster than the screen's own steps: once the tunnel is down, nothing turns or will turn.
void TestMainScreen::fastStatusSequenceLeavesNoSpinnerRunning()
{
    QFETCH(QList<VPNManagerStatus>, sequence);
    QVERIFY(open());
    // Here statuses go through the orchestrator, and the fake tunnel's status is set first so that
    // both agree.
    VPNHelper *orchestrator = GlobalVPNService::shared().vpnHelper();
    QVERIFY(orchestrator);
    for (VPNManagerStatus status : sequence) {
        m_tunnel->status = systemStatus(status);
        orchestrator->didReceiveStatus(status);
        // One turn of the event loop per status, quicker than any of the screen's delays.
        QCoreApplication::processEvents();
    }
    ConnectButton *button = view()->connectButton();
    // Every row ends in disconnected.
    settle(VPNManagerStatus::disconnected);

    // Past every step an earlier status scheduled (the longest is the address's 1 s).
    bool pastEarlierSteps = false;
    // Waits out locationRefreshDelay plus barHideDelay, the longest step an earlier status could
    // have scheduled.
    QTimer::singleShot(MainViewController::locationRefreshDelay + MainViewController::barHideDelay, this,
                       [&pastEarlierSteps] { pastEarlierSteps = true; });
    QTRY_VERIFY(pastEarlierSteps);
    QVERIFY(!button->isSpinnerRunning());
    // Running is the spinner's state and turning is its animation; neither may remain once the
    // tunnel is down.
    QVERIFY(!button->isSpinnerTurning());
    QVERIFY(button->spinerImageView()->isHidden());
    QVERIFY(view()->prgressBar()->isHidden());
}

void TestMainScreen::connectedOutOfSightWakesNothing_data()
{
    // false hides the window; true minimises it.
    QTest::addColumn<bool>("minimise");
    QTest::newRow("hidden") << false;
    QTest::newRow("minimised") << true;
}

// Connected for hours with the window in the tray: no clock of the client may go on waking it. Shown
// again, the spinner goes on from where it stopped.
void TestMainScreen::connectedOutOfSightWakesNothing()
{
    QFETCH(bool, minimise);
    QVERIFY(open());
    QTRY_COMPARE(view()->ipAddressLabel()->text(), u"127.0.0.1"_s);
    VPNHelper *orchestrator = GlobalVPNService::shared().vpnHelper();
    QVERIFY(orchestrator);
    for (const VPNManagerStatus status : {VPNManagerStatus::connecting, VPNManagerStatus::connected}) {
        m_tunnel->status = systemStatus(status);
        orchestrator->didReceiveStatus(status);
        settle(status);
    }
    ConnectButton *button = view()->connectButton();
    // Waits until the spinner really rotates and the HUD has gone, so the HUD's own timers are not
    // counted below.
    QTRY_VERIFY(button->isSpinnerTurning());
    QTRY_VERIFY(button->spinerImageView()->rotation() > 0);
    QTRY_VERIFY(!VelProgressHUD::shared().isShowing());

    // Created before the window goes out of sight, so it sees every timer that fires from then on.
    TimerWatch timers;
    QWidget &window = m_window->window;
    if (minimise)
        window.showMinimized();
    else
        window.hide();
    // Out of sight, the spinner must stop turning; its angle is kept so the resume can be checked.
    QTRY_VERIFY(!button->isSpinnerTurning());
    const qreal pausedAt = button->spinerImageView()->rotation();

    // Whatever the status and the address had still scheduled runs out; then the process sleeps.
    QTRY_VERIFY2_WITH_TIMEOUT(timers.quietFor(std::chrono::milliseconds(1500)),
                              qPrintable(u"a timer still fires: "_s + timers.lastTimer()), 15000);
    QCOMPARE(runningAnimations(&window), QStringList());
    // Paused, not stopped: the spinner still counts as running, and its angle has not moved.
    QVERIFY(button->isSpinnerRunning());
    QCOMPARE(button->spinerImageView()->rotation(), pausedAt);

    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(button->isSpinnerTurning());
    QTRY_VERIFY(button->spinerImageView()->rotation() != pausedAt);
    // One turn a second from where it paused: the next frames are just past it, not back at the top.
    const qreal resumedAt = button->spinerImageView()->rotation();
    // The resumed angle must lie past the paused one, or have wrapped past a full turn. For
    // example, paused at 350 and resumed at 10 passes because 10 < 50, while paused at 100 and
    // resumed at 0, back at the top, fails both tests.
    QVERIFY2(resumedAt > pausedAt || resumedAt < pausedAt - 300,
             qPrintable(u"paused at %1, went on at %2"_s.arg(pausedAt).arg(resumedAt)));
}

void TestMainScreen::connectButtonTellsAssistiveToolsTheTunnel_data()
{
    // The accessible name is turn_off while connected or connecting and text_coonnect otherwise;
    // checked holds only for connected, and busy only for the two transitional statuses.
    QTest::addColumn<VPNManagerStatus>("status");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("busy");
    QTest::newRow("connected") << VPNManagerStatus::connected << localized(u"turn_off"_s) << true << false;
    QTest::newRow("connecting") << VPNManagerStatus::connecting << localized(u"turn_off"_s) << false << true;
    QTest::newRow("disconnecting") << VPNManagerStatus::disconnecting << localized(u"text_coonnect"_s)
                                   << false << true;
    QTest::newRow("disconnected") << VPNManagerStatus::disconnected << localized(u"text_coonnect"_s) << false
                                  << false;
}

void TestMainScreen::connectButtonTellsAssistiveToolsTheTunnel()
{
    QFETCH(VPNManagerStatus, status);
    QFETCH(QString, name);
    QFETCH(bool, checked);
    QFETCH(bool, busy);
    QVERIFY(open());
    // No settle: the accessible state must be right as soon as the status arrives.
    m_screen->vpnStatusDidChange(status);

    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(view()->connectButton());
    QVERIFY(button != nullptr);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), name);
    QVERIFY(button->state().checkable);
    QCOMPARE(bool(button->state().checked), checked);
    QCOMPARE(bool(button->state().busy), busy);
}

// Logout destroys the main screen on the main thread while a ping run may be announcing its results
// on its own thread: no announcement may reach the screen once it is gone.
void TestMainScreen::pingsDuringLogoutNeverReachAGoneScreen()
{
    QVERIFY(open());
    // The pinger thread posts up to 20000 newPings announcements while the main thread builds and
    // destroys up to 200 screens. The test passes if nothing is delivered to a destroyed screen.
    constexpr int announcements = 20000;
    std::atomic_int posted = 0;
    std::thread pinger([&posted] {
        for (; posted.load() < announcements; ++posted)
            NotificationCenter::instance().post(QString(NotificationName::newPings));
    });
    // The loop also stops early once the pinger has posted everything.
    for (int round = 0; round < 200 && posted.load() < announcements; ++round) {
        auto screen = std::make_unique<MainViewController>();
        QCoreApplication::processEvents(); // loads the view: observes "NewPings"
        screen.reset();
        QCoreApplication::processEvents(); // what was posted for it must have gone with it
    }
    pinger.join();
    // At least some announcements were posted, so pinging overlapped with the screens coming and
    // going.
    QVERIFY(posted.load() > 0);
    // Drains what the pinger posted last, while only the screen from open() is alive.
    QCoreApplication::processEvents();
}

void TestMainScreen::connectButtonTogglesTheOrchestrator()
{
    QVERIFY(open());
    // There must be a selected server before the click, or there would be nothing to connect to.
    QTRY_VERIFY(view()->selectLocationButton()->serverModel().has_value());

    view()->connectButton()->click();

    // The orchestrator fetched the selected server's credentials from the backend and connected.
    QTRY_COMPARE(m_tunnel->connects, 1);
    // Exactly one credentials request for the demo code and the ipsec_eap way.
    QCOMPARE(m_backend.requests(u"/api/v2/keys/own/ULVEX-DEMO-2026/connect/ipsec_eap/"_s).size(), 1);
}

void TestMainScreen::serverListKeepsWhatItCanUse_data()
{
    QTest::addColumn<QJsonArray>("items");
    QTest::addColumn<QStringList>("kept"); // cities, in the service's order

    // ipsec_eap is the way the client keeps; a server survives if its ways include it.
    const QJsonArray ours{u"ipsec_eap"_s};
    // Berlin stays; Hamburg goes because it offers only wireguard; Munich stays because ipsec_eap
    // is among its ways; Cologne goes because its id is a string.
    QTest::newRow("unknown ways and a bad entry")
        << QJsonArray{server(1, u"127.0.0.1"_s, u"Berlin"_s, ours),
                      server(2, u"127.0.0.1"_s, u"Hamburg"_s, QJsonArray{u"wireguard"_s}),
                      server(3, u"127.0.0.1"_s, u"Munich"_s, QJsonArray{u"wireguard"_s, u"ipsec_eap"_s}),
                      server(u"four"_s, u"127.0.0.1"_s, u"Cologne"_s, ours)}
        << QStringList{u"Berlin"_s, u"Munich"_s};
    QTest::newRow("IPv6 addresses") << QJsonArray{server(1, u"::1"_s, u"Loopback"_s, ours),
                                                  server(2, u"2001:db8::7"_s, u"Doc"_s, ours)}
                                    << QStringList{u"Loopback"_s, u"Doc"_s};
    QJsonArray many;
    QStringList manyCities;
    for (int id = 1; id <= 10'000; ++id) {
        many.append(server(id, u"127.0.0.1"_s, u"City %1"_s.arg(id), ours));
        manyCities.append(u"City %1"_s.arg(id));
    }
    QTest::newRow("10,000 servers") << many << manyCities;
}

void TestMainScreen::serverListKeepsWhatItCanUse()
{
    QFETCH(QJsonArray, items);
    QFETCH(QStringList, kept);
    // Clears the saved servers, so the list can only come from the fetch.
    UserPreferences().setAllSavedServers(std::nullopt);
    QVERIFY(m_backend.addFault(serverListFault(items)));
    QVERIFY(open());

    QTRY_COMPARE_WITH_TIMEOUT(GlobalVPNService::shared().servers().size(), kept.size(), 10'000);
    QStringList cities;
    for (const ServerModel &entry : GlobalVPNService::shared().servers())
        cities.append(entry.city);
    // Both lists are sorted, so only the set of kept cities is compared.
    cities.sort();
    kept.sort();
    QCOMPARE(cities, kept);
    QTRY_VERIFY(view()->selectLocationButton()->serverModel().has_value());
    QVERIFY(kept.contains(view()->selectLocationButton()->serverModel()->city));
    // An accepted list must not raise an alert.
    QVERIFY(!visibleAlert(m_window->window));
}

// A fresh install whose first fetch fails says so, and fetches again by itself.
void TestMainScreen::serverListFailureIsShownAndRetried()
{
    UserPreferences().setAllSavedServers(std::nullopt);
    // The first fetch gets a 404 and later fetches get the sandbox's own list. The HUD must show
    // the unavailable message, and exactly two fetches must follow.
    QVERIFY(m_backend.addFault(QJsonObject{{u"path"_s, serversPath}, {u"status"_s, 404}, {u"count"_s, 1}}));
    QVERIFY(open());

    QTRY_COMPARE(hudMessage(), localized(u"alert_server_list_unavailable"_s));
    QTRY_VERIFY_WITH_TIMEOUT(view()->selectLocationButton()->serverModel().has_value(), 10'000);
    QCOMPARE(m_backend.requests(serversPath).size(), 2);
}

void TestMainScreen::connectRefusalShowsTheServiceReason()
{
    const QString connectPath = u"/api/v2/keys/own/ULVEX-DEMO-2026/connect/ipsec_eap/"_s;
    // A 403 whose errors[0].message is "Key expired"; the alert must show that text, and the
    // tunnel is never asked to connect.
    QVERIFY(m_backend.addFault(QJsonObject{
        {u"path"_s, connectPath},
        {u"status"_s, 403},
        {u"content_type"_s, u"application/json"_s},
        {u"body"_s,
         uR"({"code":403,"message":"Forbidden","errors":[{"message":"Key expired","reason":"key_expired"}],"data":null})"_s}}));
    AlertHelper::shared(); // registered at start by the application
    QVERIFY(open());
    QTRY_VERIFY(view()->selectLocationButton()->serverModel().has_value());

    view()->connectButton()->click();

    QTRY_VERIFY(visibleAlert(m_window->window));
    QCOMPARE(visibleAlert(m_window->window)->text(), u"Key expired"_s);
    QCOMPARE(m_tunnel->connects, 0);
    // Dismissing the alert with its first button must leave the screen fully disconnected.
    visibleAlert(m_window->window)->buttons().constFirst()->click();
    settle(VPNManagerStatus::disconnected);
}

void TestMainScreen::logout_data()
{
    // A disconnect is expected unless the tunnel was already down.
    QTest::addColumn<VPNManagerStatus>("status");
    QTest::addColumn<int>("disconnects");
    QTest::newRow("while connected") << VPNManagerStatus::connected << 1;
    QTest::newRow("while connecting") << VPNManagerStatus::connecting << 1;
    QTest::newRow("while reconnecting") << VPNManagerStatus::reconnecting << 1;
    QTest::newRow("while disconnected") << VPNManagerStatus::disconnected << 0;
}

void TestMainScreen::logout()
{
    QFETCH(VPNManagerStatus, status);
    QFETCH(int, disconnects);
    // The remembered code must survive logout, unlike the tokens and the stored code; it is
    // cleared again at the end so that later tests never see it.
    UserDataManager::shared().setRememberedCode(u"KEEP-ME"_s);
    QVERIFY(open());
    VPNHelper *orchestrator = GlobalVPNService::shared().vpnHelper();
    QVERIFY(orchestrator);
    m_tunnel->status = systemStatus(status);
    orchestrator->didReceiveStatus(status);
    QSignalSpy loggedOut(&NotificationCenter::instance(), &NotificationCenter::didLogout);

    // Pre-answers the confirmation with the second button, which confirms the logout.
    AlertHelper::shared().setNextAnswer(AlertResponse::secondButton);
    view()->logoutButton()->click();

    // didLogout must be sent once, and the navigation stack must end as a single login screen.
    QTRY_COMPARE(loggedOut.size(), 1);
    QCOMPARE(m_tunnel->disconnects, disconnects);
    UserDataManager &session = UserDataManager::shared();
    QVERIFY(!session.hasTokens());
    QCOMPARE(session.accessToken(), std::nullopt);
    QCOMPARE(session.storedCode(), std::nullopt);
    QCOMPARE(session.rememberedCode(), u"KEEP-ME"_s);
    QTRY_COMPARE(m_window->navigation->stackViewControllers().size(), 1U);
    QTRY_VERIFY(qobject_cast<LoginViewController *>(m_window->top()));
    UserDataManager::shared().setRememberedCode(std::nullopt);
}

void TestMainScreen::cancelledLogoutKeepsTheSession()
{
    QVERIFY(open());
    m_tunnel->status = VPNConnectionStatus::connected;
    GlobalVPNService::shared().vpnHelper()->didReceiveStatus(VPNManagerStatus::connected);
    QSignalSpy loggedOut(&NotificationCenter::instance(), &NotificationCenter::didLogout);

    // The first button cancels the logout.
    AlertHelper::shared().setNextAnswer(AlertResponse::firstButton);
    view()->logoutButton()->click();
    // The pre-answered alert's handler runs from the event loop, like a real click.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QCOMPARE(loggedOut.size(), 0);
    QCOMPARE(m_tunnel->disconnects, 0);
    QVERIFY(UserDataManager::shared().hasTokens());
    QCOMPARE(UserDataManager::shared().storedCode(), demoCode);
    QVERIFY(view()->logoutButton()->isEnabled());
    QCOMPARE(m_window->navigation->stackViewControllers().size(), 1U);
    QCOMPARE(m_window->top(), m_screen.data());
}

void TestMainScreen::copyActionsFillTheClipboard()
{
    QVERIFY(open());
    QClipboard *clipboard = QGuiApplication::clipboard();
    QTRY_COMPARE(view()->ipAddressLabel()->text(), u"127.0.0.1"_s);

    // Counted before the copy, because copying the code triggers another lookup about a second
    // later.
    const qsizetype detections = m_backend.requests(detectorPath).size();
    view()->copyCodeButton()->click();
    QCOMPARE(clipboard->text(), demoCode);
    QCOMPARE(hudMessage(), localized(u"code_copied"_s));
    // The address is asked for again a second later.
    QTRY_COMPARE_WITH_TIMEOUT(m_backend.requests(detectorPath).size(), detections + 1, 5000);

    view()->copyIpAddressButton()->click();
    QCOMPARE(clipboard->text(), u"127.0.0.1"_s);
    QCOMPARE(hudMessage(), localized(u"ip_copied"_s));

    view()->shareButton()->click();
    // Share copies the localized share_url and shows the app-link message.
    QCOMPARE(clipboard->text(), localized(u"share_url"_s));
    QCOMPARE(hudMessage(), localized(u"Connect-App-link"_s) + u' ' + localized(u"copied"_s));
}

void TestMainScreen::location_data()
{
    // place is the country and city joined by a comma; flagOf is the code whose flag should show,
    // or empty for none.
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("flagOf");

    QTest::newRow("Germany, Berlin") << locationFault(u"203.0.113.7"_s, u"Berlin"_s, u"Germany"_s, u"DE"_s)
                                     << true << u"203.0.113.7"_s << u"Germany, Berlin"_s << u"DE"_s;
    QTest::newRow("lower-case code shows no flag")
        << locationFault(u"203.0.113.8"_s, u"Riga"_s, u"Latvia"_s, u"lv"_s) << true << u"203.0.113.8"_s
        << u"Latvia, Riga"_s << QString();
    // An empty fault object means no fault is added, so the sandbox's own answer of loopback,
    // Localhost and Loopback applies.
    QTest::newRow("code of no country shows no flag")
        << QJsonObject() << true << u"127.0.0.1"_s << u"Localhost, Loopback"_s << QString();
    // The backend's words are shown as they are, never read as markup.
    QTest::newRow("markup stays text")
        << locationFault(u"203.0.113.9"_s, u"<b>Berlin</b>"_s, u"Germany &amp; <i>more</i>"_s, u"DE"_s)
        << true << u"203.0.113.9"_s << u"Germany &amp; <i>more</i>, <b>Berlin</b>"_s << u"DE"_s;
    // A 500 hides the whole address block and leaves its labels empty.
    QTest::newRow("failure hides the block")
        << QJsonObject{{u"path"_s, detectorPath}, {u"status"_s, 500}, {u"body"_s, u"oops"_s}} << false
        << QString() << QString() << QString();
}

void TestMainScreen::location()
{
    QFETCH(QJsonObject, fault);
    QFETCH(bool, shown);
    QFETCH(QString, ip);
    QFETCH(QString, place);
    QFETCH(QString, flagOf);
    if (!fault.isEmpty())
        QVERIFY(m_backend.addFault(fault));
    QVERIFY(open());

    // Exactly one lookup on opening.
    QTRY_COMPARE(m_backend.requests(detectorPath).size(), 1);
    QTRY_COMPARE(view()->ipAddressLabel()->isVisible(), shown);
    QTRY_COMPARE(view()->ipAddressLabel()->text(), ip);
    QCOMPARE(view()->yourAddressLocationLabel()->text(), place);
    if (shown) {
        const ImageView *flag = view()->yourLocationFlagImageView();
        QCOMPARE(flag->hasImage(), !flagOf.isEmpty());
        // For an empty flagOf both pixmaps are null and their images compare equal.
        QCOMPARE(flag->pixmap().toImage(), MainViewController::flagImage(flagOf).toImage());
        const QLabel *label = view()->yourAddressLocationLabel();
        // The label must be wide enough for the whole place text, so it is never cut short.
        QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(place));
    }
    // Every part of the address block shows or hides together.
    for (const QWidget *part : {static_cast<QWidget *>(view()->yourLocationFlagImageView()),
                                static_cast<QWidget *>(view()->yourIPAddress()),
                                static_cast<QWidget *>(view()->yourLocationLabel()),
                                static_cast<QWidget *>(view()->yourAddressLocationLabel()),
                                static_cast<QWidget *>(view()->copyIpAddressButton())})
        QCOMPARE(part->isVisible(), shown);
}

// The public address changes when a tunnel comes up and again when it goes down: both are asked for.
// The address seen through the tunnel is not shown once the tunnel stops carrying traffic.
void TestMainScreen::addressFollowsTheTunnel()
{
    QVERIFY(open());
    QTRY_COMPARE(m_backend.requests(detectorPath).size(), 1);
    struct Step
    {
        VPNManagerStatus status;
        qsizetype detections;
        bool addressShown;
    };
    // Lookup counts are cumulative: connecting adds none, connected adds one, reconnecting hides
    // the address and adds none, connected adds one more, disconnecting hides it, and disconnected
    // adds the fourth.
    const QList<Step> steps{
        {VPNManagerStatus::connecting, 1, true},     {VPNManagerStatus::connected, 2, true},
        {VPNManagerStatus::reconnecting, 2, false},  {VPNManagerStatus::connected, 3, true},
        {VPNManagerStatus::disconnecting, 3, false}, {VPNManagerStatus::disconnected, 4, true}};
    for (const Step &step : steps) {
        m_screen->vpnStatusDidChange(step.status);
        // The address disappears at once, before the delayed steps run.
        if (!step.addressShown) {
            QVERIFY(view()->ipAddressLabel()->text().isEmpty());
            QVERIFY(!view()->ipAddressLabel()->isVisible());
        }
        settle(step.status);
        QTRY_COMPARE_WITH_TIMEOUT(m_backend.requests(detectorPath).size(), step.detections, 5000);
        QTRY_COMPARE(view()->ipAddressLabel()->isVisible(), step.addressShown);
    }
}

void TestMainScreen::remainingTime_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<qint64>("hours");
    // Both parts truncate toward zero. For example, 49 h gives 2 days and 1 hour; one second short
    // of a day gives 0 days and 23 hours; the extra 59 s of the 423-day row are dropped; and -49 h
    // gives -2 days and -1 hour, not -3 days and 23 hours.
    QTest::newRow("49 hours") << qint64(49 * 3600) << qint64(2) << qint64(1);
    QTest::newRow("just under a day") << qint64(24 * 3600 - 1) << qint64(0) << qint64(23);
    QTest::newRow("exactly a day") << qint64(24 * 3600) << qint64(1) << qint64(0);
    QTest::newRow("423 days 3 hours") << qint64((423 * 24 + 3) * 3600 + 59) << qint64(423) << qint64(3);
    QTest::newRow("passed 49 hours ago") << qint64(-49 * 3600) << qint64(-2) << qint64(-1);
}

void TestMainScreen::remainingTime()
{
    QFETCH(qint64, seconds);
    QFETCH(qint64, days);
    QFETCH(qint64, hours);
    // Noon in UTC keeps the sample away from daylight-saving changes of the local zone.
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    const auto remaining = MainViewController::remainingTime(now, now.addSecs(seconds));
    QVERIFY(remaining.has_value());
    QCOMPARE(remaining->days, days);
    QCOMPARE(remaining->hours, hours);
    // An invalid start time gives no result.
    QVERIFY(!MainViewController::remainingTime(QDateTime(), now).has_value());
}

void TestMainScreen::remainingLabelShowsDaysAndHours()
{
    CodeResponseModel record;
    record.key = demoCode;
    record.isActive = true;
    // Half an hour of slack: the screen reads the clock a moment later.
    record.activeTill = QDateTime::currentDateTime().addSecs(49 * 3600 + 1800);
    UserDataManager::shared().setCodeData(record);
    QVERIFY(open());
    QCOMPARE(view()->remainingLabel()->text(), localized(u"text_remaining"_s).arg(2).arg(1));
    // The first window goes before the second open, so a single screen exists at a time.
    m_window.reset();

    // With no end date the label stays empty.
    record.activeTill.reset();
    UserDataManager::shared().setCodeData(record);
    QVERIFY(open());
    QCOMPARE(view()->remainingLabel()->text(), QString());
}

void TestMainScreen::flagImage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("flagged");
    QTest::newRow("DE") << u"DE"_s << true;
    QTest::newRow("US") << u"US"_s << true;
    QTest::newRow("JP") << u"JP"_s << true;
    // Only two upper-case ASCII letters that name a country give a flag; every other row gives a
    // null pixmap.
    QTest::newRow("no such country") << u"QQ"_s << false;
    QTest::newRow("lower case") << u"de"_s << false;
    QTest::newRow("three letters") << u"DEU"_s << false;
    QTest::newRow("one letter") << u"D"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("digits") << u"12"_s << false;
    QTest::newRow("non-ASCII letter") << u"DÄ"_s << false;
    QTest::newRow("path") << u"./"_s << false;
}

// Every flag takes the same room beside the location, however its country's flag is proportioned.
void TestMainScreen::flagImage()
{
    QFETCH(QString, code);
    QFETCH(bool, flagged);
    const QPixmap flag = MainViewController::flagImage(code);
    QCOMPARE(!flag.isNull(), flagged);
    // The pixel size divided by the device pixel ratio gives the logical size, which must equal
    // MainView::flagSize.
    if (flagged)
        QCOMPARE((QSizeF(flag.size()) / flag.devicePixelRatio()).toSize(), MainView::flagSize);
}

void TestMainScreen::screenshotsOfEachState()
{
    // Skipped unless the environment variable is set.
    if (qEnvironmentVariableIsEmpty("ULVEX_SCREENSHOT_DIR"))
        QSKIP("screenshots only when ULVEX_SCREENSHOT_DIR is set");
    CodeResponseModel record;
    record.key = demoCode;
    record.isActive = true;
    // 29 days and 5 hours, with half an hour of slack for the clock being read later.
    record.activeTill = QDateTime::currentDateTime().addSecs((29 * 24 + 5) * 3600 + 1800);
    UserDataManager::shared().setCodeData(record);
    // count 20 keeps the Berlin answer for the lookups that the status changes trigger.
    QVERIFY(m_backend.addFault(locationFault(u"203.0.113.7"_s, u"Berlin"_s, u"Germany"_s, u"DE"_s, 20)));
    QVERIFY(open());
    QTRY_VERIFY(view()->selectLocationButton()->serverModel().has_value());
    QTRY_COMPARE(view()->ipAddressLabel()->text(), u"203.0.113.7"_s);
    QTRY_VERIFY(!view()->qrCodeButton()->pixmap().isNull());
    // Waits for the HUD to go, so it is not in the picture.
    QTRY_VERIFY(!VelProgressHUD::shared().isShowing());
    m_window->screenshot(u"main-disconnected"_s);

    const QList<std::pair<VPNManagerStatus, QString>> states{
        {VPNManagerStatus::connecting, u"connecting"_s},
        {VPNManagerStatus::connected, u"connected"_s},
        {VPNManagerStatus::reconnecting, u"reconnecting"_s},
        {VPNManagerStatus::connected, u"connected-again"_s},
        {VPNManagerStatus::disconnecting, u"disconnecting"_s}};
    // Each state is settled before its screenshot, so the picture shows where the state ends, not
    // its transition.
    for (const auto &[status, name] : states) {
        m_screen->vpnStatusDidChange(status);
        settle(status);
        m_window->screenshot(u"main-"_s + name);
    }
}

QTEST_MAIN(TestMainScreen)
#include "tst_mainscreen.moc"
