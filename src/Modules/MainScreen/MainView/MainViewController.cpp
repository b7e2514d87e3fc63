/*
 * Drives the main screen: it fills MainView from the stored session and reacts to tunnel status,
 * server list, ping and location updates. It also turns button presses into navigation, clipboard
 * copies, connection toggles and logout. Setup waits for the event loop: viewDidLoad fetches the
 * location, subscribes to pings, wires the buttons, shows the code, passes the screen to
 * GlobalVPNService::configure and shows the time left. Delayed work for a tunnel status hangs off
 * m_statusSteps, so the next status cancels it. Location requests carry m_locationGeneration, so
 * replies from an abandoned tunnel are dropped.
 */
#include "MainViewController.h"

#include "CustomUI/ConnectButton.h"
#include "CustomUI/ConnectionProgressView.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/ProgressBar.h"
#include "CustomUI/SelectLocationButton.h"
#include "CustomUI/SignalView.h"
#include "CustomUI/VelProgressHUD.h"
#include "Modules/MainScreen/MainView/MainView.h"
#include "Modules/MainScreen/MainView/MakeQRImage.h"
#include "Modules/QRCodeScreen/View/QRCodeViewController.h"
#include "Modules/Screens.h"
#include "NavigationController/VelNavigationController.h"
#include "WindowController/AlertHelper.h"
#include "api/InfoService.h"
#include "app/GlobalVPNService.h"
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "ping/PingManager.h"
#include "resources/Localization.h"
#include "storage/UserDataManager.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace {

constexpr qint64 secondsPerHour = 3600;

// Connected, connecting and reconnecting all count as an active tunnel: the connect button shows
// its off icon for them, and logout turns such a tunnel off.
bool isTunnelUpOrComingUp(VPNManagerStatus status)
{
    return status == VPNManagerStatus::connected || status == VPNManagerStatus::connecting ||
           status == VPNManagerStatus::reconnecting;
}

// While the tunnel goes down or comes back, the detector may see either address: it is not shown.
bool isAddressUncertain(std::optional<VPNManagerStatus> status)
{
    // With no status yet the optional is empty and compares unequal to both, so the address is
    // accepted.
    return status == VPNManagerStatus::reconnecting || status == VPNManagerStatus::disconnecting;
}

// Disconnected and both certificate states show as unsecured; each other status has a pill state
// of its own.
ConnectionProgressViewState pillStateFor(VPNManagerStatus status)
{
    switch (status) {
    case VPNManagerStatus::connected:
        return ConnectionProgressViewState::secure;
    case VPNManagerStatus::connecting:
        return ConnectionProgressViewState::connecting;
    case VPNManagerStatus::reconnecting:
        return ConnectionProgressViewState::reconnecting;
    case VPNManagerStatus::disconnecting:
        return ConnectionProgressViewState::disconnecting;
    case VPNManagerStatus::disconnected:
    case VPNManagerStatus::noCertificate:
    case VPNManagerStatus::noCertificateSettings:
        break;
    }
    return ConnectionProgressViewState::unsecured;
}

// Reconnecting looks the same as connecting on the button; the other statuses map as they do for
// the pill.
ConnectButton::Tunnel buttonTunnel(VPNManagerStatus status)
{
    switch (status) {
    case VPNManagerStatus::connected:
        return ConnectButton::Tunnel::connected;
    case VPNManagerStatus::connecting:
    case VPNManagerStatus::reconnecting:
        return ConnectButton::Tunnel::connecting;
    case VPNManagerStatus::disconnecting:
        return ConnectButton::Tunnel::disconnecting;
    case VPNManagerStatus::disconnected:
    case VPNManagerStatus::noCertificate:
    case VPNManagerStatus::noCertificateSettings:
        break;
    }
    return ConnectButton::Tunnel::disconnected;
}

std::optional<ServerModel> selectedServer()
{
    // There is no server while the VPN helper or its server list is absent.
    const VPNHelper *orchestrator = GlobalVPNService::shared().vpnHelper();
    if (orchestrator == nullptr || orchestrator->serversHelper() == nullptr)
        return std::nullopt;
    return orchestrator->serversHelper()->selectedServer();
}

template <typename Button, typename Handler>
void onTriggered(Button *button, MainViewController *screen, Handler handler)
{
    // The screen is the receiver, so the handler runs on it and the connection ends when the
    // screen is destroyed.
    QObject::connect(button, &Button::triggered, screen, handler);
}

} // namespace

std::unique_ptr<VelViewController> Screens::makeMainScreen()
{
    return std::make_unique<MainViewController>();
}

MainViewController::MainViewController()
    : MainViewController(UserDataManager::shared())
{}

MainViewController::MainViewController(UserDataManager &session)
    : m_session(session)
    , m_mainView(new MainView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mainView);
    // Deferred to the event loop, so setup runs once construction has returned.
    QTimer::singleShot(0, this, &MainViewController::viewDidLoad);
}

MainViewController::~MainViewController() = default;

void MainViewController::viewDidLoad()
{
    getLocation();
    NotificationCenter::observe(&NotificationCenter::newPings, this,
                                &MainViewController::didPingServersComplited);
    connectActions();
    showCode();
    GlobalVPNService::shared().configure(this);
    showRemainingTime();
}

void MainViewController::connectActions()
{
    onTriggered(m_mainView->connectButton(), this, &MainViewController::didConnectButtonTapped);
    onTriggered(m_mainView->selectLocationButton(), this, &MainViewController::didSelectButtonTapped);
    onTriggered(m_mainView->settingButton(), this, &MainViewController::didSettingsButtonTapped);
    onTriggered(m_mainView->logoutButton(), this, &MainViewController::didLogoutButtonTapped);
    onTriggered(m_mainView->copyCodeButton(), this, &MainViewController::didCopyCodeButtonTapped);
    onTriggered(m_mainView->copyIpAddressButton(), this, &MainViewController::didCopyIpAddressButtonTapped);
    onTriggered(m_mainView->qrCodeButton(), this, &MainViewController::didQRCodeButtonTapped);
    onTriggered(m_mainView->shareButton(), this, &MainViewController::didShareButtonTapped);
    onTriggered(m_mainView->storeButton(), this, &MainViewController::didBuyButtonTapped);
}

void MainViewController::showCode()
{
    const std::optional<QString> code = m_session.storedCode();
    // Without a stored code the label and the QR button keep what they showed.
    if (!code)
        return;
    const QPointer<IconButton> button(m_mainView->qrCodeButton());
    // The QR image is drawn after the relayout below has given the button its size, and at the
    // button's pixel ratio. With the button as timer context, the job is dropped if the button is
    // gone.
    QTimer::singleShot(0, button, [button, text = *code] {
        const QImage image = makeQRImage(text, button->size(), button->devicePixelRatioF());
        button->setPixmap(QPixmap::fromImage(image));
    });
    m_mainView->codeLabel()->setText(*code);
    m_mainView->relayout();
}

void MainViewController::showRemainingTime()
{
    const std::optional<CodeResponseModel> record = m_session.codeData();
    std::optional<Remaining> remaining;
    // The label is emptied when there is no record, no end date, or when either time is invalid.
    if (record && record->activeTill)
        remaining = remainingTime(QDateTime::currentDateTime(), *record->activeTill);
    m_mainView->remainingLabel()->setText(
        remaining ? localized(QStringLiteral("text_remaining")).arg(remaining->days).arg(remaining->hours)
                  : QString());
    m_mainView->relayout();
}

std::optional<MainViewController::Remaining> MainViewController::remainingTime(const QDateTime &now,
                                                                               const QDateTime &till)
{
    if (!now.isValid() || !till.isValid())
        return std::nullopt;
    // An expired subscription swaps the ends so the count runs forward, then both numbers turn
    // negative: one that ended one day and two hours ago gives {−1, −2}.
    const bool passed = till < now;
    const QDateTime from = (passed ? till : now).toLocalTime();
    const QDateTime to = (passed ? now : till).toLocalTime();
    // Calendar days, so a day across a daylight-saving change still counts as one.
    qint64 days = from.secsTo(to) / (24 * secondsPerHour);
    // The division counts 24-hour blocks and the loops correct it to calendar days. Three calendar
    // days that include a 23-hour day last 71 hours; 71 / 24 gives 2, and the first loop raises it
    // to 3. Two days including a 25-hour day plus 23.5 hours is 72.5 hours; the division gives 3,
    // and the second loop lowers it to 2.
    while (from.addDays(days + 1) <= to)
        ++days;
    while (days > 0 && from.addDays(days) > to)
        --days;
    // The hours left after the whole days are truncated: 3 days and 4.5 hours gives {3, 4}.
    const qint64 hours = from.addDays(days).secsTo(to) / secondsPerHour;
    const qint64 sign = passed ? -1 : 1;
    return Remaining{sign * days, sign * hours};
}

QPixmap MainViewController::flagImage(const QString &countryCode)
{
    const auto isCapital = [](QChar letter) {
        return letter >= u'A' && letter <= u'Z';
    };
    // Only two capital ASCII letters name a flag resource; anything else, or a missing file,
    // yields a null pixmap.
    if (countryCode.size() != 2 || !isCapital(countryCode.at(0)) || !isCapital(countryCode.at(1)))
        return {};
    // Read as the PNG it is: left to guess, the reader would load every image plugin to ask it first.
    QImageReader reader(QStringLiteral(":/flags/%1.png").arg(countryCode), "png");
    reader.setAutoDetectImageFormat(false);
    QPixmap flag = QPixmap::fromImage(reader.read());
    if (!flag.isNull())
        flag.setDevicePixelRatio(qreal(flag.width()) / MainView::flagSize.width());
    return flag;
}

void MainViewController::vpnStatusDidChange(VPNManagerStatus status)
{
    // Read before setConnected below, so it reflects the previous status.
    const bool wasConnected = m_mainView->isConnected();
    m_status = status;
    // Leaving connected for any other status drops the address seen through the tunnel at once.
    if (wasConnected && status != VPNManagerStatus::connected)
        forgetTunnelAddress();
    const bool active = isTunnelUpOrComingUp(status);
    ConnectButton *button = m_mainView->connectButton();
    button->setConnected(active);
    button->setConnecting(active);
    button->onImageView()->setImageName(active ? QStringLiteral("off_icon") : QStringLiteral("on_icon"));
    button->setTunnel(buttonTunnel(status));
    // The cases below may restart or stop the spinner, either now or after a delay.
    setSpinnerRunning(active);
    m_mainView->setConnected(status == VPNManagerStatus::connected);

    ConnectionProgressView *pill = m_mainView->progressView();
    const ConnectionProgressViewState pillState = pill->state();
    QObject *steps = restartStatusSteps();
    switch (status) {
    case VPNManagerStatus::connected:
        // The pill is touched only when its state differs.
        if (pillState != ConnectionProgressViewState::secure)
            pill->applyState(ConnectionProgressViewState::secure);
        // The address is fetched again after locationRefreshDelay, now through the tunnel. The bar
        // fills to step 2, and after barHideDelay it hides and returns to half, ready for the next
        // connection.
        QTimer::singleShot(locationRefreshDelay, steps, [this] { getLocation(); });
        setSpinnerRunning(true);
        showProgressStep(2, QStringLiteral("ConnectProgressBar-Configurating"));
        setBarValue(1.0);
        QTimer::singleShot(barHideDelay, steps, [this] {
            m_mainView->setProgressBarVisible(false);
            setBarValue(0.5);
        });
        break;
    case VPNManagerStatus::connecting:
    case VPNManagerStatus::reconnecting:
        if (pillState != pillStateFor(status))
            pill->applyState(pillStateFor(status));
        // Even these immediate steps go through a zero timer tied to steps, so a status arriving
        // in the same pass cancels them.
        QTimer::singleShot(0, steps, [this, status] {
            setSpinnerRunning(true);
            m_mainView->setProgressBarVisible(true);
            setBarValue(0.5);
            showProgressStep(1, status == VPNManagerStatus::reconnecting
                                    ? QStringLiteral("status_reconnecting")
                                    : QStringLiteral("status_connecting"));
        });
        break;
    case VPNManagerStatus::disconnected:
        // The location is fetched again only on entering unsecured, not on repeated disconnected
        // statuses.
        if (pillState != ConnectionProgressViewState::unsecured) {
            pill->applyState(ConnectionProgressViewState::unsecured);
            // The address shown was the tunnel's (or is about to stop being the machine's own).
            QTimer::singleShot(locationRefreshDelay, steps, [this] { getLocation(); });
        }
        QTimer::singleShot(barHideDelay, steps, [this] {
            setSpinnerRunning(false);
            m_mainView->setProgressBarVisible(false);
        });
        break;
    case VPNManagerStatus::disconnecting:
        if (pillState != ConnectionProgressViewState::disconnecting)
            pill->applyState(ConnectionProgressViewState::disconnecting);
        QTimer::singleShot(0, steps, [this] { setSpinnerRunning(true); });
        break;
    case VPNManagerStatus::noCertificate:
    // Only the button updates above apply here; the pill keeps its state, while the previous
    // status's pending steps are still cancelled.
    case VPNManagerStatus::noCertificateSettings:
        break;
    }
}

// The delayed steps of a status belong to it alone: a later status drops those still pending, so a
// connecting that follows a disconnected at once is not undone by the disconnected's hiding 0.2 s on.
QObject *MainViewController::restartStatusSteps()
{
    // Deleting the holder cancels every timer that used it as context; the new holder is a child
    // of the screen and goes with it.
    delete m_statusSteps;
    m_statusSteps = new QObject(this);
    return m_statusSteps;
}

void MainViewController::serverListDidChange()
{
    // With no selection the button keeps its server; the HUD from showServerListProgress is hidden
    // either way.
    if (const std::optional<ServerModel> server = selectedServer())
        m_mainView->selectLocationButton()->setServerModel(*server);
    VelProgressHUD::shared().hide(true);
}

void MainViewController::setSelectedLocationServer(const ServerModel &server)
{
    m_mainView->selectLocationButton()->setServerModel(server);
}

void MainViewController::showServerListProgress()
{
    VelProgressHUD::shared().showProgress();
}

void MainViewController::serverListUnavailable()
{
    VelProgressHUD::shared().showMessage(localized(QStringLiteral("alert_server_list_unavailable")));
}

void MainViewController::didPingServersComplited()
{
    const std::optional<ServerModel> server = selectedServer();
    if (!server)
        return;
    // The first ping whose id matches the selected server sets the signal level; without a match
    // the level stays as it was.
    for (const ServerPingModel &ping : PingManager::instance().pings()) {
        if (ping.id == server->id) {
            m_mainView->selectLocationButton()->signalLevelView()->setSignalLevel(ping.signalLevel);
            return;
        }
    }
}

// The address seen through a tunnel that no longer carries traffic is not the user's address now;
// answers still on their way from then are dropped too.
void MainViewController::forgetTunnelAddress()
{
    // Requests made before this point carry the old generation, so getLocation's handler ignores
    // their replies.
    ++m_locationGeneration;
    didFailLocation();
}

void MainViewController::getLocation()
{
    const QPointer<MainViewController> screen(this);
    InfoService::shared().detectLocation(
        [screen, generation = m_locationGeneration](const LocationResponseModel &location) {
            // A success counts only while the screen exists, no tunnel change has happened since
            // the request, and the tunnel is neither reconnecting nor disconnecting. A failure
            // clears the block whatever the generation.
            if (screen && generation == screen->m_locationGeneration && !isAddressUncertain(screen->m_status))
                screen->didReceiveLocation(location);
        },
        [screen](const ApiError &) {
            if (screen)
                screen->didFailLocation();
        });
}

void MainViewController::didReceiveLocation(const LocationResponseModel &location)
{
    std::printf("Got IP address: %s\n", qPrintable(location.ip));
    std::fflush(stdout);
    m_mainView->ipAddressLabel()->setText(location.ip);
    // The address is passed to GlobalVPNService as well as shown; didFailLocation passes an empty
    // string.
    GlobalVPNService::shared().setPublicAddress(location.ip);
    m_mainView->yourAddressLocationLabel()->setText(location.country + QStringLiteral(", ") + location.city);
    m_mainView->yourLocationFlagImageView()->setPixmap(flagImage(location.countryCode));
    m_mainView->setAddressBlockVisible(true);
    // Laid out again because the new texts and flag change the widths in the address block.
    m_mainView->relayout();
}

void MainViewController::didFailLocation()
{
    m_mainView->ipAddressLabel()->clear();
    GlobalVPNService::shared().setPublicAddress(QString());
    m_mainView->yourAddressLocationLabel()->clear();
    m_mainView->setAddressBlockVisible(false);
}

void MainViewController::didConnectButtonTapped()
{
    if (VPNHelper *orchestrator = GlobalVPNService::shared().vpnHelper())
        orchestrator->toggleConnection();
}

void MainViewController::didSelectButtonTapped()
{
    SelectLocationButton *button = m_mainView->selectLocationButton();
    VelNavigationController *navigation = navigationController();
    if (navigation == nullptr)
        return;
    // Disabled so a second press cannot push a second list; the callback given to push re-enables
    // it if the button still exists.
    button->setEnabled(false);
    const QPointer<SelectLocationButton> sender(button);
    navigation->push(Screens::makeServersScreen(), [sender] {
        if (sender)
            sender->setEnabled(true);
    });
}

void MainViewController::didSettingsButtonTapped()
{
    IconButton *button = m_mainView->settingButton();
    VelNavigationController *navigation = navigationController();
    if (navigation == nullptr)
        return;
    // The tray's settings item may have pushed one a moment ago.
    if (const VelViewController *top = navigation->topScreen();
        top != nullptr && top->inherits("SettingsViewController"))
        return;
    // The same guard against a double push as for the server list.
    button->setEnabled(false);
    const QPointer<IconButton> sender(button);
    navigation->push(Screens::makeSettingsScreen(), [sender] {
        if (sender)
            sender->setEnabled(true);
    });
}

void MainViewController::didLogoutButtonTapped()
{
    const QPointer<MainViewController> screen(this);
    AlertHelper::shared().showConfirmationAlert(window(), localized(QStringLiteral("alert_leave")), QString(),
                                                [screen](AlertResponse response) {
                                                    // Logout runs only for the second button, and only
                                                    // if the screen still exists when the alert answers.
                                                    if (screen && response == AlertResponse::secondButton)
                                                        screen->logout();
                                                });
}

void MainViewController::logout()
{
    // Order: the session is cleared before the login screen becomes root, the tunnel is turned off
    // only if it is up or coming up, and didLogout is posted last.
    m_mainView->logoutButton()->setEnabled(false);
    m_session.clearSession();
    if (VelNavigationController *navigation = navigationController())
        navigation->setRoot(Screens::makeLoginScreen());
    if (VPNHelper *orchestrator = GlobalVPNService::shared().vpnHelper()) {
        const std::optional<VPNManagerStatus> status = orchestrator->vpnStatus();
        if (status && isTunnelUpOrComingUp(*status))
            orchestrator->toggleConnection();
    }
    NotificationCenter::instance().post(QString(NotificationName::didLogout));
}

void MainViewController::didCopyCodeButtonTapped()
{
    const QString code = m_mainView->codeLabel()->text();
    VelProgressHUD::shared().showMessage(localized(QStringLiteral("code_copied")));
    copyToClipboard(code);
    after(locationRefreshDelay, &MainViewController::getLocation);
}

void MainViewController::didCopyIpAddressButtonTapped()
{
    const QString address = m_mainView->ipAddressLabel()->text();
    VelProgressHUD::shared().showMessage(localized(QStringLiteral("ip_copied")));
    copyToClipboard(address);
}

void MainViewController::didQRCodeButtonTapped()
{
    // With no stored code the sheet gets an empty string.
    auto *sheet = new QRCodeViewController(m_session.storedCode().value_or(QString()), window());
    sheet->present();
}

void MainViewController::didShareButtonTapped()
{
    VelProgressHUD::shared().showMessage(localized(QStringLiteral("Connect-App-link")) + QLatin1Char(' ') +
                                         localized(QStringLiteral("copied")));
    copyToClipboard(localized(QStringLiteral("share_url")));
}

void MainViewController::didBuyButtonTapped()
{
    openSubscriptionPage();
}

void MainViewController::setSpinnerRunning(bool running)
{
    m_mainView->connectButton()->setSpinnerRunning(running);
}

void MainViewController::setBarValue(qreal value)
{
    m_mainView->prgressBar()->setCurrentValue(value);
}

void MainViewController::showProgressStep(int step, const QString &statusKey)
{
    // The localized format takes the step number as %1 and the translated status as %2.
    m_mainView->progressBarLabel()->setText(
        localized(QStringLiteral("status_formated_lable")).arg(step).arg(localized(statusKey)));
}

void MainViewController::copyToClipboard(const QString &text)
{
    // Plain text only, replacing whatever the clipboard held.
    auto *data = new QMimeData;
    data->setText(text);
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void MainViewController::openSubscriptionPage()
{
    const QUrl url(localized(QStringLiteral("subscription_url")), QUrl::StrictMode);
    // Nothing opens unless the localized text parses strictly as a valid URL with a scheme.
    if (url.isValid() && !url.scheme().isEmpty())
        QDesktopServices::openUrl(url);
}

void MainViewController::after(std::chrono::milliseconds delay, void (MainViewController::*step)())
{
    // The screen is the timer's context, so the step is dropped if the screen is destroyed first.
    QTimer::singleShot(delay, this, step);
}
