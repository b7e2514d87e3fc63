// Run by the orchestrator test: the application quits while a connection-config request is still
// queued, its handlers holding the last reference to the server list manager. The process must end
// promptly instead of hanging in the application's teardown.

#include "OrchestratorTestSupport.h"
#include "storage/UserPreferences.h"
#include "vpn/VPNHelper.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    ServerModel server;
    server.id = 1;
    server.city = QStringLiteral("Oslo");
    server.name = QStringLiteral("Oslo");
    const auto storage = std::make_shared<UserPreferences>();
    storage->setAllSavedServers(QList<ServerModel>{server});
    storage->setSelectedServer(server);

    {
        // No selected-server source is registered, so the config request fails on the event loop,
        // which never runs: the queued failure is what Qt discards at teardown.
        VPNHelper orchestrator(storage, nullptr,
                               std::make_unique<OrchestratorTest::HeldStatusTunnel>(
                                   std::make_shared<OrchestratorTest::TunnelRecord>()));
        orchestrator.toggleConnection();
        if (!orchestrator.lastSelectedServer()) {
            return 2;
        }
        std::puts("config request queued");
        std::fflush(stdout);
    }
    return 0;
}
