/*
 * Holds one of four failure kinds in a variant and turns it into user text, delegating to each
 * kind's own description.
 */
#include "api/ApiError.h"

ApiError::ApiError(BackendError error)
    : m_error(error)
{}

ApiError::ApiError(HttpClientError error)
    : m_error(std::move(error))
{}

ApiError::ApiError(TransportError error)
    : m_error(std::move(error))
{}

ApiError::ApiError(EmptyDomainError error)
    : m_error(std::move(error))
{}

QString ApiError::description() const
{
    if (const auto *api = backendError()) {
        return BackendErrorText::errorDescription(*api);
    }
    if (const auto *client = httpClientError()) {
        return client->description();
    }
    if (const auto *transport = transportError()) {
        return transport->description();
    }
    // After the three checks above, EmptyDomainError is the only alternative left; code 0 gives
    // "The operation couldn’t be completed. ( error 0.)".
    const auto *empty = emptyDomainError();
    return QStringLiteral("The operation couldn’t be completed. ( error %1.)").arg(empty->code);
}
