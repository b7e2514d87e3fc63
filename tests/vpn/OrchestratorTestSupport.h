#pragma once

#include "app/GlobalVPNServiceDelegate.h"
#include "diagnostics/AlertPresenter.h"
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

    QList<VPNManagerStatus> statuses;
    int serverListChanges = 0;
    int progressShows = 0;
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
    int disconnects = 0;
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

private:
    std::shared_ptr<TunnelRecord> m_record;
};

} // namespace OrchestratorTest
