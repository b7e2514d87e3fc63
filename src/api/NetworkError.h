#pragma once

#include <QLatin1StringView>
#include <QString>

// The client's kinds of network failure, as the callers of the server catalogue see them. Each kind
// has a text key; its description is that key's text in the interface language.
enum class NetworkError {
    errorSerializationJson,
    errorParsingJson,
    networkIsUnavailable,
    serverIsUnavailable,
    technicalErrorOnClientSide,
    requestTimedOut,
    unknown,
    tokenIsDead,
};

namespace NetworkErrors {

QLatin1StringView localizationKey(NetworkError error);

// The user-facing text of the error in the interface language.
QString errorDescription(NetworkError error);

} // namespace NetworkErrors
