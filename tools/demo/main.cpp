#include "DemoDriver.h"
#include "app/ApplicationMain.h"

#include <QPointer>
#include <QString>

#include <cstdio>

// ulvex-vpn-demo ACCESS_CODE SERVER_NAME SCREENSHOT_FOLDER
// Starts the client exactly as ulvex-vpn does, then logs in, connects to the server through the tray menu,
// visits every screen and disconnects with real clicks, printing what a user would see. Exits non-zero when
// the tunnel did not come up or a step after it failed.
int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: ulvex-vpn-demo ACCESS_CODE SERVER_NAME SCREENSHOT_FOLDER\n");
        return 2;
    }
    const QString code = QString::fromLocal8Bit(argv[1]);
    const QString serverName = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    bool succeeded = false;
    const int status = runApplication(argc, argv, [&](AppDelegate &delegate) {
        // Owned by the delegate, so it goes before the application object does.
        auto *driver = new DemoDriver(delegate, code, serverName, folder);
        driver->run();
        succeeded = driver->succeeded();
    });
    return succeeded ? status : 1;
}
