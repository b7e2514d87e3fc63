/*
 * Maps each NetworkError to its text key and looks the key up in the interface language.
 */
#include "api/NetworkError.h"

#include "resources/Localization.h"

namespace NetworkErrors {

QLatin1StringView localizationKey(NetworkError error)
{
    // Every enumerator has a case; the return after the switch catches a value outside the enum,
    // such as one made by a cast.
    switch (error) {
    case NetworkError::errorSerializationJson:
        return QLatin1StringView("error_serialization_json");
    case NetworkError::errorParsingJson:
        return QLatin1StringView("error_parsing_json");
    case NetworkError::networkIsUnavailable:
        return QLatin1StringView("network_is_unavailable");
    case NetworkError::serverIsUnavailable:
        return QLatin1StringView("server_is_unavailable");
    case NetworkError::technicalErrorOnClientSide:
        return QLatin1StringView("technical_error_on_client_side");
    case NetworkError::requestTimedOut:
        return QLatin1StringView("request_timed_out");
    case NetworkError::unknown:
        return QLatin1StringView("unknown_error");
    case NetworkError::tokenIsDead:
        return QLatin1StringView("token_is_dead");
    }
    return QLatin1StringView("unknown_error");
}

QString errorDescription(NetworkError error)
{
    return localized(localizationKey(error));
}

} // namespace NetworkErrors
