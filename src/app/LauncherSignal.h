#pragma once

#include "app/ClientBus.h"
#include "base/NotificationNames.h"

#include <QDBusConnection>
#include <QLatin1StringView>

// "killLauncherApp" crosses from the client to the login-item launcher as a D-Bus signal on the
// session bus, sent to nobody in particular: a launcher that waits for the client listens for it, and
// without a launcher it reaches no one. The launcher includes this header for the same three names.
namespace LauncherSignal {

inline constexpr QLatin1StringView path = ClientBus::path;
inline constexpr QLatin1StringView interfaceName = ClientBus::interfaceName;
inline constexpr QLatin1StringView name = NotificationName::killLauncherApp;

} // namespace LauncherSignal

// Tells a running launcher that the client has started, so that it quits. Called once per launch
// after the main window exists. Returns false, after logging why, when the bus does not take the
// signal (no session bus); nothing else depends on it.
bool postKillLauncherApp(const QDBusConnection &bus = QDBusConnection::sessionBus());
