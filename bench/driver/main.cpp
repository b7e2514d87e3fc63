#include "BenchDriver.h"
#include "app/ApplicationMain.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

void printUsage()
{
    std::fprintf(stderr, "usage: ulvex-vpn-bench idle ACCESS_CODE\n"
                         "       ulvex-vpn-bench connect ACCESS_CODE SERVER_NAME ROUNDS\n"
                         "       ulvex-vpn-bench connected ACCESS_CODE SERVER_NAME hidden|shown\n");
}

} // namespace

// Starts the client exactly as ulvex-vpn does and drives it for bench/run:
// idle     logs in, prints "bench: ready" once the main screen has settled, then leaves the client to
//          its own event loop until it is terminated (SIGTERM);
// connect  logs in and times ROUNDS connects from the connect button against the backend's own tool
//          bringing up the same connection (swanctl --initiate, nmcli connection up), printing
//          "bench: round=..." lines, then quits;
// connected logs in, connects, hides the window or leaves it shown, prints "bench: ready", then
//          leaves the client to its own event loop as idle does.
// Prints "bench: FAILED: ..." and exits non-zero when a step did not happen.
int main(int argc, char *argv[])
{
    const bool idle = argc == 3 && std::strcmp(argv[1], "idle") == 0;
    const bool connectRounds = argc == 5 && std::strcmp(argv[1], "connect") == 0;
    const bool connected = argc == 5 && std::strcmp(argv[1], "connected") == 0 &&
                           (std::strcmp(argv[4], "hidden") == 0 || std::strcmp(argv[4], "shown") == 0);
    const int rounds = connectRounds ? QString::fromLocal8Bit(argv[4]).toInt() : 0;
    if ((!idle && !connectRounds && !connected) || (connectRounds && rounds < 1)) {
        printUsage();
        return 2;
    }
    const QString code = QString::fromLocal8Bit(argv[2]);
    const QString serverName = idle ? QString() : QString::fromLocal8Bit(argv[3]);
    const bool hideWindow = connected && std::strcmp(argv[4], "hidden") == 0;
    bool succeeded = false;
    const int status = runApplication(argc, argv, [&](AppDelegate &delegate) {
        // Owned by the delegate, so it goes before the application object does.
        auto *driver = new BenchDriver(delegate, code);
        if (idle)
            succeeded = driver->startIdle();
        else if (connected)
            succeeded = driver->startConnected(serverName, hideWindow);
        else
            succeeded = driver->runConnectRounds(serverName, rounds);
        if (!succeeded)
            QCoreApplication::exit(1);
    });
    return succeeded ? status : 1;
}
