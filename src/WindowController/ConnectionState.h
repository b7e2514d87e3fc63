#pragma once

// The tray menu's own view of the tunnel, derived from the tunnel manager's status.
enum class ConnectionState { connecting, connected, disconnected, disconnecting, reconnecting };
