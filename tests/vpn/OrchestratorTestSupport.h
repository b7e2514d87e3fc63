#pragma once

#include "SandboxBackend.h"
#include "app/GlobalVPNService.h"
#include "diagnostics/AlertPresenter.h"
#include "vpn/GlobalVPNServiceDelegate.h"
#include "vpn/TunnelManager.h"
#include "vpn/VPNManagerDelegate.h"
#include "vpn/VPNSettings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ServersHelper;
class VPNHelper;

// Fixtures of the server list manager, orchestrator and coordinator tests.
namespace OrchestratorTest {

// Signs in with the code through the real token request and stores the session as the login screen
// does; false when the backend refused or did not answer in time.
bool signIn(const QString &code);

// Every settings value of the application (server cache, favourites, tunnel profile) removed.
void clearSettings();

// The log's messages (without time stamps) written after the mark; the mark is a line count.
qsizetype logMark();
QStringList messagesSince(qsizetype mark);

// True when the messages hold the expected ones in this order (other lines may come between).
bool containsInOrder(const QStringList &messages, const QStringList &expected, QString *missing = nullptr);

// The main screen as the coordinator sees it: records every call.
class RecordingMainScreen final : public QObject, public GlobalVPNServiceDelegate
{
    Q_OBJECT

public:
    void vpnStatusDidChange(VPNManagerStatus status) override;
    void serverListDidChange() override;
    void setSelectedLocationServer(const ServerModel &server) override;
    void showServerListProgress() override;
    void serverListUnavailable() override;

    QList<VPNManagerStatus> statuses;
    int serverListChanges = 0;
    int progressShows = 0;
    int unavailabilityShows = 0;
    std::optional<ServerModel> shownLocation;

Q_SIGNALS:
    void statusChanged(VPNManagerStatus status);
    void serverListChanged();
};

// Takes the place of the interface's alerts: records their texts.
class RecordingAlerts final : public AlertPresenter
{
public:
    RecordingAlerts();
    ~RecordingAlerts() override;
    Q_DISABLE_COPY_MOVE(RecordingAlerts)

    void showNetworkAlert(std::function<void()> completion) override;
    void showAlert(const QString &text, ResponseHandler handler) override;
    void showConfirmationAlert(const QString &title, const QString &message,
                               ResponseHandler handler) override;

    QStringList texts;
};

// What a substitute tunnel manager was asked to do; outlives the tunnel manager itself.
struct TunnelRecord
{
    std::optional<VPNConnectionStatus> status = VPNConnectionStatus::disconnected;
    QList<VPNSettings> connects;
    QList<TunnelManager::Completion> completions;
    int disconnects = 0;
    bool blockTrafficWhenOff = false;
    // While set, whenBlockSettled keeps its callbacks here, as a block still coming down would.
    bool blockSettling = false;
    QList<std::function<void()>> blockSettledWaiters;
    bool destroyed = false;
    VPNManagerDelegate *delegate = nullptr;
};

// A tunnel manager that holds whatever system status the test sets (the daemon cannot be made to
// stay disconnecting or reasserting on demand) and records the calls.
class HeldStatusTunnel final : public TunnelManager
{
public:
    explicit HeldStatusTunnel(std::shared_ptr<TunnelRecord> record);
    ~HeldStatusTunnel() override;

    void setDelegate(VPNManagerDelegate *delegate) override;
    std::optional<VPNConnectionStatus> connectionStatus() const override;
    void connect(const VPNSettings &settings, Completion completion) override;
    void disconnect() override;
    void setBlockTrafficWhenOff(bool block) override;
    void whenBlockSettled(std::function<void()> then) override;

private:
    std::shared_ptr<TunnelRecord> m_record;
};

// What the server list manager and orchestrator tests start each case from: the sandbox backend, a
// signed-in session, and a coordinator (not configured yet) that reports to a recording main screen
// and alerts and runs a held-status tunnel. A test class derives from it and calls it from its slots.
class CoordinatorFixture
{
protected:
    CoordinatorFixture() = default;
    ~CoordinatorFixture() = default;
    Q_DISABLE_COPY_MOVE(CoordinatorFixture)

    // From initTestCase: starts the backend on the orchestrator data and points the client at it.
    void startBackend();
    // From cleanupTestCase.
    void stopBackend();
    // From init: backend, settings and session back to the start, signed in with the code, and a new
    // coordinator with a fresh screen, alerts and tunnel.
    void signInWithNewCoordinator(const QString &code);
    // From cleanup: the coordinator first, then the screen and alerts it reported to.
    void releaseAll();

    // The coordinator and its orchestrator go; replies still on their way then find nothing.
    void releaseCoordinator();
    // Configures the coordinator with the screen, which makes its orchestrator.
    void configure();
    // The same, and waits for the server list the new orchestrator fetches.
    void configureAndWaitForFetch();

    VPNHelper *orchestrator() const;
    ServersHelper *helper() const;

    SandboxBackend m_backend;
    std::unique_ptr<GlobalVPNService> m_coordinator;
    std::unique_ptr<RecordingMainScreen> m_screen;
    std::unique_ptr<RecordingAlerts> m_alerts;
    std::shared_ptr<TunnelRecord> m_tunnel;
};

} // namespace OrchestratorTest
