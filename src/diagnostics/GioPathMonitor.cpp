#include "GioPathMonitor.h"

#include <gio/gio.h>
#include <pthread.h>

namespace {

gboolean quitLoop(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop *>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

GioPathMonitor::GioPathMonitor()
    : m_context(g_main_context_new())
    , m_loop(g_main_loop_new(m_context, FALSE))
{}

GioPathMonitor::~GioPathMonitor()
{
    if (m_thread.joinable()) {
        // Queued on the loop's own context, so it also stops a loop that has not begun to run yet.
        g_main_context_invoke(m_context, quitLoop, m_loop);
        m_thread.join();
    }
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
}

void GioPathMonitor::start(UpdateHandler handler)
{
    if (m_thread.joinable())
        return;
    m_handler = std::move(handler);
    m_thread = std::thread([this] { run(); });
}

void GioPathMonitor::run()
{
    pthread_setname_np(pthread_self(), "Monitor");
    g_main_context_push_thread_default(m_context);

    // The monitor attaches its sources to the context that is the thread default when it is first
    // created. The client creates it nowhere else, so it is made here and its updates arrive on this
    // thread.
    GNetworkMonitor *monitor = g_network_monitor_get_default();
    const gulong handlerId =
        g_signal_connect(monitor, "network-changed", G_CALLBACK(&GioPathMonitor::onNetworkChanged), this);
    const gulong connectivityHandlerId = g_signal_connect(
        monitor, "notify::connectivity", G_CALLBACK(&GioPathMonitor::onConnectivityChanged), this);
    report(usable(monitor));

    g_main_loop_run(m_loop);

    g_signal_handler_disconnect(monitor, connectivityHandlerId);
    g_signal_handler_disconnect(monitor, handlerId);
    g_main_context_pop_thread_default(m_context);
}

void GioPathMonitor::onNetworkChanged(GNetworkMonitor *monitor, int, void *self)
{
    static_cast<GioPathMonitor *>(self)->report(usable(monitor));
}

void GioPathMonitor::onConnectivityChanged(GNetworkMonitor *monitor, void *, void *self)
{
    static_cast<GioPathMonitor *>(self)->report(usable(monitor));
}

// The netlink monitor's connectivity follows its availability. NetworkManager's monitor reports the
// availability of that same netlink view, which counts the routes of every table as one set: when a
// VPN tunnel goes down and its own table (strongSwan's 220) loses its default route, the network
// looks gone for most of a second although the machine's default route never moved, and every
// disconnect would show the connection-error alert. Its connectivity is NetworkManager's own and
// stays put then; it drops to local when the network really goes.
bool GioPathMonitor::usable(GNetworkMonitor *monitor)
{
    return g_network_monitor_get_connectivity(monitor) != G_NETWORK_CONNECTIVITY_LOCAL;
}

// GLib signals every change of the routing table, also while the network stays away (a link coming
// back gets its routes one by one). Only a change of usability is a new path: anything else would
// show the connection-error alert again for a loss the user has already dismissed.
void GioPathMonitor::report(bool available)
{
    if (m_lastReported == available)
        return;
    m_lastReported = available;
    m_handler(available);
}
