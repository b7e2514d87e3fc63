/*
 * Decodes an access-code record from a reply body and parses its expiry date with a hand-written
 * scanner for one fixed format. The scanner reads fields left to right through a shared position,
 * and each reader advances it only on success. A date is accepted only when every piece matched
 * and the whole text was consumed. A record fails when a required field is missing or
 * "active_till" is not a string, but a string that does not parse only leaves the date absent.
 */
#include "api/models/CodeResponseModel.h"

#include "api/models/JsonFields.h"

#include <QDate>
#include <QTime>

namespace {

// Reads a run of exactly `count` ASCII digits at `position`, moving past them.
std::optional<int> digits(std::string_view text, std::size_t &position, std::size_t count)
{
    // The length is checked before reading, so a short text returns nothing rather than reading
    // past its end.
    if (text.size() < position + count)
        return std::nullopt;
    int number = 0;
    for (std::size_t index = position; index < position + count; ++index) {
        const char digit = text[index];
        if (digit < '0' || digit > '9')
            return std::nullopt;
        number = number * 10 + (digit - '0');
    }
    position += count;
    return number;
}

bool literal(std::string_view text, std::size_t &position, char expected)
{
    if (position >= text.size() || text[position] != expected)
        return false;
    ++position;
    return true;
}

// "+HHMM" or "-HHMM" as seconds ahead of UTC.
std::optional<int> zoneOffset(std::string_view text, std::size_t &position)
{
    // Only a numeric offset is accepted, so a trailing "Z" fails here.
    if (position >= text.size() || (text[position] != '+' && text[position] != '-'))
        return std::nullopt;
    const int sign = text[position] == '-' ? -1 : 1;
    ++position;
    const auto hours = digits(text, position, 2);
    const auto minutes = digits(text, position, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    // For example, "-0530" gives -1 * (5 * 3600 + 30 * 60) = -19800 seconds.
    return sign * (*hours * 3600 + *minutes * 60);
}

std::optional<QDateTime> dateFromJson(const nlohmann::json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return CodeResponseModel::parseDate(value.get_ref<const std::string &>());
}

} // namespace

std::optional<QDateTime> CodeResponseModel::parseDate(std::string_view text)
{
    std::size_t position = 0;
    // All pieces are read before any is checked, and a failed reader leaves the position where it
    // was. The single check below rejects the text if any piece failed or any characters remain.
    const auto year = digits(text, position, 4);
    const bool dash1 = literal(text, position, '-');
    const auto month = digits(text, position, 2);
    const bool dash2 = literal(text, position, '-');
    const auto day = digits(text, position, 2);
    const bool separator = literal(text, position, 'T');
    const auto hour = digits(text, position, 2);
    const bool colon1 = literal(text, position, ':');
    const auto minute = digits(text, position, 2);
    const bool colon2 = literal(text, position, ':');
    const auto second = digits(text, position, 2);
    const bool dot = literal(text, position, '.');
    const auto millisecond = digits(text, position, 3);
    const auto offset = zoneOffset(text, position);
    if (!year || !month || !day || !hour || !minute || !second || !millisecond || !offset || !dash1 ||
        !dash2 || !separator || !colon1 || !colon2 || !dot || position != text.size())
        return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, *millisecond);
    // QDate and QTime reject values such as month 13 or hour 24, which the digit readers let
    // through.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The wall time is taken as UTC and the offset is subtracted, so
    // "2024-01-01T10:00:00.000+0200" becomes 08:00 UTC.
    return QDateTime(date, time, Qt::UTC).addSecs(-*offset);
}

std::optional<CodeResponseModel> CodeResponseModel::fromJson(const nlohmann::json &value)
{
    const nlohmann::json *data = JsonFields::member(value, "data");
    if (!data || !data->is_object())
        return std::nullopt;
    const auto id = JsonFields::required(*data, "id", JsonFields::integer);
    auto key = JsonFields::required(*data, "key", JsonFields::string);
    const auto isActive = JsonFields::required(*data, "is_active", JsonFields::boolean);
    const nlohmann::json *activeTillText = JsonFields::member(*data, "active_till");
    const auto canActivate = JsonFields::required(*data, "can_activate", JsonFields::boolean);
    // "active_till" must hold a string, but a string that fails parseDate still yields a record
    // whose activeTill is absent.
    if (!id || !key || !isActive || !activeTillText || !activeTillText->is_string() || !canActivate)
        return std::nullopt;
    return CodeResponseModel{*id,          std::move(*key),
                             *isActive,    dateFromJson(*activeTillText),
                             *canActivate, JsonFields::lenient(*data, "ordered_mode", JsonFields::string)};
}

std::optional<CodeResponseModel> CodeResponseModel::decode(QByteArrayView body)
{
    return JsonFields::decode<CodeResponseModel>(body);
}
