#pragma once

// The state the connection pill shows. Only `secure` claims protection; the three changing states
// (a first attempt, a lost tunnel being brought back, a disconnect under way) each say which it is.
enum class ConnectionProgressViewState { secure, connecting, unsecured, reconnecting, disconnecting };
