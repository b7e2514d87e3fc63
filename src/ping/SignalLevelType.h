#pragma once

// How well a server answers pings, from no answer to the fastest replies; raw values 0 to 4.
enum class SignalLevelType { none, weak, fair, good, excellent };
