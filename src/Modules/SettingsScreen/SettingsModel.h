#pragma once

// The rows of the settings screen, in row order.
enum class SettingsModel { connectionType, blockTrafficWhenOff, connectionLog };
