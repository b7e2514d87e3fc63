#pragma once

#include "api/BackendError.h"
#include "api/HttpClientError.h"
#include "api/TransportError.h"

#include <QString>

#include <variant>

// A failure handed to a service caller whose failure may be of more than one kind: the connection
// config (request layer error, or the empty-domain error when nothing could be sent) and the IP
// detector (transport error, or BackendError::responseIsNil).
class ApiError final
{
public:
    // Raised when a request cannot even be formed from the local state: empty domain, code 0.
    struct EmptyDomainError
    {
        QString domain;
        int code = 0;
    };

    ApiError(BackendError error);
    ApiError(HttpClientError error);
    ApiError(TransportError error);
    ApiError(EmptyDomainError error);

    const BackendError *backendError() const { return std::get_if<BackendError>(&m_error); }
    const HttpClientError *httpClientError() const { return std::get_if<HttpClientError>(&m_error); }
    const TransportError *transportError() const { return std::get_if<TransportError>(&m_error); }
    const EmptyDomainError *emptyDomainError() const { return std::get_if<EmptyDomainError>(&m_error); }

    QString description() const;

private:
    std::variant<BackendError, HttpClientError, TransportError, EmptyDomainError> m_error;
};
