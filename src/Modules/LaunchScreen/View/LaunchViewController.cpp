/*
 * Runs the launch screen's one routing decision: on first show it waits half a second and then for
 * the session store, and then sends the user to the login or main screen. A stored code is checked
 * with the backend before the main screen is chosen. Each outcome ends in showScreen, which pushes
 * whatever the matching builder makes.
 */
#include "LaunchViewController.h"

#include "Modules/LaunchScreen/View/LaunchView.h"
#include "Modules/Screens.h"
#include "NavigationController/VelNavigationController.h"
#include "api/AuthService.h"
#include "api/CodeCheckFailure.h"
#include "diagnostics/LogService.h"
#include "storage/UserDataManager.h"

#include <QPointer>
#include <QTimer>

std::unique_ptr<VelViewController> Screens::makeLaunchScreen()
{
    return std::make_unique<LaunchViewController>();
}

LaunchViewController::LaunchViewController()
    : LaunchViewController(&Screens::makeLoginScreen, &Screens::makeMainScreen)
{}

LaunchViewController::LaunchViewController(ScreenBuilder loginScreenBuilder, ScreenBuilder mainScreenBuilder,
                                           QWidget *parent)
    : LaunchViewController(UserDataManager::shared(), std::move(loginScreenBuilder),
                           std::move(mainScreenBuilder), parent)
{}

LaunchViewController::LaunchViewController(UserDataManager &session, ScreenBuilder loginScreenBuilder,
                                           ScreenBuilder mainScreenBuilder, QWidget *parent)
    : VelViewController(parent)
    , m_session(session)
    , m_mainView(new LaunchView(this))
    , m_loginScreenBuilder(std::move(loginScreenBuilder))
    , m_mainScreenBuilder(std::move(mainScreenBuilder))
{
    setObjectName(QStringLiteral("LaunchViewController"));
}

LaunchViewController::~LaunchViewController() = default;

// The first show is when the screen's view has come up: the routing starts from there, once.
void LaunchViewController::showEvent(QShowEvent *event)
{
    VelViewController::showEvent(event);
    // Only the first show starts the routing; any later show returns here.
    if (m_routingStarted)
        return;
    m_routingStarted = true;
    // The timer is tied to this controller, so it does not fire once the controller is gone.
    QTimer::singleShot(routingDelay, this, [this] { m_session.whenLoaded(this, [this] { route(); }); });
}

void LaunchViewController::resizeEvent(QResizeEvent *event)
{
    VelViewController::resizeEvent(event);
    // The view is placed by hand to fill the controller; there is no layout.
    m_mainView->setGeometry(rect());
}

void LaunchViewController::route()
{
    const std::optional<QString> code = m_session.storedCode();
    // A missing code and an empty one are treated alike, so neither reaches the backend.
    if (!code || code->isEmpty()) {
        log(QStringLiteral("no stored access code - showing the login screen"));
        showScreen(m_loginScreenBuilder);
        return;
    }
    // The answer may come after the controller is deleted; the guarded pointer is then null and
    // the callbacks do nothing.
    const QPointer<LaunchViewController> self(this);
    AuthService::shared().verifyCode(
        *code,
        [self](const CodeResponseModel &record) {
            if (self)
                self->didRetrieveCode(record);
        },
        [self](const CodeCheckFailure &failure) {
            if (self)
                self->didFailRetrievingCode(failure);
        });
}

void LaunchViewController::didRetrieveCode(const CodeResponseModel &record)
{
    if (!record.isActive) {
        log(QStringLiteral("stored access code check at start failed - the code is not active"));
        showScreen(m_loginScreenBuilder);
        return;
    }
    // The record is stored before the main screen is built, so it is already in the session store
    // when that screen is made.
    m_session.setCodeData(record);
    showScreen(m_mainScreenBuilder);
}

// The reason only: the line never names the code.
void LaunchViewController::didFailRetrievingCode(const CodeCheckFailure &failure)
{
    log(QStringLiteral("stored access code check at start failed - ") + failure.logLine());
    showScreen(m_loginScreenBuilder);
}

// The launch screen may have been replaced while the code was being checked; then nothing follows.
void LaunchViewController::showScreen(const ScreenBuilder &builder)
{
    VelNavigationController *navigation = navigationController();
    // An empty builder is skipped, as is a missing navigation controller.
    if (!navigation || !builder)
        return;
    navigation->push(builder());
}
