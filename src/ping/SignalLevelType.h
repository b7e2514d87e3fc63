#pragma once

#include <QString>

#include <optional>

// How good a server's round trip is, from no signal to full signal.
enum class SignalLevelType { none, weak, fair, good, excellent };

// The level for a round-trip time in whole milliseconds as text: 0-20 excellent, 21-50 good, 51-80
// fair, 81-150 weak; no text, a text that is not a decimal integer, or any other number gives none.
SignalLevelType signalLevelForPing(const std::optional<QString> &milliseconds);

// The value of a decimal integer text (an optional sign, then digits only), if it is one.
std::optional<qint64> decimalInteger(const QString &text);
