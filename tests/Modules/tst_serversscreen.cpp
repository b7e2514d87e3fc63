/*
 * Checks the servers screen: how each tab orders its rows, what a row shows, the star's bounce and
 * when a favourite is stored, row clicks and the back button, and that only rows near the view are
 * built. A test stores servers and makes a configured GlobalVPNService through saveServers, then
 * openScreen pushes a ServersViewController over a root screen in a shown window. An
 * AnimationClock drives that window and moves only when a test advances it. init clears the
 * settings and makes the clock; cleanup releases the window, the service and the clock in that
 * order, then waits for each recorded server list manager to be destroyed. Flag images go through
 * m_flags, which records the addresses asked for.
 */
#include "AnimationClock.h"
#include "CustomUI/ClickableTableView.h"
#include "CustomUI/FillView.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/SegmentedControl.h"
#include "CustomUI/SignalView.h"
#include "Modules/ServerListScreen/ServersViewController.h"
#include "Modules/ServerListScreen/View/Cell/FavouriteToggle.h"
#include "Modules/ServerListScreen/View/Cell/ServerTableViewCell.h"
#include "Modules/ServerListScreen/View/ServersView.h"
#include "NavigationController/VelNavigationController.h"
#include "ScreenFixtures.h"
#include "app/GlobalVPNService.h"
#include "resources/Localization.h"
#include "resources/NamedColors.h"
#include "storage/AppSettings.h"
#include "storage/UserPreferences.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using ScreenFixtures::server;

namespace {

// The image names the star's view reports when marked and when not.
const QString favouriteImage = QStringLiteral("favouriteIcon");
const QString notFavouriteImage = QStringLiteral("notFavouriteIcon");
// The three steps of the star's bounce.
constexpr int bounceMilliseconds = 150 + 200 + 100;

// Zurich, Amsterdam and Berlin as saved, with a second Berlin whose name sorts first.
QList<ServerModel> threeCities()
{
    // Ids 1 to 4 in this saved order. By city they give 2, 3, 4, 1, with Delta (3) kept before
    // Alpha (4) as saved; by name they give 4, 2, 1, 3.
    return {server(1, QStringLiteral("Charlie"), QStringLiteral("Zurich"), QStringLiteral("CH")),
            server(2, QStringLiteral("Bravo"), QStringLiteral("Amsterdam"), QStringLiteral("NL")),
            server(3, QStringLiteral("Delta"), QStringLiteral("Berlin"), QStringLiteral("DE")),
            server(4, QStringLiteral("Alpha"), QStringLiteral("Berlin"), QStringLiteral("DE"))};
}

// Keeps the order, so comparisons check order as well as content.
QList<qint64> idsOf(const QList<ServerModel> &servers)
{
    QList<qint64> ids;
    for (const ServerModel &entry : servers)
        ids.append(entry.id);
    return ids;
}

} // namespace

class TestServersScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void allServersTabSortsByCityKeepingSavedOrderOfEqualCities();
    void favouritesTabSortsByName();
    void rowsShowCityFlagAndStarFromTheStore();
    void levelsComeFromTheCopyTakenAtCreation();
    void flagAddressThatIsNoAddressLoadsNothing();
    void unmarkingTheStar_data();
    void unmarkingTheStar();
    void markingStoresOnlyWhenTheBounceEnds();
    void starIsACheckBoxFlippedBySpace();
    void secondClickWithinTheBounceEndsNotFavourite();
    void markingKeptWhenTheRowGoesDuringTheBounce();
    void rowClickSelectsTheServerAndGoesBack();
    void rowClickWithoutServerListManagerStillGoesBack();
    void backButtonPops();
    void noSavedServersGivesAnEmptyTab();
    void onlyRowsNearTheViewAreBuilt();

private:
    void saveServers(const QList<ServerModel> &servers);
    // Reads through m_service, so it works only after saveServers and before the service is reset.
    ServersHelper *serversHelper() const { return m_service->vpnHelper()->serversHelper(); }
    // Gives the ids in the order the manager returns its favourites.
    QList<qint64> favouriteIds() const { return idsOf(serversHelper()->favouriteServers()); }
    // Pushes a servers screen over a root screen in a shown window; the slide has ended on return.
    ServersViewController *openScreen(const QList<ServerPingModel> &pings = {});
    void clickSegment(int index);
    void clickStar(ServerTableViewCell *cell);
    void clickRow(int row);
    QStringList shownCities() const;
    int rowCount() const;

    // Made afresh in init and passed to each push; tests advance it by hand to step the slide and
    // the star's bounce.
    std::unique_ptr<AnimationClock> m_clock;
    std::unique_ptr<GlobalVPNService> m_service;
    std::unique_ptr<ScreenFixtures::NavigationWindow> m_window;
    // Not owning: the window owns the screen, and cleanup clears this pointer when the window
    // goes.
    ServersViewController *m_screen = nullptr;
    ScreenFixtures::PaintedFlags m_flags;
    // Each server list manager that saveServers made, kept as a QPointer so cleanup can wait for
    // its destruction.
    QList<QPointer<ServersHelper>> m_serversHelpers;
};

void TestServersScreen::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ServersViewController::setDefaultImageSource(&m_flags);
}

void TestServersScreen::init()
{
    // Each test starts from empty settings, so favourites and a selected server left by an earlier
    // test are gone.
    AppSettings::open(QString())->clear();
    m_clock = std::make_unique<AnimationClock>();
}

void TestServersScreen::cleanup()
{
    // The window and its screens go first, before the service they were built on.
    m_window.reset();
    m_screen = nullptr;
    // Runs pending deleteLater calls now instead of leaving them to a later event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_service.reset();
    m_clock.reset();
    // Requests still queued hold a server list manager; it must go while the event loop runs (one
    // released during the application's teardown deadlocks there).
    for (const QPointer<ServersHelper> &helper : std::as_const(m_serversHelpers))
        QTRY_VERIFY_WITH_TIMEOUT(helper.isNull(), 20000);
    m_serversHelpers.clear();
    // Empties the recorded flag addresses, so a test that expects none requested starts from
    // nothing.
    m_flags.forget();
}

void TestServersScreen::saveServers(const QList<ServerModel> &servers)
{
    // Stored first; a new service is then made and configured over them.
    UserPreferences().setAllSavedServers(servers);
    m_service = std::make_unique<GlobalVPNService>();
    m_service->configure(nullptr);
    // Recorded so cleanup waits for this manager.
    m_serversHelpers.append(serversHelper());
}

ServersViewController *TestServersScreen::openScreen(const QList<ServerPingModel> &pings)
{
    // A fresh window on each call; null is returned when it is not exposed.
    m_window = std::make_unique<ScreenFixtures::NavigationWindow>();
    if (!m_window->exposed())
        return nullptr;
    auto screen = std::make_unique<ServersViewController>(*m_service, pings);
    m_screen = screen.get();
    m_window->push(std::move(screen), *m_clock);
    // Null unless the new screen is on top of the stack, so QVERIFY(openScreen()) fails a push
    // that did not land.
    return m_window->navigation()->stackViewControllers().back() == m_screen ? m_screen : nullptr;
}

void TestServersScreen::clickSegment(int index)
{
    QPushButton *segment = m_screen->mainView()->segmentedControl()->segments().at(index);
    QTest::mouseClick(segment, Qt::LeftButton);
    // Fails the test when the click did not change the tab.
    QCOMPARE(m_screen->mainView()->segmentedControl()->selectedIndex(), index);
}

void TestServersScreen::clickStar(ServerTableViewCell *cell)
{
    // Clicks the middle of the star's hit area, in the cell's own coordinates.
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->starHitRect().center());
}

void TestServersScreen::clickRow(int row)
{
    ClickableTableView *table = m_screen->mainView()->tableView();
    // The row's rectangle in viewport coordinates, which is why the click goes to the viewport.
    const QRect rowRect = table->visualRect(table->model()->index(row, 0));
    // On the city, which passes the click on to the table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      QPoint(rowRect.left() + 90, rowRect.center().y()));
}

QStringList TestServersScreen::shownCities() const
{
    QStringList cities;
    for (int row = 0; row < rowCount(); ++row) {
        ServerTableViewCell *cell = m_screen->builtViewForRow(row);
        // A row with no built cell gives an empty string, so a missing cell shows up in the
        // comparison instead of crashing.
        cities.append(cell != nullptr ? cell->nameLabel()->text() : QString());
    }
    return cities;
}

int TestServersScreen::rowCount() const
{
    return m_screen->mainView()->tableView()->model()->rowCount();
}

void TestServersScreen::allServersTabSortsByCityKeepingSavedOrderOfEqualCities()
{
    saveServers(threeCities());
    QVERIFY(openScreen());
    // Amsterdam (2), then the two Berlins in saved order (3 before 4, although Alpha sorts first
    // by name), then Zurich (1).
    QCOMPARE(shownCities(), (QStringList{QStringLiteral("Amsterdam"), QStringLiteral("Berlin"),
                                         QStringLiteral("Berlin"), QStringLiteral("Zurich")}));
    QCOMPARE(idsOf(m_screen->servers()), (QList<qint64>{2, 3, 4, 1}));

    // Back from the favourites tab the list is the coordinator's again, in the same order.
    serversHelper()->addToFavourites(threeCities().at(0));
    clickSegment(1);
    clickSegment(0);
    QCOMPARE(idsOf(m_screen->servers()), (QList<qint64>{2, 3, 4, 1}));
}

void TestServersScreen::favouritesTabSortsByName()
{
    saveServers(threeCities());
    // All four are marked through the manager before the screen opens.
    for (const ServerModel &entry : threeCities())
        serversHelper()->addToFavourites(entry);
    QVERIFY(openScreen());
    clickSegment(1);
    // By name: Alpha (Berlin), Bravo (Amsterdam), Charlie (Zurich), Delta (Berlin).
    QCOMPARE(idsOf(m_screen->servers()), (QList<qint64>{4, 2, 1, 3}));
    QCOMPARE(shownCities(), (QStringList{QStringLiteral("Berlin"), QStringLiteral("Amsterdam"),
                                         QStringLiteral("Zurich"), QStringLiteral("Berlin")}));
    // Every row of the favourites tab shows a filled star.
    for (int row = 0; row < rowCount(); ++row)
        QVERIFY(m_screen->builtViewForRow(row)->isFavourite());
}

void TestServersScreen::rowsShowCityFlagAndStarFromTheStore()
{
    saveServers(threeCities());
    serversHelper()->addToFavourites(threeCities().at(2)); // Delta, Berlin
    QVERIFY(openScreen());
    for (int row = 0; row < rowCount(); ++row) {
        ServerTableViewCell *cell = m_screen->builtViewForRow(row);
        QVERIFY(cell);
        // Only server 3 should show the filled star.
        const bool favourite = cell->model()->id == 3;
        QCOMPARE(cell->isFavourite(), favourite);
        QCOMPARE(cell->favouriteImageView()->imageName(), favourite ? favouriteImage : notFavouriteImage);
        QVERIFY(cell->flagImageView()->hasImage());
        QVERIFY(cell->flagImageView()->isVisible());
        // Every flag is drawn at 22 by 16.
        QCOMPARE(cell->flagImageView()->size(), QSize(22, 16));
    }
    // The Zurich row's flag address was asked for through m_flags.
    QVERIFY(m_flags.requested().contains(QUrl(QStringLiteral("https://flags.invalid/ch.png"))));
}

void TestServersScreen::levelsComeFromTheCopyTakenAtCreation()
{
    saveServers(threeCities());
    // Server 4 has no entry: its bars stay unlit.
    QVERIFY(openScreen(
        {{1, SignalLevelType::excellent}, {2, SignalLevelType::weak}, {3, SignalLevelType::good}}));
    QHash<qint64, SignalLevelType> shown;
    for (int row = 0; row < rowCount(); ++row) {
        ServerTableViewCell *cell = m_screen->builtViewForRow(row);
        shown.insert(cell->model()->id, cell->signalLevelView()->signalLevel());
    }
    QCOMPARE(shown.value(1), SignalLevelType::excellent);
    QCOMPARE(shown.value(2), SignalLevelType::weak);
    QCOMPARE(shown.value(3), SignalLevelType::good);
    QCOMPARE(shown.value(4), SignalLevelType::none);
    // In city order 2, 3, 4, 1, row 2 is server 4, the one without a level.
    ServerTableViewCell *withoutPing = m_screen->builtViewForRow(2);
    QCOMPARE(withoutPing->model()->id, 4);
    // Every bar keeps the unlit colour.
    for (FillView *bar : withoutPing->signalLevelView()->bars())
        QCOMPARE(bar->color(), NamedColors::color(u"SignalLevelLightGreen"));

    // The copy is kept after a tab change: still the levels of creation.
    clickSegment(1);
    clickSegment(0);
    // Row 3 is server 1, still showing excellent.
    QCOMPARE(m_screen->builtViewForRow(3)->signalLevelView()->signalLevel(), SignalLevelType::excellent);
}

void TestServersScreen::flagAddressThatIsNoAddressLoadsNothing()
{
    ServerModel noAddress = server(9, QStringLiteral("Echo"), QStringLiteral("Oslo"), QStringLiteral("NO"));
    noAddress.icon = QStringLiteral("not an address");
    ServerModel empty = server(10, QStringLiteral("Foxtrot"), QStringLiteral("Paris"), QStringLiteral("FR"));
    empty.icon.clear();
    saveServers({noAddress, empty});
    QVERIFY(openScreen());
    // Neither the icon that is no address nor the empty icon led to a request, yet both rows still
    // list their cities.
    QVERIFY(m_flags.requested().isEmpty());
    QVERIFY(!m_screen->builtViewForRow(0)->flagImageView()->hasImage());
    QCOMPARE(shownCities(), (QStringList{QStringLiteral("Oslo"), QStringLiteral("Paris")}));
}

void TestServersScreen::unmarkingTheStar_data()
{
    // tab is the segment to open, idsAfter the rows expected afterwards, and rowStays whether the
    // unmarked row remains.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QList<qint64>>("idsAfter");
    QTest::addColumn<bool>("rowStays");
    // All servers: the row stays with a hollow star. Favourites (by name: 4, 2, 1): it goes at once.
    QTest::newRow("all servers") << 0 << QList<qint64>{2, 4, 1} << true;
    // Unmarking Bravo (2) on the favourites tab leaves Alpha (4) and Charlie (1).
    QTest::newRow("favourites") << 1 << QList<qint64>{4, 1} << false;
}

void TestServersScreen::unmarkingTheStar()
{
    QFETCH(int, tab);
    QFETCH(QList<qint64>, idsAfter);
    QFETCH(bool, rowStays);
    QList<ServerModel> servers = threeCities();
    servers.removeAt(2); // Zurich 1, Amsterdam 2, Berlin 4
    saveServers(servers);
    for (const ServerModel &entry : servers)
        serversHelper()->addToFavourites(entry);
    QVERIFY(openScreen());
    if (tab == 1)
        clickSegment(1);

    // Amsterdam's row is 0 on all servers (2, 4, 1) and 1 on favourites (4, 2, 1).
    const int row = static_cast<int>(idsOf(m_screen->servers()).indexOf(2));
    ServerTableViewCell *cell = m_screen->builtViewForRow(row);
    QVERIFY(cell->isFavourite());
    clickStar(cell);

    // Unmarking is stored at once, unlike marking, which waits for the bounce to end.
    QCOMPARE(favouriteIds(), (QList<qint64>{4, 1}));
    QCOMPARE(idsOf(m_screen->servers()), rowStays ? (QList<qint64>{2, 4, 1}) : idsAfter);
    // 3 rows remain on all servers, 2 on favourites.
    QCOMPARE(rowCount(), idsAfter.size());
    if (rowStays) {
        // The same cell object stays on its row.
        QCOMPARE(m_screen->builtViewForRow(row), cell);
        QVERIFY(!cell->isFavourite());
        QCOMPARE(cell->favouriteImageView()->imageName(), notFavouriteImage);
    }
}

void TestServersScreen::markingStoresOnlyWhenTheBounceEnds()
{
    saveServers(threeCities());
    QVERIFY(openScreen());
    // Row 0 is Amsterdam, server 2.
    ServerTableViewCell *cell = m_screen->builtViewForRow(0);
    clickStar(cell);
    // The cell shows the mark at once, while storing it waits for the bounce.
    QVERIFY(cell->isFavourite());
    QCOMPARE(cell->favouriteImageView()->imageName(), favouriteImage);
    QVERIFY(cell->isStarAnimating());
    // The star shrinks first, then overshoots.
    m_clock->advance(150);
    QCOMPARE(cell->starScale(), 0.5);
    QVERIFY(cell->favouriteImageView()->width() < 15);
    m_clock->advance(200);
    QVERIFY(qFuzzyCompare(cell->starScale(), 1.2));
    QVERIFY(favouriteIds().isEmpty());
    // At 448 ms of the 450 ms bounce nothing is stored yet; three more take the clock past the
    // end.
    m_clock->advance(bounceMilliseconds - 350 - 2);
    QVERIFY(favouriteIds().isEmpty());
    m_clock->advance(3);
    QVERIFY(!cell->isStarAnimating());
    QCOMPARE(favouriteIds(), (QList<qint64>{2}));
    // The star is back at full size once the bounce ends.
    QCOMPARE(cell->starScale(), 1.0);
}

// From the keyboard the star is a check box in the tab order: Tab reaches it, Space flips it, and a
// screen reader hears the city and whether it is a favourite.
void TestServersScreen::starIsACheckBoxFlippedBySpace()
{
    saveServers(threeCities());
    QVERIFY(openScreen());
    ServerTableViewCell *cell = m_screen->builtViewForRow(0);
    FavouriteToggle *star = cell->favouriteToggle();
    QVERIFY(star->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface *checkBox = QAccessible::queryAccessibleInterface(star);
    QCOMPARE(checkBox->role(), QAccessible::CheckBox);
    // The name is the localized text_favourite_server with the row's city filled in.
    QCOMPARE(checkBox->text(QAccessible::Name),
             localized(QStringLiteral("text_favourite_server")).arg(cell->model()->city));
    QVERIFY(checkBox->state().checkable);
    QVERIFY(!checkBox->state().checked);

    QTest::keyClick(star, Qt::Key_Space);
    QVERIFY(cell->isFavourite());
    QVERIFY(checkBox->state().checked);
    // Past the 450 ms bounce, so the mark is stored.
    m_clock->advance(bounceMilliseconds + 1);
    QCOMPARE(favouriteIds(), (QList<qint64>{2}));

    // Unmarking by Space is stored without waiting.
    QTest::keyClick(star, Qt::Key_Space);
    QVERIFY(!checkBox->state().checked);
    QVERIFY(favouriteIds().isEmpty());
}

void TestServersScreen::secondClickWithinTheBounceEndsNotFavourite()
{
    saveServers(threeCities());
    QVERIFY(openScreen());
    ServerTableViewCell *cell = m_screen->builtViewForRow(0);
    clickStar(cell);
    m_clock->advance(200);
    // This second click lands 200 ms into the bounce.
    clickStar(cell);
    QVERIFY(!cell->isFavourite());
    QCOMPARE(cell->favouriteImageView()->imageName(), notFavouriteImage);
    QVERIFY(favouriteIds().isEmpty());
    // The full bounce passes and nothing is stored.
    m_clock->advance(bounceMilliseconds);
    QVERIFY(!cell->isStarAnimating());
    QVERIFY(!cell->isFavourite());
    QVERIFY(favouriteIds().isEmpty());
}

void TestServersScreen::markingKeptWhenTheRowGoesDuringTheBounce()
{
    saveServers(threeCities());
    QVERIFY(openScreen());
    const QPointer<ServerTableViewCell> cell = m_screen->builtViewForRow(0);
    clickStar(cell);
    m_clock->advance(100);
    // The tab changes while the star still bounces: the row is released, the mark is kept.
    clickSegment(1);
    // Deletes the released row now, so the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(cell.isNull());
    // Server 2 is stored although its bounce never finished on the clock.
    QCOMPARE(favouriteIds(), (QList<qint64>{2}));
}

void TestServersScreen::rowClickSelectsTheServerAndGoesBack()
{
    saveServers(threeCities());
    QVERIFY(openScreen());
    // Counts the screen's destruction once it has been popped.
    QSignalSpy destroyed(m_screen, &QObject::destroyed);
    clickRow(3); // Zurich
    // The selection is stored with the click, before the pop finishes.
    QCOMPARE(UserPreferences().selectedServer()->id, 1);
    // One unit past the navigation slide.
    m_clock->advance(VelNavigationController::duration + 1);
    // Only the root screen is left.
    QCOMPARE(m_window->navigation()->stackViewControllers().size(), size_t(1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(destroyed.size(), 1);
}

void TestServersScreen::rowClickWithoutServerListManagerStillGoesBack()
{
    saveServers(threeCities());
    QVERIFY(openScreen());
    // The coordinator, and with it the orchestrator and its server list manager, is gone.
    m_service.reset();
    // The screen keeps its rows after the service goes.
    QCOMPARE(rowCount(), 4);
    clickRow(1);
    m_clock->advance(VelNavigationController::duration + 1);
    QCOMPARE(m_window->navigation()->stackViewControllers().size(), size_t(1));
    // The screen still pops, but nothing is selected.
    QVERIFY(!UserPreferences().selectedServer());
}

void TestServersScreen::backButtonPops()
{
    saveServers(threeCities());
    QVERIFY(openScreen());
    QTest::mouseClick(m_screen->mainView()->backButton(), Qt::LeftButton);
    m_clock->advance(VelNavigationController::duration + 1);
    QCOMPARE(m_window->navigation()->stackViewControllers().size(), size_t(1));
    QVERIFY(!UserPreferences().selectedServer());
}

void TestServersScreen::noSavedServersGivesAnEmptyTab()
{
    AppSettings::open(QString())->clear();
    // A service that is never configured, over empty settings; no manager is recorded, so cleanup
    // waits for none.
    m_service = std::make_unique<GlobalVPNService>();
    QVERIFY(openScreen());
    QCOMPARE(rowCount(), 0);
    clickSegment(1);
    QCOMPARE(rowCount(), 0);
}

void TestServersScreen::onlyRowsNearTheViewAreBuilt()
{
    // 2000 servers make the table far taller than the view.
    const QList<ServerModel> servers = ScreenFixtures::manyServers(2000);
    saveServers(servers);
    QVERIFY(openScreen());
    QCOMPARE(rowCount(), 2000);
    const auto builtRows = [this] {
        return m_screen->findChildren<ServerTableViewCell *>().size();
    };
    // The rows that fit in the viewport: its height divided by 50, plus one.
    const int visibleRows = m_screen->mainView()->tableView()->viewport()->height() / 50 + 1;
    // At most the visible rows plus offscreenRowsKept on each side; the failure message gives the
    // number built.
    QVERIFY2(builtRows() <= visibleRows + 2 * ServersViewController::offscreenRowsKept,
             qPrintable(QString::number(builtRows())));

    QScrollBar *scroller = m_screen->mainView()->tableView()->verticalScrollBar();
    scroller->setValue(scroller->maximum());
    // Deletes the rows the scroll released before counting again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(builtRows() <= visibleRows + 2 * ServersViewController::offscreenRowsKept);
    // Row 0 is far out of view and has been released.
    QVERIFY(!m_screen->builtViewForRow(0));
    ServerTableViewCell *last = m_screen->builtViewForRow(1999);
    QVERIFY(last);
    QCOMPARE(last->model()->id, m_screen->servers().last().id);

    // A click on a row far down still picks that row's server.
    const qint64 lastId = m_screen->servers().last().id;
    clickRow(1999);
    // The click picks the last server even though the earlier rows were released.
    QCOMPARE(UserPreferences().selectedServer()->id, lastId);
}

QTEST_MAIN(TestServersScreen)
#include "tst_serversscreen.moc"
