#pragma once

#include "diagnostics/PathMonitor.h"

#include <QtGlobal>

#include <optional>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GNetworkMonitor GNetworkMonitor;

// The path monitor on GLib's network monitor. On Linux without NetworkManager that monitor follows
// the kernel's routing table over netlink: the path is usable while a default route exists. Where
// NetworkManager runs, GLib's monitor takes NetworkManager's view of connectivity, which is what
// counts then (see usable()). The monitor runs in its own GLib main loop on a thread named
// "Monitor", so updates never wait for the Qt event loop and the monitor's sources never land on
// another thread's context.
class GioPathMonitor final : public PathMonitor
{
    Q_DISABLE_COPY_MOVE(GioPathMonitor)

public:
    GioPathMonitor();
    ~GioPathMonitor() override;

    void start(UpdateHandler handler) override;

private:
    static void onNetworkChanged(GNetworkMonitor *monitor, int networkAvailable, void *self);
    static void onConnectivityChanged(GNetworkMonitor *monitor, void *propertySpec, void *self);
    static bool usable(GNetworkMonitor *monitor);
    void run();
    void report(bool available);

    UpdateHandler m_handler;
    // Touched only on the monitor's thread.
    std::optional<bool> m_lastReported;
    GMainContext *m_context;
    GMainLoop *m_loop;
    std::thread m_thread;
};
