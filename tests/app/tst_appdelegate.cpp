// The application delegate in process: the start-up sequence leaves one shown window with the
// launch screen and the tray item, a log start line, and the overlay as the hint presenter; the
// show/hide action with and without a tray, and reopening; the connect action before any main
// screen; web addresses.

#include "CustomUI/ConnectButton.h"
#include "CustomUI/HintPresenter.h"
#include "CustomUI/VelProgressHUD.h"
#include "Modules/LaunchScreen/View/LaunchViewController.h"
#include "NavigationController/VelNavigationController.h"
#include "WindowController/MainWindowController.h"
#include "WindowController/MainWindowRegistry.h"
#include "app/AppDelegate.h"
#include "app/GlobalVPNService.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

class TestAppDelegate final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startUpSequence();
    void showOrHideWindow_data();
    void showOrHideWindow();
    void showOrHideRaisesACoveredWindow();
    void reopenBringsClosedWindowBack();
    void connectBeforeMainScreenOnlyActivates();
    void quitShortcutIsTheNormalTermination();
    void webAddresses_data();
    void webAddresses();

private:
    AppDelegate m_delegate;
};

void TestAppDelegate::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(!m_delegate.windowController());
    // Before the window exists, the actions that need it do nothing.
    m_delegate.showOrHideWindowMenuItemClicked();
    m_delegate.openSettings();
    QVERIFY(m_delegate.applicationShouldHandleReopen());
    m_delegate.applicationDidFinishLaunching();
}

void TestAppDelegate::startUpSequence()
{
    MainWindowController *window = m_delegate.windowController();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(MainWindowRegistry::mainWindow(), window);
    QVERIFY(qobject_cast<LaunchViewController *>(window->navVC()->stackViewControllers().front()));
    QVERIFY(LogService::instance().logs().constFirst().contains(QStringLiteral("started")));
    QCOMPARE(HintPresenter::shared(), static_cast<HintPresenter *>(&VelProgressHUD::shared()));
    // The coordinator is not created for the start-up: no orchestrator before a main screen.
    QVERIFY(!GlobalVPNService::shared().vpnHelper());
}

void TestAppDelegate::showOrHideWindow_data()
{
    QTest::addColumn<bool>("hasTray");
    QTest::newRow("with a tray") << true;
    QTest::newRow("without a tray") << false;
}

// With a tray "hide" closes the window (the tray brings it back); without one it only minimises it,
// so the desktop's task list still can, and the window is never closed, which would quit.
void TestAppDelegate::showOrHideWindow()
{
    QFETCH(bool, hasTray);
    MainWindowController *window = m_delegate.windowController();
    window->setTrayCheck([hasTray] { return hasTray; });
    QSignalSpy closedWithoutTray(window, &MainWindowController::closedWithoutTray);
    QTRY_VERIFY(window->isVisibleOnScreen());
    m_delegate.showOrHideWindowMenuItemClicked();
    QTRY_VERIFY(!window->isVisibleOnScreen());
    QCOMPARE(window->isVisible(), !hasTray);
    QCOMPARE(window->isMinimized(), !hasTray);
    m_delegate.showOrHideWindowMenuItemClicked();
    QTRY_VERIFY(window->isVisibleOnScreen());

    window->showMinimized();
    QTRY_VERIFY(!window->isVisibleOnScreen());
    m_delegate.showOrHideWindowMenuItemClicked();
    QTRY_VERIFY(window->isVisibleOnScreen());
    QVERIFY(closedWithoutTray.isEmpty());
}

// Only on a desktop with a window manager (ctest's appdelegate_x11): there another window can cover
// ours, and the item must bring it forward, as it says, instead of hiding it.
void TestAppDelegate::showOrHideRaisesACoveredWindow()
{
    if (QGuiApplication::platformName() != QLatin1StringView("xcb"))
        QSKIP("needs an X server with a window manager (tests/support/with-window-manager)");
    MainWindowController *window = m_delegate.windowController();
    // The first window of a fresh X server and window manager, on a machine that may be busy.
    QVERIFY(QTest::qWaitForWindowExposed(window, 20000));
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisibleOnScreen(), 10000);

    // A spinning connect button in the window turns only while something of the window is seen.
    const auto button = std::make_unique<ConnectButton>(window);
    button->show();
    button->setSpinnerRunning(true);
    QTRY_VERIFY(button->isSpinnerTurning());

    QWidget cover;
    cover.setWindowTitle(QStringLiteral("Another program"));
    cover.setGeometry(window->frameGeometry().adjusted(-40, -40, 40, 40));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    cover.raise();
    cover.activateWindow();

    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisibleOnScreen(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!button->isSpinnerTurning(), 10000);
    Q_EMIT window->statusBarMenu()->aboutToShow();
    QCOMPARE(window->showOrHideWindowMenuItem()->text(),
             localized(QStringLiteral("show")).arg(localized(QStringLiteral("app_name"))));

    m_delegate.showOrHideWindowMenuItemClicked();
    QVERIFY(window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisibleOnScreen(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(button->isSpinnerTurning(), 10000);
    Q_EMIT window->statusBarMenu()->aboutToShow();
    QCOMPARE(window->showOrHideWindowMenuItem()->text(), localized(QStringLiteral("hide")));

    // In front again, the same item hides it (minimised where no tray could bring it back).
    m_delegate.showOrHideWindowMenuItemClicked();
    QTRY_VERIFY(!window->isVisibleOnScreen());
    QTRY_VERIFY(!button->isSpinnerTurning());
    QVERIFY(button->isSpinnerRunning());
}

void TestAppDelegate::reopenBringsClosedWindowBack()
{
    MainWindowController *window = m_delegate.windowController();
    window->setTrayCheck([] { return true; });
    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(m_delegate.applicationShouldHandleReopen());
    QTRY_VERIFY(window->isVisibleOnScreen());
}

void TestAppDelegate::connectBeforeMainScreenOnlyActivates()
{
    QVERIFY(!GlobalVPNService::shared().vpnHelper());
    m_delegate.connectMenuItemClicked();
    QVERIFY(!GlobalVPNService::shared().vpnHelper());
    QVERIFY(m_delegate.windowController()->isVisible());
}

void TestAppDelegate::quitShortcutIsTheNormalTermination()
{
    const QList<QAction *> actions = m_delegate.windowController()->actions();
    const auto quit = std::find_if(actions.cbegin(), actions.cend(), [](const QAction *action) {
        return action->shortcut() == QKeySequence(QKeySequence::Quit);
    });
    QVERIFY(quit != actions.cend());
    QCOMPARE((*quit)->shortcutContext(), Qt::ApplicationShortcut);
}

void TestAppDelegate::webAddresses_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("isWebAddress");
    QTest::newRow("a key without a text is no address") << "no_such_url_key" << false;
    QTest::newRow("a plain text is no address") << "app_name" << false;
}

void TestAppDelegate::webAddresses()
{
    QFETCH(QString, key);
    QFETCH(bool, isWebAddress);
    QCOMPARE(AppDelegate::openLocalizedWebAddress(key), isWebAddress);
}

QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
