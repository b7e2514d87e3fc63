/*
 * Decides on X11 whether a shown top-level window is wholly hidden by the windows stacked above
 * it. isCovered turns away null and hidden windows and every platform but xcb with a live
 * connection. isCoveredOnX11 then reads the window manager's stacking list from the root window
 * and finds the client in it. It subtracts the on-screen rectangle of each window above it from
 * the client's own rectangle. Each X reply is held by owned, so every early return frees what was
 * already fetched.
 */
#include "WindowController/WindowOcclusion.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace {

// X replies are allocated with malloc, so they must be released with std::free rather than delete.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> owned(Reply *reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    // only_if_exists is 1, so an atom nobody has interned comes back as NONE instead of being
    // created, and stackingOrder then gives an empty list.
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The managed windows, lowest first, as the window manager stacks them; empty without one.
std::vector<xcb_window_t> stackingOrder(xcb_connection_t *connection, xcb_window_t root)
{
    const xcb_atom_t stacking = atom(connection, "_NET_CLIENT_LIST_STACKING");
    if (stacking == XCB_ATOM_NONE)
        return {};
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    // The value is read as an array of 32-bit window ids, so any other format is treated as no
    // list.
    if (!reply || reply->format != 32)
        return {};
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    // The value length is in bytes; for example 12 bytes give 12 / 4 = 3 window ids.
    return {windows, windows + xcb_get_property_value_length(reply.get()) / sizeof(xcb_window_t)};
}

// Where the window is on the screen, or an empty rectangle while it is not shown there.
QRect screenArea(xcb_connection_t *connection, xcb_window_t window, xcb_window_t root)
{
    const auto attributes = owned(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    // A window that is not viewable, such as an unmapped one, covers nothing and is not seen.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return {};
    const auto geometry =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    // The window's origin (0, 0) is translated into root coordinates, because geometry reports a
    // position relative to the parent window.
    const auto origin = owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    // For example an origin of (100, 50) and a size of 800x600 give QRect(100, 50, 800, 600).
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

bool isCoveredOnX11(const QWidget *window, xcb_connection_t *connection)
{
    // On xcb the widget's winId is its X window id, which is matched against the stacking list.
    const auto client = static_cast<xcb_window_t>(window->winId());
    // Only the first screen's root window is consulted.
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr)
        return false;
    const std::vector<xcb_window_t> order = stackingOrder(connection, screen->root);
    auto above = std::find(order.cbegin(), order.cend(), client);
    // A window the window manager does not list, or an empty list, is not counted as covered.
    if (above == order.cend())
        return false;
    // If the client itself is not viewable its area is empty, the loop does not run, and the
    // result is true.
    QRegion seen(screenArea(connection, client, screen->root));
    // Entries after the client are stacked above it. For example, an 800x600 client at (0, 0) with
    // windows above at (0, 0) 800x300 and at (0, 300) 800x300 is left empty, so it is covered. The
    // loop stops as soon as nothing remains.
    for (++above; above != order.cend() && !seen.isEmpty(); ++above)
        seen -= screenArea(connection, *above, screen->root);
    return seen.isEmpty();
}

} // namespace

bool WindowOcclusion::isCovered(const QWidget *window)
{
    // A null or hidden window is never reported as covered.
    if (window == nullptr || !window->isVisible())
        return false;
    const QString platform = QGuiApplication::platformName();
    // Other platforms (offscreen) may answer as X11 applications too, without a connection of their own.
    if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        platform == QLatin1StringView("xcb") && x11 != nullptr && x11->connection() != nullptr)
        return isCoveredOnX11(window, x11->connection());
    // Every platform other than a working xcb connection answers false.
    return false;
}
