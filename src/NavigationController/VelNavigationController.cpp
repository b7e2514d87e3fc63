#include "VelNavigationController.h"

#include "CustomUI/CachedDropShadowEffect.h"
#include "CustomUI/VelProgressHUD.h"
#include "NavigationController/VelViewController.h"
#include "base/NotificationCenter.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"
#include "storage/UserDataManager.h"

#include <QPalette>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

constexpr int shadowOffset = 10;
constexpr int shadowBlurRadius = 20;

// Ends the stored session: both tokens and the access code are forgotten.
void endStoredSession()
{
    UserDataManager::shared().clearSession();
}

} // namespace

VelNavigationController::VelNavigationController(std::unique_ptr<VelViewController> root,
                                                 ScreenFactory loginScreenFactory, QWidget *parent)
    : QWidget(parent)
    , m_loginScreenFactory(std::move(loginScreenFactory))
{
    Q_ASSERT(root);
    QPalette background = palette();
    background.setColor(QPalette::Window, NamedColors::color(u"BackgroundWhite"));
    setPalette(background);
    setAutoFillBackground(true);

    VelViewController *screen = root.release();
    screen->setParent(this);
    screen->m_navigationController = this;
    screen->setGeometry(rect());
    screen->show();
    m_stackViewControllers.push_back(screen);

    // Direct: the session is cleared on the thread that found it rejected.
    NotificationCenter::observe(&NotificationCenter::unauthorized, this, [this] { didUserUnauthorized(); });
}

VelNavigationController::~VelNavigationController() = default;

void VelNavigationController::push(std::unique_ptr<VelViewController> screen,
                                   std::function<void()> completion)
{
    VelViewController *incoming = screen.release();
    incoming->setParent(this);
    incoming->m_navigationController = this;
    incoming->setGeometry(trailingEdgeX(), 0, width(), height());
    incoming->show();
    incoming->raise();
    m_arriving.push_back(incoming);

    QPropertyAnimation *animation = slide(incoming, trailingEdgeX(), 0);
    connect(animation, &QAbstractAnimation::finished, this,
            [this, incoming, completion = std::move(completion)] {
                std::erase(m_arriving, incoming);
                if (completion)
                    completion();
                // A new root may have been set meanwhile (even by the completion): this screen is gone then.
                if (!isShownHere(incoming))
                    return;
                if (!m_stackViewControllers.empty())
                    m_stackViewControllers.back()->hide();
                m_stackViewControllers.push_back(incoming);
            });
}

void VelNavigationController::pop()
{
    std::vector<VelViewController *> staying;
    std::copy_if(m_stackViewControllers.begin(), m_stackViewControllers.end(), std::back_inserter(staying),
                 [this](VelViewController *screen) { return !m_leaving.contains(screen); });
    if (staying.size() < 2)
        return;

    VelViewController *top = staying.back();
    staying[staying.size() - 2]->show();
    m_leaving.insert(top);

    QPropertyAnimation *animation = slide(top, top->x(), trailingEdgeX());
    connect(animation, &QAbstractAnimation::finished, this, [this, top] {
        // The screen that slid out leaves the stack, wherever later pushes have put it.
        m_leaving.remove(top);
        if (!isShownHere(top))
            return;
        std::erase(m_stackViewControllers, top);
        takeOff(top);
    });
}

VelViewController *VelNavigationController::topScreen() const
{
    if (!m_arriving.empty())
        return m_arriving.back();
    return m_stackViewControllers.empty() ? nullptr : m_stackViewControllers.back();
}

void VelNavigationController::setRoot(std::unique_ptr<VelViewController> screen)
{
    m_stackViewControllers.clear();
    m_leaving.clear();
    m_arriving.clear();
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (auto *replaced = qobject_cast<VelViewController *>(child))
            takeOff(replaced);
        else
            child->deleteLater();
    }
    push(std::move(screen));
}

void VelNavigationController::didUserUnauthorized()
{
    endStoredSession();
    QMetaObject::invokeMethod(this, &VelNavigationController::showLoginAfterSessionEnded,
                              Qt::QueuedConnection);
}

// Requests that were under way together are all rejected together: only the first of their
// "Unauthorized" slides a login screen in, and the later ones leave it, and what is typed into it, alone.
void VelNavigationController::showLoginAfterSessionEnded()
{
    if (!m_loginScreenFactory || (m_sessionEndedLogin && topScreen() == m_sessionEndedLogin))
        return;
    std::unique_ptr<VelViewController> login = m_loginScreenFactory();
    m_sessionEndedLogin = login.get();
    setRoot(std::move(login));
    // Without a word the user would take it for a fault of the client.
    log(QStringLiteral("session ended - the service did not renew it"));
    VelProgressHUD::shared().showMessage(localized(QStringLiteral("alert_session_ended")));
}

void VelNavigationController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (VelViewController *screen : m_stackViewControllers) {
        if (!m_leaving.contains(screen))
            screen->setGeometry(rect());
    }
}

QPropertyAnimation *VelNavigationController::slide(VelViewController *screen, int fromX, int toX)
{
    auto *shadow = new CachedDropShadowEffect(screen);
    shadow->setColor(NamedColors::color(u"Shadow"));
    shadow->setBlurRadius(shadowBlurRadius);
    // The shadow falls on the edge that leads into the screen below.
    shadow->setOffset(isRightToLeft() ? shadowOffset : -shadowOffset, 0);
    screen->setGraphicsEffect(shadow);

    auto *animation = new QPropertyAnimation(screen, "geometry", screen);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(QRect(fromX, 0, width(), height()));
    animation->setEndValue(QRect(toX, 0, width(), height()));
    // The shadow only shows while the screen does not cover the whole view.
    connect(animation, &QAbstractAnimation::finished, screen,
            [screen] { screen->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

int VelNavigationController::trailingEdgeX() const
{
    return isRightToLeft() ? -width() : width();
}

bool VelNavigationController::isShownHere(const VelViewController *screen) const
{
    return screen->m_navigationController == this;
}

// Released once control is back in the event loop: the screen may be the one whose slot got us here.
void VelNavigationController::takeOff(VelViewController *screen)
{
    screen->m_navigationController = nullptr;
    screen->hide();
    screen->deleteLater();
}
