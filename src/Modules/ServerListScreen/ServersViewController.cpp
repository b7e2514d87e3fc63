/*
 * Drives the server-choice screen. It copies the coordinator's servers into a table model and
 * builds a ServerTableViewCell only for rows within offscreenRowsKept of the viewport. Scrolling,
 * viewport resizes and showing the screen all call buildVisibleRows, which releases rows that left
 * that range and builds those that entered it; m_builtRows records which rows hold a view. A tab
 * change, or an unmarked star on the favourites tab, resets the model through reloadData. A row
 * click selects the server through the servers helper and pops the screen.
 */
#include "Modules/ServerListScreen/ServersViewController.h"

#include "CustomUI/ClickableTableView.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageLoader.h"
#include "CustomUI/SegmentedControl.h"
#include "CustomUI/SignalView.h"
#include "Modules/Screens.h"
#include "Modules/ServerListScreen/ServersTableModel.h"
#include "Modules/ServerListScreen/View/Cell/ServerTableViewCell.h"
#include "Modules/ServerListScreen/View/ServersView.h"
#include "NavigationController/VelNavigationController.h"
#include "app/GlobalVPNService.h"
#include "ping/PingManager.h"
#include "resources/Localization.h"
#include "vpn/ServersHelper.h"
#include "vpn/VPNHelper.h"

#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Set through setDefaultImageSource and read only when a screen is constructed, so changing it
// leaves existing screens with the source they took.
RemoteImageSource *defaultImageSource = nullptr;

} // namespace

std::unique_ptr<VelViewController> Screens::makeServersScreen()
{
    return std::make_unique<ServersViewController>();
}

void ServersViewController::setDefaultImageSource(RemoteImageSource *imageSource)
{
    defaultImageSource = imageSource;
}

// Falls back to the shared ImageLoader when no default source was set. The two-argument public
// constructor has no such fallback and passes the default as it is, null included.
ServersViewController::ServersViewController()
    : ServersViewController(GlobalVPNService::shared(), PingManager::instance().pings(),
                            defaultImageSource != nullptr ? defaultImageSource : &ImageLoader::shared(),
                            nullptr)
{}

ServersViewController::ServersViewController(GlobalVPNService &vpnService, QList<ServerPingModel> serversPing,
                                             QWidget *parent)
    : ServersViewController(vpnService, std::move(serversPing), defaultImageSource, parent)
{}

ServersViewController::ServersViewController(GlobalVPNService &vpnService, QList<ServerPingModel> serversPing,
                                             RemoteImageSource *imageSource, QWidget *parent)
    : VelViewController(parent)
    , m_mainView(new ServersView(this))
    , m_servers(vpnService.servers())
    , m_serversPing(std::move(serversPing))
    , m_vpnService(&vpnService)
    , m_imageSource(imageSource)
    , m_tableModel(new ServersTableModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mainView);

    connect(m_mainView->backButton(), &IconButton::triggered, this,
            &ServersViewController::didBackButtonTapped);
    connect(m_mainView->segmentedControl(), &SegmentedControl::triggered, this,
            &ServersViewController::didSegmentedControlValueChanged);

    ClickableTableView *table = m_mainView->tableView();
    table->setModel(m_tableModel);
    table->setDelegate(this);
    table->setAccessibleName(localized(QStringLiteral("text_select_server")));
    // Scrolling and viewport resizes both change which rows are in view, so both rebuild the
    // range.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ServersViewController::buildVisibleRows);
    table->viewport()->installEventFilter(this);
    reloadData();
}

// Setting m_mainView to null before the delete makes favouriteDidChange, buildVisibleRows and the
// other methods that check it do nothing when a dying row calls back into the screen.
ServersViewController::~ServersViewController()
{
    // Rows still bouncing a star report to this screen while they go: take them down while the
    // screen is whole.
    delete std::exchange(m_mainView, nullptr);
}

void ServersViewController::didBackButtonTapped()
{
    if (VelNavigationController *navigation = navigationController())
        navigation->pop();
}

// Index 0 takes a fresh copy of the coordinator's list and any other index takes the helper's
// favourites. Either way, every row is rebuilt.
void ServersViewController::didSegmentedControlValueChanged()
{
    m_servers =
        m_mainView->segmentedControl()->selectedIndex() == 0 ? coordinatorServers() : favouriteServers();
    reloadData();
}

ServerTableViewCell *ServersViewController::viewForRow(int row)
{
    auto *cell = new ServerTableViewCell(m_imageSource);
    const ServerModel &server = m_servers.at(row);
    cell->setModel(server);
    cell->setFavourite(favouriteServers().contains(server));
    cell->setDelegate(this);
    // Levels are matched by server id. A server with no ping entry keeps the signal view's default
    // level.
    const auto ping = std::find_if(m_serversPing.cbegin(), m_serversPing.cend(),
                                   [&server](const ServerPingModel &entry) { return entry.id == server.id; });
    if (ping != m_serversPing.cend())
        cell->signalLevelView()->setSignalLevel(ping->signalLevel);
    return cell;
}

ServerTableViewCell *ServersViewController::builtViewForRow(int row) const
{
    if (m_mainView == nullptr || !m_builtRows.contains(row))
        return nullptr;
    return qobject_cast<ServerTableViewCell *>(
        m_mainView->tableView()->indexWidget(m_tableModel->index(row, 0)));
}

void ServersViewController::didClickRow(ClickableTableView *tableView, int row)
{
    tableView->clearSelection();
    if (row < 0 || row >= numberOfRows())
        return;
    // With no helper (the coordinator is gone), the screen still goes back but leaves the choice
    // unchanged.
    if (ServersHelper *helper = serversHelper())
        helper->selectServer(m_servers.at(row));
    if (VelNavigationController *navigation = navigationController())
        navigation->pop();
}

void ServersViewController::favouriteDidChange(ServerTableViewCell *row, const ServerModel &server)
{
    ServersHelper *helper = serversHelper();
    if (row->isFavourite()) {
        if (helper != nullptr)
            helper->addToFavourites(server);
        return;
    }
    if (helper != nullptr)
        helper->removeFromFavourites(server);
    // On the favourites tab (index 1), an unmarked server leaves the list. It is removed from the
    // screen's copy by id, and the table is reset without fetching the favourites again.
    if (m_mainView != nullptr && m_mainView->segmentedControl()->selectedIndex() == 1) {
        m_servers.removeIf([&server](const ServerModel &entry) { return entry.id == server.id; });
        reloadData();
    }
}

bool ServersViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_mainView != nullptr && watched == m_mainView->tableView()->viewport() &&
        event->type() == QEvent::Resize)
        buildVisibleRows();
    return VelViewController::eventFilter(watched, event);
}

void ServersViewController::showEvent(QShowEvent *event)
{
    VelViewController::showEvent(event);
    buildVisibleRows();
}

ServersHelper *ServersViewController::serversHelper() const
{
    // The coordinator is held through a QPointer, so a destroyed coordinator yields a null helper
    // here, which callers treat as having no list manager.
    VPNHelper *vpnHelper = m_vpnService ? m_vpnService->vpnHelper() : nullptr;
    return vpnHelper != nullptr ? vpnHelper->serversHelper() : nullptr;
}

QList<ServerModel> ServersViewController::coordinatorServers() const
{
    return m_vpnService ? m_vpnService->servers() : QList<ServerModel>();
}

QList<ServerModel> ServersViewController::favouriteServers() const
{
    ServersHelper *helper = serversHelper();
    return helper != nullptr ? helper->favouriteServers() : QList<ServerModel>();
}

void ServersViewController::reloadData()
{
    // Resetting the model lets the table drop every row view.
    m_builtRows.clear();
    // m_builtRows is cleared before the reset, so the buildVisibleRows call right after sees no
    // row as built and builds the whole visible range anew.
    m_tableModel->setServers(m_servers);
    buildVisibleRows();
}

void ServersViewController::buildVisibleRows()
{
    if (m_mainView == nullptr || m_servers.isEmpty())
        return;
    ClickableTableView *table = m_mainView->tableView();
    const int lastRow = numberOfRows() - 1;
    // rowAt returns -1 where no row lies. That is why firstVisible is clamped to 0, and
    // lastVisibleAt is -1 when the rows end above the viewport's bottom.
    const int firstVisible = std::max(0, table->rowAt(0));
    const int lastVisibleAt = table->rowAt(table->viewport()->height() - 1);
    // Below the last row there is no row: the rows that fit the viewport end the range.
    const int lastVisible =
        lastVisibleAt >= 0
            ? lastVisibleAt
            : std::min(lastRow, firstVisible + table->viewport()->height() / ServersView::rowHeight + 1);
    // For example, with rows 20 to 27 in view and 8 kept beyond each edge, rows 12 to 35 are
    // built, cut to the last row if the list is shorter.
    const int first = std::max(0, firstVisible - offscreenRowsKept);
    const int last = std::min(lastRow, lastVisible + offscreenRowsKept);

    // The set is copied first because releaseRow removes entries from m_builtRows while the loop
    // runs.
    const QList<int> built(m_builtRows.cbegin(), m_builtRows.cend());
    for (const int row : built) {
        if (row < first || row > last)
            releaseRow(row);
    }
    for (int row = first; row <= last; ++row) {
        if (!m_builtRows.contains(row)) {
            table->setIndexWidget(m_tableModel->index(row, 0), viewForRow(row));
            m_builtRows.insert(row);
        }
    }
}

void ServersViewController::releaseRow(int row)
{
    m_builtRows.remove(row);
    const QModelIndex index = m_tableModel->index(row, 0);
    // The QPointer guards the later call in case detaching has already destroyed the widget.
    // deleteLater defers destruction until control returns to the event loop.
    const QPointer<QWidget> cell = m_mainView->tableView()->indexWidget(index);
    m_mainView->tableView()->setIndexWidget(index, nullptr);
    if (cell)
        cell->deleteLater();
}
