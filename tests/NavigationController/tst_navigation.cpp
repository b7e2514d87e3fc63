/*
 * Tests VelNavigationController's stack of screens under a test AnimationClock. Push and pop slide
 * a screen across, and the stack list changes only when a slide completes, so tests advance the
 * clock to points before, in the middle of and just past duration, then check titles, x positions,
 * visibility and which screens have been deleted. Screens taken off the stack are freed by
 * deferred deletion, which releaseTakenOffScreens runs so that QPointer checks can observe it. The
 * last two tests post the unauthorized notification and check that the session store is wiped and
 * the stack is replaced by the login screen from the navigation's factory. cleanup resets the
 * process-wide overlay, registered window and layout direction that tests change.
 */
#include "AnimationClock.h"
#include "CustomUI/VelProgressHUD.h"
#include "NavigationController/VelNavigationController.h"
#include "NavigationController/VelViewController.h"
#include "TestSupport.h"
#include "WindowController/MainWindowRegistry.h"
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "resources/Localization.h"
#include "storage/UserDataManager.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace {

// A fixed window gives every run the same navigation width, which the slide positions are compared
// against.
constexpr QSize windowSize(387, 656);

// A screen with a coloured top bar and a title, so screenshots show which one is where.
class TestScreen final : public VelViewController
{
public:
    // The object name carries the title, and titles() reads it back to name each stack entry.
    TestScreen(const QString &title, const QColor &accent)
    {
        setObjectName(title);
        setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new QLabel(title, this);
        bar->setAlignment(Qt::AlignCenter);
        bar->setFixedHeight(64);
        bar->setStyleSheet(QStringLiteral("background: %1; color: white; font-size: 18px; font-weight: 600;")
                               .arg(accent.name()));
        auto *body = new QLabel(QStringLiteral("%1 screen").arg(title), this);
        body->setAlignment(Qt::AlignCenter);
        body->setStyleSheet(QStringLiteral("color: #5b6270; font-size: 15px;"));
        layout->addWidget(bar);
        layout->addWidget(body, 1);
    }
};

// The caller owns the screen until push or setRoot takes it; the default accent is used where the
// colour does not matter.
std::unique_ptr<VelViewController> screen(const QString &title, const QColor &accent = QColor(0x2f6fde))
{
    return std::make_unique<TestScreen>(title, accent);
}

// Names the screens in stackViewControllers order, root first; a screen still sliding in is not
// listed yet.
QStringList titles(const VelNavigationController &navigation)
{
    QStringList names;
    for (const VelViewController *screen : navigation.stackViewControllers())
        names.append(screen->objectName());
    return names;
}

// Popped screens and screens dropped by setRoot are deleted only when DeferredDelete events are
// sent, and the QPointer checks after this call rely on that.
void releaseTakenOffScreens()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestNavigation final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void popOnOneScreenDoesNothing();
    void pushCompletesBeforeTheStackChanges();
    void twoQuickPushesBothAnimateInFinishingOrder();
    void popSlidesOutThenReleasesTheScreen();
    void twoQuickPopsTakeTwoScreens();
    void popThatEndsAfterAPushRemovesThePoppedScreen();
    void slidesFollowTheLayoutDirection_data();
    void slidesFollowTheLayoutDirection();
    void setRootLeavesOnlyTheNewScreen();
    void setRootFromAPushCompletion();
    void unauthorizedEndsTheSessionAndShowsLogin();
    void unauthorizedRequestsTogetherSlideOneLogin();

private:
    VelNavigationController *makeNavigation(const QString &rootTitle = QStringLiteral("Root"));
    void saveScreenshot(const QString &name);

    std::unique_ptr<AnimationClock> m_clock;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window once it is added to the window's layout, so cleanup only clears this
    // pointer and never deletes it.
    VelNavigationController *m_navigation = nullptr;
};

void TestNavigation::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestNavigation::init()
{
    m_clock = std::make_unique<AnimationClock>();
}

void TestNavigation::cleanup()
{
    // These are shared across tests: the overlay shown by the unauthorized test, the registered
    // main window, and the layout direction that slidesFollowTheLayoutDirection sets.
    VelProgressHUD::shared().hide(false);
    MainWindowRegistry::setWindow(nullptr);
    m_window.reset();
    m_navigation = nullptr;
    // Taken-off screens are destroyed while the clock they were animated with still exists.
    releaseTakenOffScreens();
    m_clock.reset();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

VelNavigationController *TestNavigation::makeNavigation(const QString &rootTitle)
{
    m_window = std::make_unique<QWidget>();
    m_window->setFixedSize(windowSize);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The lambda builds the "Login" screen that the controller puts up by itself; the unauthorized
    // tests look for that title.
    m_navigation =
        new VelNavigationController(screen(rootTitle), [] { return screen(QStringLiteral("Login")); });
    layout->addWidget(m_navigation);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    return m_navigation;
}

void TestNavigation::saveScreenshot(const QString &name)
{
    // A screenshot is written only when the environment variable names a directory; otherwise
    // nothing happens and no check depends on it.
    const QString directory = qEnvironmentVariable("ULVEX_SCREENSHOT_DIR");
    if (!directory.isEmpty())
        QVERIFY(m_window->grab().save(directory + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void TestNavigation::popOnOneScreenDoesNothing()
{
    VelNavigationController *navigation = makeNavigation();
    QVERIFY(navigation);
    VelViewController *root = navigation->stackViewControllers().front();

    // Popping the only screen changes nothing: the root keeps the full rectangle, stays visible
    // and keeps its navigation controller.
    navigation->pop();
    m_clock->advance(VelNavigationController::duration + 1);

    QCOMPARE(titles(*navigation), QStringList{QStringLiteral("Root")});
    QCOMPARE(root->geometry(), navigation->rect());
    QVERIFY(root->isVisible());
    QCOMPARE(root->navigationController(), navigation);
}

void TestNavigation::pushCompletesBeforeTheStackChanges()
{
    VelNavigationController *navigation = makeNavigation();
    QVERIFY(navigation);
    VelViewController *root = navigation->stackViewControllers().front();
    auto incoming = screen(QStringLiteral("Servers"), QColor(0x1e9e6a));
    VelViewController *pushed = incoming.get();

    int completions = 0;
    // The completion runs before the stack list gains the new screen. Inside it, titles still show
    // only Root, the root is still visible, and the pushed screen is already at x 0.
    navigation->push(std::move(incoming), [&] {
        ++completions;
        QCOMPARE(titles(*navigation), QStringList{QStringLiteral("Root")});
        QVERIFY(root->isVisible());
        QCOMPARE(pushed->x(), 0);
    });
    QCOMPARE(pushed->navigationController(), navigation);
    // The screen is attached to the navigation at once but starts one full width off to the side,
    // out of view.
    QCOMPARE(pushed->x(), navigation->width());

    m_clock->advance(VelNavigationController::duration / 2);
    QVERIFY(pushed->x() > 0 && pushed->x() < navigation->width());
    // A graphics effect is applied for the slide and removed when it ends, as the check at the end
    // shows.
    QVERIFY(pushed->graphicsEffect());
    saveScreenshot(QStringLiteral("navigation-push-mid-slide"));
    QCOMPARE(completions, 0);
    QCOMPARE(titles(*navigation), QStringList{QStringLiteral("Root")});

    // Two steps of duration / 2 and duration / 2 + 1 always end just past duration: with a
    // duration of 301 they are 150 and 151, ending at 301, one past the end only because of the
    // rounding down.
    m_clock->advance(VelNavigationController::duration / 2 + 1);
    QCOMPARE(completions, 1);
    QCOMPARE(titles(*navigation), (QStringList{QStringLiteral("Root"), QStringLiteral("Servers")}));
    QVERIFY(root->isHidden());
    QCOMPARE(pushed->geometry(), navigation->rect());
    QVERIFY(!pushed->graphicsEffect());
}

void TestNavigation::twoQuickPushesBothAnimateInFinishingOrder()
{
    VelNavigationController *navigation = makeNavigation();
    QVERIFY(navigation);
    auto first = screen(QStringLiteral("First"));
    auto second = screen(QStringLiteral("Second"));
    VelViewController *firstScreen = first.get();
    VelViewController *secondScreen = second.get();

    navigation->push(std::move(first));
    // The second push starts 100 after the first. After another 100, the first is 200 along and
    // the second 100, so the second is further from x 0.
    m_clock->advance(100);
    navigation->push(std::move(second));
    m_clock->advance(100);
    QVERIFY(firstScreen->x() > 0 && firstScreen->x() < navigation->width());
    QVERIFY(secondScreen->x() > firstScreen->x());
    QCOMPARE(titles(*navigation), QStringList{QStringLiteral("Root")});

    // This brings the first push to duration + 1 and completes it, while the second is at duration
    // - 99 and still off x 0.
    m_clock->advance(VelNavigationController::duration - 200 + 1);
    QCOMPARE(titles(*navigation), (QStringList{QStringLiteral("Root"), QStringLiteral("First")}));
    QVERIFY(secondScreen->x() > 0);

    // Another 100 brings the second push to duration + 1: it joins the stack on top, and the first
    // screen is hidden under it.
    m_clock->advance(100);
    QCOMPARE(titles(*navigation),
             (QStringList{QStringLiteral("Root"), QStringLiteral("First"), QStringLiteral("Second")}));
    QVERIFY(firstScreen->isHidden());
    QVERIFY(secondScreen->isVisible());
    QCOMPARE(secondScreen->x(), 0);
}

void TestNavigation::popSlidesOutThenReleasesTheScreen()
{
    VelNavigationController *navigation = makeNavigation();
    QVERIFY(navigation);
    VelViewController *root = navigation->stackViewControllers().front();
    navigation->push(screen(QStringLiteral("Logs")));
    m_clock->advance(VelNavigationController::duration + 1);
    // A QPointer becomes null when the screen is deleted, which tells a released screen apart from
    // one that is only hidden.
    QPointer<VelViewController> top = navigation->stackViewControllers().back();

    navigation->pop();
    // The root is shown as soon as the pop starts, so it is visible under the screen sliding out.
    QVERIFY(root->isVisible());
    m_clock->advance(VelNavigationController::duration / 2);
    QVERIFY(top->x() > 0 && top->x() < navigation->width());
    // Mid-pop the stack list still holds both screens; it shrinks only when the slide ends.
    QCOMPARE(navigation->stackViewControllers().size(), 2u);
    saveScreenshot(QStringLiteral("navigation-pop-mid-slide"));

    m_clock->advance(VelNavigationController::duration / 2 + 1);
    QCOMPARE(titles(*navigation), QStringList{QStringLiteral("Root")});
    // At the end of the slide the popped screen is detached from the navigation, but it is deleted
    // only when deferred deletes run.
    QVERIFY(!top->navigationController());
    releaseTakenOffScreens();
    QVERIFY(top.isNull());
}

void TestNavigation::twoQuickPopsTakeTwoScreens()
{
    VelNavigationController *navigation = makeNavigation();
    QVERIFY(navigation);
    navigation->push(screen(QStringLiteral("Second")));
    m_clock->advance(VelNavigationController::duration + 1);
    navigation->push(screen(QStringLiteral("Third")));
    m_clock->advance(VelNavigationController::duration + 1);
    QPointer<VelViewController> second = navigation->stackViewControllers()[1];
    QPointer<VelViewController> third = navigation->stackViewControllers()[2];

    navigation->pop();
    m_clock->advance(50);
    // The second pop starts while the first is still sliding and takes the next screen down. The
    // root becomes visible at once.
    navigation->pop();
    QVERIFY(navigation->stackViewControllers().front()->isVisible());
    // The second pop reaches duration + 1 and the first 51 past its own duration, so both have
    // completed.
    m_clock->advance(VelNavigationController::duration + 1);

    QCOMPARE(titles(*navigation), QStringList{QStringLiteral("Root")});
    releaseTakenOffScreens();
    QVERIFY(second.isNull());
    QVERIFY(third.isNull());
}

void TestNavigation::popThatEndsAfterAPushRemovesThePoppedScreen()
{
    VelNavigationController *navigation = makeNavigation();
    QVERIFY(navigation);
    navigation->push(screen(QStringLiteral("Leaving")));
    m_clock->advance(VelNavigationController::duration + 1);

    navigation->push(screen(QStringLiteral("Arriving")));
    m_clock->advance(100);
    navigation->pop();
    // The push reaches duration + 1 and Arriving joins the stack, while the pop, started 100
    // later, still has 100 to go.
    m_clock->advance(VelNavigationController::duration - 100 + 1);
    QCOMPARE(titles(*navigation),
             (QStringList{QStringLiteral("Root"), QStringLiteral("Leaving"), QStringLiteral("Arriving")}));

    m_clock->advance(100);
    // When the pop ends it removes Leaving, the screen that was on top when the pop began, not
    // Arriving, which is on top now.
    QCOMPARE(titles(*navigation), (QStringList{QStringLiteral("Root"), QStringLiteral("Arriving")}));
    QVERIFY(navigation->stackViewControllers().back()->isVisible());
}

void TestNavigation::slidesFollowTheLayoutDirection_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addColumn<int>("side");
    // side multiplies x: 1 means the screen enters from the right and leaves to the right, -1
    // means from and to the left.
    QTest::newRow("left to right: in from the right, out to the right") << Qt::LeftToRight << 1;
    QTest::newRow("right to left: in from the left, out to the left") << Qt::RightToLeft << -1;
}

void TestNavigation::slidesFollowTheLayoutDirection()
{
    QFETCH(Qt::LayoutDirection, direction);
    QFETCH(int, side);
    QGuiApplication::setLayoutDirection(direction);
    VelNavigationController *navigation = makeNavigation();
    QVERIFY(navigation);
    const int width = navigation->width();
    auto incoming = screen(QStringLiteral("Settings"));
    VelViewController *pushed = incoming.get();

    navigation->push(std::move(incoming));
    // Before any time passes, the pushed screen sits one full width off on the direction's side.
    QCOMPARE(pushed->x(), side * width);
    m_clock->advance(VelNavigationController::duration / 2);
    QVERIFY(side * pushed->x() > 0 && side * pushed->x() < width);
    if (direction == Qt::RightToLeft)
        saveScreenshot(QStringLiteral("navigation-push-right-to-left"));
    m_clock->advance(VelNavigationController::duration / 2 + 1);
    QCOMPARE(pushed->x(), 0);

    navigation->pop();
    m_clock->advance(VelNavigationController::duration / 2);
    QVERIFY(side * pushed->x() > 0 && side * pushed->x() < width);
    m_clock->advance(VelNavigationController::duration / 2);
    QCOMPARE(pushed->x(), side * width);
}

void TestNavigation::setRootLeavesOnlyTheNewScreen()
{
    VelNavigationController *navigation = makeNavigation();
    QVERIFY(navigation);
    navigation->push(screen(QStringLiteral("Main")));
    m_clock->advance(VelNavigationController::duration + 1);
    QPointer<VelViewController> oldRoot = navigation->stackViewControllers()[0];
    QPointer<VelViewController> oldTop = navigation->stackViewControllers()[1];
    // A push still sliding in when the root is replaced never joins the new stack.
    navigation->push(screen(QStringLiteral("Half way")));
    m_clock->advance(100);

    // setRoot empties the stack list at once and hides and detaches every old screen, including
    // the half-way push. The new root joins only after its own slide.
    navigation->setRoot(screen(QStringLiteral("Login")));
    QVERIFY(navigation->stackViewControllers().empty());
    QVERIFY(oldRoot->isHidden());
    QVERIFY(oldTop->isHidden());
    QVERIFY(!oldTop->navigationController());
    releaseTakenOffScreens();
    QVERIFY(oldRoot.isNull());
    QVERIFY(oldTop.isNull());

    m_clock->advance(VelNavigationController::duration + 1);
    QCOMPARE(titles(*navigation), QStringList{QStringLiteral("Login")});
    // Only one VelViewController child is left, so the interrupted push did not survive either.
    QCOMPARE(navigation->findChildren<VelViewController *>(Qt::FindDirectChildrenOnly).size(), 1);
}

void TestNavigation::setRootFromAPushCompletion()
{
    VelNavigationController *navigation = makeNavigation();
    QVERIFY(navigation);
    // setRoot runs inside a push completion. The push finishes at duration + 1 and setRoot starts
    // its own slide there, so the list stays empty until a second duration has passed.
    navigation->push(screen(QStringLiteral("Launch")),
                     [navigation] { navigation->setRoot(screen(QStringLiteral("Main"))); });
    m_clock->advance(VelNavigationController::duration + 1);
    QVERIFY(navigation->stackViewControllers().empty());
    m_clock->advance(VelNavigationController::duration + 1);
    QCOMPARE(titles(*navigation), QStringList{QStringLiteral("Main")});
}

void TestNavigation::unauthorizedEndsTheSessionAndShowsLogin()
{
    VelNavigationController *navigation = makeNavigation(QStringLiteral("Main"));
    QVERIFY(navigation);
    // The overlay's messages go to the application's window.
    MainWindowRegistry::setWindow(m_window.get());
    navigation->push(screen(QStringLiteral("Servers")));
    m_clock->advance(VelNavigationController::duration + 1);

    UserDataManager &session = UserDataManager::shared();
    QVERIFY(TestSupport::waitUntilLoaded(session));
    // The reload at the end of the test only means something if the session store is persistent;
    // QVERIFY2 reports why it stopped if it is not.
    QVERIFY2(session.isPersistent(), "the Secret Service of the private session is not reachable");
    session.storeTokens(QStringLiteral("refresh-1"), QStringLiteral("access-1"));
    session.storeCode(QStringLiteral("CODE-42"));
    session.setRememberedCode(QStringLiteral("CODE-42"));

    // Posted where the HTTP client finds the session rejected: not on the main thread. The session
    // ends on the main thread, as soon as it runs its events.
    std::unique_ptr<QThread> poster(QThread::create(
        [] { NotificationCenter::instance().post(QString(NotificationName::unauthorized)); }));
    poster->start();
    // Waits up to 10000 ms for the posting thread to finish. Handling happens later on the main
    // thread, so the checks below poll with QTRY.
    QVERIFY(poster->wait(10000));
    QTRY_VERIFY(!session.refreshToken());
    QVERIFY(!session.accessToken());
    QVERIFY(!session.storedCode());

    // The stack list empties when the login screen's slide begins, and the login joins it once the
    // clock passes duration.
    QTRY_VERIFY(navigation->stackViewControllers().empty());
    m_clock->advance(VelNavigationController::duration + 1);
    QCOMPARE(titles(*navigation), QStringList{QStringLiteral("Login")});
    // The user is told why the login screen is back.
    QVERIFY(VelProgressHUD::shared().isShowing());
    QCOMPARE(VelProgressHUD::shared().messageLabel()->text(),
             localized(QStringLiteral("alert_session_ended")));

    // What the next start of the program would read, once quitting has finished the keyring writes.
    UserDataManager::shared().finishWrites();
    // A second UserDataManager on a fresh session keychain reads what the first one wrote. Tokens
    // and the stored code are gone, but the remembered code survives the end of the session.
    UserDataManager nextRun(QString(), UserDataManager::makeSessionKeychain());
    QVERIFY(TestSupport::waitUntilLoaded(nextRun));
    QVERIFY(!nextRun.refreshToken());
    QVERIFY(!nextRun.accessToken());
    QVERIFY(!nextRun.storedCode());
    QCOMPARE(nextRun.rememberedCode(), std::optional<QString>(QStringLiteral("CODE-42")));
}

// Requests under way together are rejected together, and one more may come back after the login screen
// is up: one login screen slides in, and it stays, with what the user has typed into it.
void TestNavigation::unauthorizedRequestsTogetherSlideOneLogin()
{
    VelNavigationController *navigation = makeNavigation(QStringLiteral("Main"));
    QVERIFY(navigation);
    const auto rejected = [] {
        NotificationCenter::instance().post(QString(NotificationName::unauthorized));
    };

    // Three posts in a row from one thread stand for three requests rejected together.
    std::unique_ptr<QThread> poster(QThread::create([&rejected] {
        for (int request = 0; request < 3; ++request)
            rejected();
    }));
    poster->start();
    QVERIFY(poster->wait(10000));
    // Polls until a login screen is on top while the stack list is still empty, that is, while it
    // is sliding in.
    QTRY_VERIFY(navigation->topScreen() != nullptr && navigation->stackViewControllers().empty());
    const QPointer<VelViewController> login = navigation->topScreen();
    // Delivers any unauthorized posts still queued before the clock moves, so a duplicate would
    // start its own slide now and show up below.
    QCoreApplication::processEvents();
    m_clock->advance(VelNavigationController::duration + 1);
    QCOMPARE(titles(*navigation), QStringList{QStringLiteral("Login")});
    // The finished stack holds the very screen that was sliding in, not a later replacement.
    QCOMPARE(navigation->stackViewControllers().back(), login.data());

    // One more rejection, posted on the main thread after the login screen is up. The same login
    // object stays as the only entry.
    rejected();
    QCoreApplication::processEvents();
    m_clock->advance(VelNavigationController::duration + 1);
    QVERIFY(login);
    QCOMPARE(navigation->stackViewControllers().size(), size_t(1));
    QCOMPARE(navigation->stackViewControllers().back(), login.data());
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
