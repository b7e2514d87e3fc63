/*
 * Turns X11 events into a mayHaveChanged signal for code that rechecks occlusion. The single
 * instance is parented to the application object. On construction it looks up the stacking-list
 * atom, adds property-change events to the root window's mask and installs itself as a native
 * event filter. watch adds visibility-change events on each top-level it is given. The filter lets
 * every event through and emits only for VisibilityNotify or a change of that atom. Off xcb the
 * constructor returns early, no filter is installed and the signal never fires.
 */
#include "WindowController/WindowStackingWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

xcb_connection_t *x11Connection()
{
    // Only the xcb platform counts, even where another platform also exposes an X11 interface.
    if (QGuiApplication::platformName() != QLatin1StringView("xcb"))
        return nullptr;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Adds events to those this client already selects on the window, which the toolkit chose.
void selectMore(xcb_connection_t *connection, xcb_window_t window, uint32_t events)
{
    // The current mask is read first because setting the event mask replaces this client's whole
    // selection, which would drop the events the toolkit selected.
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    // A failed reply, or a mask that already holds every requested bit, sends no request.
    if (!attributes || (attributes->your_event_mask & events) == events)
        return;
    const uint32_t mask = attributes->your_event_mask | events;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    // Flushes so the new selection reaches the server now instead of waiting in the output buffer.
    xcb_flush(connection);
}

} // namespace

WindowStackingWatch &WindowStackingWatch::shared()
{
    // Built once on the first call. The constructor parents it to QCoreApplication::instance(), so
    // the application must exist before the first call.
    static WindowStackingWatch *const instance = new WindowStackingWatch;
    return *instance;
}

WindowStackingWatch::WindowStackingWatch()
    : QObject(QCoreApplication::instance())
{
    xcb_connection_t *connection = x11Connection();
    if (connection == nullptr)
        return;
    m_onX11 = true;
    // only_if_exists is 0, so the atom is created if needed and its id stays valid for a window
    // manager that starts publishing the list later.
    const char *name = "_NET_CLIENT_LIST_STACKING";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    m_stackingAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Restacking rewrites a property on the root window, so property-change events on the root
    // reveal it.
    if (screen != nullptr)
        selectMore(connection, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE);
    // Installed only after the atom is known, so the filter never compares against an unset id.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowStackingWatch::~WindowStackingWatch()
{
    // The filter was installed only on X11, so only then is it removed.
    if (m_onX11)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowStackingWatch::watch(const QWidget *topLevel)
{
    xcb_connection_t *connection = m_onX11 ? x11Connection() : nullptr;
    // winId on a widget with no native window would create one, so a window not yet created is
    // skipped and nothing is selected for it.
    if (connection != nullptr && topLevel->testAttribute(Qt::WA_WState_Created))
        selectMore(connection, static_cast<xcb_window_t>(topLevel->winId()),
                   XCB_EVENT_MASK_VISIBILITY_CHANGE);
}

bool WindowStackingWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Only xcb events are examined; other native event types pass untouched.
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks an event delivered through SendEvent; clearing it lets such events match
    // the same cases.
    switch (event->response_type & ~0x80) {
    case XCB_VISIBILITY_NOTIFY:
        Q_EMIT mayHaveChanged();
        break;
    case XCB_PROPERTY_NOTIFY:
        // Property changes other than the stacking list are ignored.
        if (reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == m_stackingAtom)
            Q_EMIT mayHaveChanged();
        break;
    default:
        break;
    }
    // Returning false leaves every event for the toolkit to handle as usual.
    return false;
}
