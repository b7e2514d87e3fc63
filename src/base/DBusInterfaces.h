#pragma once

#include <QLatin1StringView>

// Interfaces the D-Bus specification gives every object.
namespace DBusInterfaces {

constexpr QLatin1StringView properties{"org.freedesktop.DBus.Properties"};

} // namespace DBusInterfaces
