#pragma once

#include "api/BackendError.h"
#include "api/TransportError.h"

#include <QString>

#include <memory>
#include <optional>

// The request layer's own failure of one request: why it produced no usable reply. The kinds keep
// the distinctions the error mapping relies on (validation, serialisation, transport, retry).
struct HttpClientError final
{
    enum class Kind {
        invalidURL,
        sessionTaskFailed,           // no HTTP reply: see `transport`
        responseValidationFailed,    // see `reason`, and `statusCode` for a status outside the range
        responseSerializationFailed, // see `reason`, `detail` holds the decoder's message
        requestRetryFailed,          // the retry hook ended the request with `retryError...`
    };
    enum class Reason {
        none,
        unacceptableStatusCode,
        dataFileNil,
        inputDataNilOrZeroLength,
        decodingFailed,
    };

    Kind kind = Kind::sessionTaskFailed;
    Reason reason = Reason::none;
    int statusCode = 0;
    TransportError transport;
    QString detail;
    // For requestRetryFailed: the error the retry hook gave (one of the two), and the request's own.
    std::optional<BackendError> retryApiError;
    std::shared_ptr<const HttpClientError> retryClientError;
    std::shared_ptr<const HttpClientError> underlying;

    static HttpClientError invalidUrl(const QString &url);
    static HttpClientError sessionTaskFailed(TransportError transport);
    static HttpClientError unacceptableStatusCode(int status);
    static HttpClientError dataFileNil();
    static HttpClientError emptyBody();
    static HttpClientError decodingFailed(const QString &message);
    static HttpClientError retryFailed(BackendError retryError, const HttpClientError &underlying);
    static HttpClientError retryFailed(const HttpClientError &retryError, const HttpClientError &underlying);

    // The case name followed by a blank and its payload, e.g. "unacceptableStatusCode 503".
    QString diagnostic() const;
    QString description() const;
};
