#pragma once

#include "CustomUI/ClickableTableViewDelegate.h"
#include "Modules/ServerListScreen/View/Cell/ServerTableViewCellDelegate.h"
#include "NavigationController/VelViewController.h"
#include "api/models/ServerModel.h"
#include "ping/ServerPingModel.h"

#include <QList>
#include <QPointer>
#include <QSet>

class GlobalVPNService;
class RemoteImageSource;
class ServerTableViewCell;
class ServersHelper;
class ServersTableModel;
class ServersView;

// The screen for choosing a server: all servers sorted by city, or the favourites sorted by name,
// each with its flag, signal level and favourite star. A click on a row makes that server the
// user's choice and goes back. The screen works on copies taken when it opens (the list, the
// signal levels) and takes a fresh list only when the tab changes.
//
// Row views exist only for the rows in view and a few around them, built as they scroll in and
// released as they scroll out, so thousands of servers open and scroll as fast as a handful.
class ServersViewController final : public VelViewController,
                                    public ClickableTableViewDelegate,
                                    public ServerTableViewCellDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServersViewController)

public:
    // Rows kept built beyond each edge of the visible ones.
    static constexpr int offscreenRowsKept = 8;

    // On the application's coordinator and the ping manager's current levels; flags from the
    // default image source, else the application's image loader.
    ServersViewController();
    // On the given coordinator and levels (tests, benchmarks). The coordinator is held weakly.
    ServersViewController(GlobalVPNService &vpnService, QList<ServerPingModel> serversPing,
                          QWidget *parent = nullptr);
    ~ServersViewController() override;

    // Where every servers screen created from now on gets its flags; not owned, must outlive the
    // screens. Without one, screens on the given coordinator show no flags.
    static void setDefaultImageSource(RemoteImageSource *imageSource);
    // This screen's flags, for rows built from now on.
    void setImageSource(RemoteImageSource *imageSource) { m_imageSource = imageSource; }

    ServersView *mainView() const { return m_mainView; }
    const QList<ServerModel> &servers() const { return m_servers; }
    const QList<ServerPingModel> &serversPing() const { return m_serversPing; }

    void didBackButtonTapped();
    void didSegmentedControlValueChanged();

    int numberOfRows() const { return static_cast<int>(m_servers.size()); }
    // Builds a new row view for the row (rows are never reused).
    ServerTableViewCell *viewForRow(int row);
    // The row's view while it is built (in or near view), else null.
    ServerTableViewCell *builtViewForRow(int row) const;

    // ClickableTableViewDelegate
    void didClickRow(ClickableTableView *tableView, int row) override;
    // ServerTableViewCellDelegate
    void favouriteDidChange(ServerTableViewCell *row, const ServerModel &server) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ServersViewController(GlobalVPNService &vpnService, QList<ServerPingModel> serversPing,
                          RemoteImageSource *imageSource, QWidget *parent);

    ServersHelper *serversHelper() const;
    QList<ServerModel> coordinatorServers() const;
    QList<ServerModel> favouriteServers() const;
    void reloadData();
    void buildVisibleRows();
    void releaseRow(int row);

    ServersView *m_mainView;
    QList<ServerModel> m_servers;
    const QList<ServerPingModel> m_serversPing;
    // The coordinator may go before the screen: then there is no server list manager.
    const QPointer<GlobalVPNService> m_vpnService;
    RemoteImageSource *m_imageSource;
    ServersTableModel *const m_tableModel;
    QSet<int> m_builtRows;
};
