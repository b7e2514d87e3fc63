#pragma once

#include <QLatin1StringView>

// Interfaces that D-Bus itself defines for every object.
namespace DBusInterfaces {

constexpr QLatin1StringView properties{"org.freedesktop.DBus.Properties"};

} // namespace DBusInterfaces
