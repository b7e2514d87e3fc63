#include "LaunchViewController.h"

#include "Modules/LaunchScreen/View/LaunchView.h"
#include "Modules/Screens.h"
#include "NavigationController/VelNavigationController.h"
#include "api/AuthService.h"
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
    : VelViewController(parent)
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
    if (m_routingStarted)
        return;
    m_routingStarted = true;
    QTimer::singleShot(routingDelay, this, &LaunchViewController::route);
}

void LaunchViewController::resizeEvent(QResizeEvent *event)
{
    VelViewController::resizeEvent(event);
    m_mainView->setGeometry(rect());
}

void LaunchViewController::route()
{
    const std::optional<QString> code = UserDataManager::shared().storedCode();
    if (!code || code->isEmpty()) {
        showScreen(m_loginScreenBuilder);
        return;
    }
    const QPointer<LaunchViewController> self(this);
    AuthService::shared().verifyCode(
        *code,
        [self](const CodeResponseModel &record) {
            if (self)
                self->didRetrieveCode(record);
        },
        [self](const CodeCheckFailure &) {
            if (self)
                self->showScreen(self->m_loginScreenBuilder);
        });
}

void LaunchViewController::didRetrieveCode(const CodeResponseModel &record)
{
    if (!record.isActive) {
        showScreen(m_loginScreenBuilder);
        return;
    }
    UserDataManager::shared().setCodeData(record);
    showScreen(m_mainScreenBuilder);
}

// The launch screen may have been replaced while the code was being checked; then nothing follows.
void LaunchViewController::showScreen(const ScreenBuilder &builder)
{
    VelNavigationController *navigation = navigationController();
    if (!navigation || !builder)
        return;
    navigation->push(builder());
}
