#pragma once

#include "NavigationController/VelViewController.h"
#include "vpn/GlobalVPNServiceDelegate.h"

#include <QDateTime>
#include <QPixmap>

#include <chrono>
#include <optional>

class MainView;
class QWidget;
class UserDataManager;
struct LocationResponseModel;

// The home of a signed-in user: the tunnel's state (pill, connect button, progress bar), the
// selected server, the public address and location, the access code with copy and QR, the time
// left, and share, purchase, settings and logout. It is the coordinator's delegate, through which the
// orchestrator reports tunnel status and server-list changes.
class MainViewController final : public VelViewController, public GlobalVPNServiceDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainViewController)

public:
    // Delays of the status handling, the address refresh and the bar.
    static constexpr std::chrono::milliseconds locationRefreshDelay{1000};
    static constexpr std::chrono::milliseconds barHideDelay{200};

    // On the application's session store.
    MainViewController();
    explicit MainViewController(UserDataManager &session);
    ~MainViewController() override;

    MainView *mainView() const { return m_mainView; }

    // GlobalVPNServiceDelegate
    void vpnStatusDidChange(VPNManagerStatus status) override;
    void serverListDidChange() override;
    void setSelectedLocationServer(const ServerModel &server) override;
    void showServerListProgress() override;
    void serverListUnavailable() override;

    void getLocation();
    void didPingServersComplited();

    void didConnectButtonTapped();
    void didSelectButtonTapped();
    void didSettingsButtonTapped();
    void didLogoutButtonTapped();
    void didCopyCodeButtonTapped();
    void didCopyIpAddressButtonTapped();
    void didQRCodeButtonTapped();
    void didShareButtonTapped();
    void didBuyButtonTapped();

    // Whole days and the remaining whole hours from `now` to `till` in the local calendar, both
    // negative once `till` has passed.
    struct Remaining
    {
        qint64 days = 0;
        qint64 hours = 0;
    };
    static std::optional<Remaining> remainingTime(const QDateTime &now, const QDateTime &till);

    // The flag of a two-letter upper-case country code, at the size the address block shows it; null
    // for anything else and for a code without a flag.
    static QPixmap flagImage(const QString &countryCode);

private:
    void viewDidLoad();
    void connectActions();
    void showCode();
    void showRemainingTime();
    void didReceiveLocation(const LocationResponseModel &location);
    void didFailLocation();
    void forgetTunnelAddress();
    void logout();
    void setSpinnerRunning(bool running);
    void setBarValue(qreal value);
    void showProgressStep(int step, const QString &statusKey);
    static void copyToClipboard(const QString &text);
    static void openSubscriptionPage();
    void after(std::chrono::milliseconds delay, void (MainViewController::*step)());
    // A fresh owner for the delayed steps of a new status; the previous one goes with its steps.
    QObject *restartStatusSteps();

    UserDataManager &m_session;
    MainView *const m_mainView;
    QObject *m_statusSteps = nullptr;
    std::optional<VPNManagerStatus> m_status;
    // Bumped whenever the shown address stops being true; older detector answers are dropped.
    quint64 m_locationGeneration = 0;
};
