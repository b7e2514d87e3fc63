/*
 * Exercises the settings screen inside a navigation window. Each test opens a fresh
 * SettingsViewController pushed onto the window's navigation stack with a test AnimationClock,
 * clicks table rows at their on-screen positions, and then checks the stack size, the table's
 * enabled state and the stored block-traffic choice. init creates the clock before any screen
 * exists. cleanup tears down in reverse: it resets the stored choice, destroys the window, flushes
 * deferred deletes while the clock still exists, and only then drops the clock. m_screen points
 * into the window-owned screen, so it is cleared together with the window.
 */
#include "AnimationClock.h"
#include "CustomUI/ClickableTableView.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "Modules/LogsScreen/LogsViewController.h"
#include "Modules/SettingsScreen/SettingsViewController.h"
#include "Modules/SettingsScreen/View/Cell/SettingConnectionTypeCell.h"
#include "Modules/SettingsScreen/View/Cell/SettingToggleCell.h"
#include "Modules/SettingsScreen/View/Cell/SettingsTableViewCell.h"
#include "Modules/SettingsScreen/View/SettingsView.h"
#include "NavigationController/VelNavigationController.h"
#include "ScreenFixtures.h"
#include "base/NotificationCenter.h"
#include "resources/Localization.h"
#include "storage/UserPreferences.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Only used by the test that builds a bare screen with no navigation window, to give it a size
// before a row is clicked.
constexpr QSize windowSize{387, 656};

} // namespace

class TestSettingsScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void threeRowsConnectionTypeFirst();
    void connectionTypeRowClickDoesNothing();
    void blockTrafficRowTogglesTheStoredChoice();
    void connectionLogRowOpensTheLogOnceAndAcceptsClicksAfterThePush();
    void connectionLogRowWithoutNavigationPushesNothing();
    void backButtonPops();

private:
    SettingsViewController *openScreen();
    void clickRow(int row);

    // Every slide in these tests runs on this clock, and tests move it forward with advance.
    std::unique_ptr<AnimationClock> m_clock;
    std::unique_ptr<ScreenFixtures::NavigationWindow> m_window;
    // Not owning: once pushed, the screen belongs to the navigation, so this pointer is only valid
    // while m_window lives.
    SettingsViewController *m_screen = nullptr;
};

void TestSettingsScreen::initTestCase()
{
    // Test mode redirects QStandardPaths' writable locations to test-only ones, so anything stored
    // through them stays out of the user's real files.
    QStandardPaths::setTestModeEnabled(true);
}

void TestSettingsScreen::init()
{
    m_clock = std::make_unique<AnimationClock>();
}

void TestSettingsScreen::cleanup()
{
    // Puts the stored choice back to off. blockTrafficRowTogglesTheStoredChoice starts by
    // expecting an unchecked toggle, and a fresh UserPreferences reads back what an earlier test
    // stored.
    UserPreferences().setBlockTrafficWhenOff(false);
    m_window.reset();
    m_screen = nullptr;
    // Screens taken off the stack go away through deferred deletion; flushing here destroys them
    // before the clock they animate with is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_clock.reset();
}

SettingsViewController *TestSettingsScreen::openScreen()
{
    m_window = std::make_unique<ScreenFixtures::NavigationWindow>();
    // When the window is not exposed, no screen is pushed and null is returned; each test wraps
    // the call in QVERIFY, so it stops there.
    if (!m_window->exposed())
        return nullptr;
    auto screen = std::make_unique<SettingsViewController>();
    // The raw pointer is taken before the move, because the unique_ptr is empty once push has
    // taken ownership.
    m_screen = screen.get();
    m_window->push(std::move(screen), *m_clock);
    return m_screen;
}

void TestSettingsScreen::clickRow(int row)
{
    ClickableTableView *table = m_screen->mainView()->tableView();
    // Clicks the centre of the row's visual rectangle in viewport coordinates, so the click goes
    // through the table's own mouse handling instead of calling the controller directly.
    const QRect rowRect = table->visualRect(table->model()->index(row, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowRect.center());
}

void TestSettingsScreen::threeRowsConnectionTypeFirst()
{
    QVERIFY(openScreen());
    ClickableTableView *table = m_screen->mainView()->tableView();
    // The model list fixes the row order: connection type at 0, block traffic at 1, connection log
    // at 2. The row numbers passed to clickRow in the other tests rely on it.
    QCOMPARE(table->model()->rowCount(), 3);
    QCOMPARE(m_screen->model(),
             (QList<SettingsModel>{SettingsModel::connectionType, SettingsModel::blockTrafficWhenOff,
                                   SettingsModel::connectionLog}));

    auto *typeRow =
        qobject_cast<SettingConnectionTypeCell *>(table->indexWidget(table->model()->index(0, 0)));
    QVERIFY(typeRow);
    QCOMPARE(typeRow->titleLabel()->text(), localized(QStringLiteral("text_connection_type")));
    // The protocol's name, whatever the language or the server's connection ways.
    QCOMPARE(typeRow->connectionTypeLabel()->text(), QStringLiteral("IPsec"));

    auto *blockRow = qobject_cast<SettingToggleCell *>(table->indexWidget(table->model()->index(1, 0)));
    QVERIFY(blockRow);
    QCOMPARE(blockRow->titleLabel()->text(), localized(QStringLiteral("text_block_traffic_when_off")));
    // The toggle lies wholly inside the row, and the title ends before the toggle begins, so the
    // title never runs under the switch.
    QVERIFY(blockRow->toggle()->geometry().right() < blockRow->width());
    QVERIFY(blockRow->titleLabel()->geometry().right() < blockRow->toggle()->geometry().left());

    auto *logRow = qobject_cast<SettingsTableViewCell *>(table->indexWidget(table->model()->index(2, 0)));
    QVERIFY(logRow);
    QCOMPARE(logRow->titleLabel()->text(), localized(QStringLiteral("text_coonnection_log")));
    // The log row shows no subtitle, only its title and the arrow image.
    QVERIFY(logRow->subtitleLabel()->text().isEmpty());
    QCOMPARE(logRow->rightArrowImageView()->imageName(), QStringLiteral("right_arrow_image"));
    // Nothing of a row is cut: the title fits in the row with its insets.
    QVERIFY(logRow->titleLabel()->geometry().bottom() < logRow->height());
    QVERIFY(logRow->rightArrowImageView()->geometry().right() < logRow->width());
}

void TestSettingsScreen::connectionTypeRowClickDoesNothing()
{
    QVERIFY(openScreen());
    clickRow(0);
    // Advancing past a full slide would let any push the click started finish. Two entries (the
    // root and settings) show that none began, and the table was never disabled.
    m_clock->advance(VelNavigationController::duration + 1);
    QCOMPARE(m_window->navigation()->stackViewControllers().size(), size_t(2));
    QVERIFY(m_screen->mainView()->tableView()->isEnabled());
}

// Off unless the user turns it on; a click anywhere on the row turns it on and off, stored and told
// at once.
void TestSettingsScreen::blockTrafficRowTogglesTheStoredChoice()
{
    QVERIFY(openScreen());
    ClickableTableView *table = m_screen->mainView()->tableView();
    auto *row = qobject_cast<SettingToggleCell *>(table->indexWidget(table->model()->index(1, 0)));
    QVERIFY(row);
    QVERIFY(!row->toggle()->isChecked());
    // Counts blockTrafficWhenOff notifications from the shared NotificationCenter; one per change
    // shows the change is announced when it is stored.
    QSignalSpy told(&NotificationCenter::instance(), &NotificationCenter::blockTrafficWhenOff);
    clickRow(1);
    QVERIFY(row->toggle()->isChecked());
    QVERIFY(UserPreferences().blockTrafficWhenOff());
    QCOMPARE(told.size(), 1);
    // The second change clicks the toggle itself rather than the row, so both routes store and
    // announce.
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    QVERIFY(!row->toggle()->isChecked());
    QVERIFY(!UserPreferences().blockTrafficWhenOff());
    QCOMPARE(told.size(), 2);
    // Neither change pushes a screen; the stack stays at the root and settings.
    QCOMPARE(m_window->navigation()->stackViewControllers().size(), size_t(2));
}

void TestSettingsScreen::connectionLogRowOpensTheLogOnceAndAcceptsClicksAfterThePush()
{
    QVERIFY(openScreen());
    ClickableTableView *table = m_screen->mainView()->tableView();
    clickRow(2);
    // The table is disabled as soon as the push starts, and that is what drops the second click.
    QVERIFY(!table->isEnabled());
    // A second click while the logs screen slides in opens nothing more.
    clickRow(2);
    // Steps of duration - 10 and then 11 end at duration + 1. The table is still disabled 10
    // before the slide ends and enabled just after it, so it is the push's end that turns it back
    // on.
    m_clock->advance(VelNavigationController::duration - 10);
    QVERIFY(!table->isEnabled());
    m_clock->advance(11);
    QVERIFY(table->isEnabled());
    // Three entries: the root, settings and a single logs screen. A fourth would mean the second
    // click had been taken.
    QCOMPARE(m_window->navigation()->stackViewControllers().size(), size_t(3));
    QVERIFY(qobject_cast<LogsViewController *>(m_window->navigation()->stackViewControllers().back()));
}

void TestSettingsScreen::connectionLogRowWithoutNavigationPushesNothing()
{
    // This screen is on no navigation stack, and didClickRow is called directly with row 2.
    SettingsViewController screen;
    screen.resize(windowSize);
    screen.didClickRow(screen.mainView()->tableView(), 2);
    // The click disables the table even when no push can follow, and no logs screen is created as
    // its child.
    QVERIFY(!screen.mainView()->tableView()->isEnabled());
    QVERIFY(!screen.findChild<LogsViewController *>());
}

void TestSettingsScreen::backButtonPops()
{
    QVERIFY(openScreen());
    // The back button pops settings, and after a full slide only the root is left.
    QTest::mouseClick(m_screen->mainView()->backButton(), Qt::LeftButton);
    m_clock->advance(VelNavigationController::duration + 1);
    QCOMPARE(m_window->navigation()->stackViewControllers().size(), size_t(1));
}

QTEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"
