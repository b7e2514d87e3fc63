/*
 * Helpers for the orchestrator tests. signIn runs the real code login and stores the tokens. The
 * log helpers take LogService's lines after a line count and strip their time stamps. The
 * recording classes stand in for the main screen, the alerts and the tunnel manager, and
 * HeldStatusTunnel writes every call into a shared TunnelRecord that the test can read and steer.
 * CoordinatorFixture ties these together: startBackend once, then signInWithNewCoordinator and
 * configure for each case, and releaseAll after it, which frees the coordinator before the screen
 * and alerts it reports to.
 */
#include "OrchestratorTestSupport.h"

#include "api/APIManager.h"
#include "api/AuthService.h"
#include "api/NetworkRequestInterceptor.h"
#include "api/ServersAPIService.h"
#include "diagnostics/LogService.h"
#include "storage/AppSettings.h"
#include "storage/UserDataManager.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace OrchestratorTest {

bool signIn(const QString &code)
{
    std::optional<LoginResponseModel> reply;
    bool failed = false;
    AuthService::shared().loginWithCode(
        code, [&reply](const LoginResponseModel &model) { reply = model; },
        [&failed](const HttpClientError &) { failed = true; });
    // Waits up to 15 seconds for either callback. A timeout, an error, or a reply that lacks the
    // access or refresh token all return false, and nothing is stored then.
    if (!QTest::qWaitFor([&] { return reply.has_value() || failed; }, 15'000) || !reply ||
        !reply->accessToken || !reply->refreshToken) {
        return false;
    }
    UserDataManager::shared().storeTokens(reply->refreshToken, reply->accessToken);
    UserDataManager::shared().storeCode(code);
    return true;
}

void clearSettings()
{
    // Two stores are emptied: the one AppSettings opens, and the default QSettings of the
    // application.
    AppSettings::open(QString())->clear();
    QSettings().clear();
}

qsizetype logMark()
{
    // The mark is the number of log lines so far; with a mark of 40 and 43 lines later,
    // messagesSince gives the last 3.
    return LogService::instance().logs().size();
}

QStringList messagesSince(qsizetype mark)
{
    QStringList messages;
    const QString separator = QStringLiteral(" => ");
    for (const QString &line : LogService::instance().logs().mid(mark)) {
        const qsizetype start = line.indexOf(separator);
        // Keeps what follows the first " => ", or the whole line when there is none, and drops
        // trailing newlines, so the text compares equal to a plain expected message.
        QString message = start < 0 ? line : line.mid(start + separator.size());
        while (message.endsWith(QLatin1Char('\n'))) {
            message.chop(1);
        }
        messages.append(message);
    }
    return messages;
}

bool containsInOrder(const QStringList &messages, const QStringList &expected, QString *missing)
{
    qsizetype position = 0;
    for (const QString &wanted : expected) {
        // The search starts just after the previous match, so order matters, and one log line
        // cannot satisfy two equal expectations: expecting "a", "a" needs two lines that are
        // exactly "a".
        const qsizetype found = messages.indexOf(wanted, position);
        if (found < 0) {
            if (missing) {
                *missing = wanted;
            }
            return false;
        }
        position = found + 1;
    }
    return true;
}

void RecordingMainScreen::vpnStatusDidChange(VPNManagerStatus status)
{
    // The status is recorded before the signal, so a test woken by statusChanged already finds it
    // in the list.
    statuses.append(status);
    Q_EMIT statusChanged(status);
}

void RecordingMainScreen::serverListDidChange()
{
    ++serverListChanges;
    Q_EMIT serverListChanged();
}

void RecordingMainScreen::setSelectedLocationServer(const ServerModel &server)
{
    shownLocation = server;
}

void RecordingMainScreen::showServerListProgress()
{
    ++progressShows;
}

void RecordingMainScreen::serverListUnavailable()
{
    ++unavailabilityShows;
}

RecordingAlerts::RecordingAlerts()
{
    // Installs itself as the shared presenter for its lifetime; the destructor unsets it again, so
    // alerts after a case reach no recorder.
    AlertPresenter::setShared(this);
}

RecordingAlerts::~RecordingAlerts()
{
    AlertPresenter::setShared(nullptr);
}

// The completion is dropped: the alert is recorded under a fixed text and is never answered, and
// the same holds for the handlers below.
void RecordingAlerts::showNetworkAlert(std::function<void()>)
{
    texts.append(QStringLiteral("network alert"));
}

void RecordingAlerts::showAlert(const QString &text, ResponseHandler)
{
    texts.append(text);
}

// For a confirmation, only the title is recorded; the message is ignored.
void RecordingAlerts::showConfirmationAlert(const QString &title, const QString &, ResponseHandler)
{
    texts.append(title);
}

HeldStatusTunnel::HeldStatusTunnel(std::shared_ptr<TunnelRecord> record)
    : m_record(std::move(record))
{}

HeldStatusTunnel::~HeldStatusTunnel()
{
    // The record outlives the tunnel, so the test can see that the coordinator destroyed it. The
    // delegate is cleared so that nothing reports through the record to the coordinator's delegate
    // any more.
    m_record->destroyed = true;
    m_record->delegate = nullptr;
}

void HeldStatusTunnel::setDelegate(VPNManagerDelegate *delegate)
{
    m_record->delegate = delegate;
}

std::optional<VPNConnectionStatus> HeldStatusTunnel::connectionStatus() const
{
    return m_record->status;
}

void HeldStatusTunnel::connect(const VPNSettings &settings, Completion completion)
{
    // Nothing connects here: the settings and completion are only kept, and the test decides when,
    // or whether, to run the completion and change the status.
    m_record->connects.append(settings);
    m_record->completions.append(std::move(completion));
}

void HeldStatusTunnel::disconnect()
{
    ++m_record->disconnects;
}

void HeldStatusTunnel::setBlockTrafficWhenOff(bool block)
{
    m_record->blockTrafficWhenOff = block;
}

void HeldStatusTunnel::whenBlockSettled(std::function<void()> then)
{
    // While blockSettling is set, the callback waits in the record until the test runs it;
    // otherwise it runs at once, inside this call.
    if (m_record->blockSettling) {
        m_record->blockSettledWaiters.append(std::move(then));
        return;
    }
    then();
}

void CoordinatorFixture::startBackend()
{
    using namespace std::chrono_literals;
    // Qt's test mode sends standard paths to test locations, so settings written by the cases stay
    // out of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_backend.start(QFINDTESTDATA("data/orchestrator.json")));
    m_backend.exportClientEnvironment();
    // A short retry delay keeps retried requests from slowing the cases down.
    APIManager::interceptor().setRetryDelay(20ms);
    // The servers API asks the current coordinator for its selected server, and gets none between
    // cases. stopBackend clears this source before the fixture can go away.
    ServersAPIService::setSelectedServerSource(
        [this] { return m_coordinator ? m_coordinator->selectedServerForConnection() : std::nullopt; });
}

void CoordinatorFixture::stopBackend()
{
    ServersAPIService::setSelectedServerSource({});
    m_backend.stop();
}

void CoordinatorFixture::signInWithNewCoordinator(const QString &code)
{
    // Backend, settings and session are reset before signing in, so the new tokens are the only
    // ones stored.
    QVERIFY(m_backend.reset());
    clearSettings();
    UserDataManager::shared().clearSession();
    QVERIFY(signIn(code));
    m_screen = std::make_unique<RecordingMainScreen>();
    m_alerts = std::make_unique<RecordingAlerts>();
    m_tunnel = std::make_shared<TunnelRecord>();
    m_coordinator = std::make_unique<GlobalVPNService>();
    // Each tunnel the coordinator makes shares the one m_tunnel record, so a tunnel that is remade
    // still reports into what the test reads.
    m_coordinator->setTunnelManagerFactory([this] { return std::make_unique<HeldStatusTunnel>(m_tunnel); });
}

void CoordinatorFixture::releaseAll()
{
    releaseCoordinator();
    m_screen.reset();
    m_alerts.reset();
}

void CoordinatorFixture::releaseCoordinator()
{
    m_coordinator.reset();
    // Sending the DeferredDelete events now destroys the objects the coordinator left to
    // deleteLater, before the next step instead of at a later event-loop turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CoordinatorFixture::configure()
{
    m_coordinator->configure(m_screen.get());
    QVERIFY(helper() != nullptr);
}

void CoordinatorFixture::configureAndWaitForFetch()
{
    // The count is taken before configure, because the fetch may report before the wait starts.
    // The wait then lasts up to 15 seconds for any later change.
    const int changesBefore = m_screen->serverListChanges;
    configure();
    QTRY_VERIFY_WITH_TIMEOUT(m_screen->serverListChanges > changesBefore, 15'000);
}

VPNHelper *CoordinatorFixture::orchestrator() const
{
    // Null when there is no coordinator, or when it has no orchestrator yet (before configure);
    // helper() passes that null on.
    return m_coordinator ? m_coordinator->vpnHelper() : nullptr;
}

ServersHelper *CoordinatorFixture::helper() const
{
    VPNHelper *current = orchestrator();
    return current != nullptr ? current->serversHelper() : nullptr;
}

} // namespace OrchestratorTest
