#pragma once

#include <QString>

// Desktop entries read and started the way desktop sessions do it, through GLib's GDesktopAppInfo
// (gnome-session and most autostart implementations use it).
namespace DesktopEntry {

// Starts the program of the entry's Exec line; false (with the reason in `error`) when GLib cannot
// read the entry or start it.
bool launch(const QString &entryPath, QString *error = nullptr);

// Whether GLib reads the entry as hidden (Hidden=true), which makes it ignored by autostart.
bool isHidden(const QString &entryPath);

} // namespace DesktopEntry
