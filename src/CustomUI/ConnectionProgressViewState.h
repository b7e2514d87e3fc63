#pragma once

// The state the connection pill shows.
enum class ConnectionProgressViewState { secure, connecting, unsecured };
