/*
 * Reads a desktop entry with GLib and either starts its program or reports whether it is hidden.
 * Each call loads a fresh GDesktopAppInfo, which the unique_ptr releases on return.
 */
#include "DesktopEntry.h"

#include <gio/gdesktopappinfo.h>
#include <memory>

namespace DesktopEntry {

namespace {

struct ObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
using AppInfo = std::unique_ptr<GDesktopAppInfo, ObjectUnref>;

// Null when GLib cannot read or parse the file. The path is passed in the local 8-bit encoding, as
// file names are.
AppInfo load(const QString &entryPath)
{
    return AppInfo(g_desktop_app_info_new_from_filename(entryPath.toLocal8Bit().constData()));
}

} // namespace

bool launch(const QString &entryPath, QString *error)
{
    const AppInfo info = load(entryPath);
    if (!info) {
        if (error)
            *error = QStringLiteral("GLib cannot read ") + entryPath;
        return false;
    }
    GError *launchError = nullptr;
    // Launches with no files and no launch context. A GError sets the message, and the error is
    // freed after it is copied.
    const bool launched = g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, &launchError);
    if (launchError) {
        if (error)
            *error = QString::fromUtf8(launchError->message);
        g_error_free(launchError);
    }
    return launched;
}

bool isHidden(const QString &entryPath)
{
    const AppInfo info = load(entryPath);
    return info && g_desktop_app_info_get_is_hidden(info.get());
}

} // namespace DesktopEntry
