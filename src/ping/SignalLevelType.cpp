/*
 * Strictly parses decimal text and maps the value onto the signal bands.
 */
#include "ping/SignalLevelType.h"

std::optional<qint64> decimalInteger(const QString &text)
{
    const qsizetype digitsStart =
        text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Empty text, or a sign alone, is not a number.
    if (text.size() == digitsStart)
        return std::nullopt;
    for (qsizetype index = digitsStart; index < text.size(); ++index) {
        if (text.at(index) < QLatin1Char('0') || text.at(index) > QLatin1Char('9'))
            return std::nullopt;
    }
    // The digits are already checked, so toLongLong fails only when the value does not fit in
    // qint64.
    bool converted = false;
    const qint64 value = text.toLongLong(&converted);
    return converted ? std::optional<qint64>(value) : std::nullopt;
}

SignalLevelType signalLevelForPing(const std::optional<QString> &milliseconds)
{
    const std::optional<qint64> value = milliseconds ? decimalInteger(*milliseconds) : std::nullopt;
    // "45" gives good, "151" and "-3" give none, and "0" gives excellent.
    if (!value || *value < 0 || *value > 150)
        return SignalLevelType::none;
    if (*value <= 20)
        return SignalLevelType::excellent;
    if (*value <= 50)
        return SignalLevelType::good;
    if (*value <= 80)
        return SignalLevelType::fair;
    return SignalLevelType::weak;
}
