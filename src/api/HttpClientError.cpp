/*
 * Builds HttpClientError values through named factories, each setting the kind and only the fields
 * that kind reads. Errors render two ways: diagnostic gives terse case names for logs, description
 * the longer text for users. A retry failure keeps its cause and the original error behind shared
 * pointers to const, so the type can nest within itself. Copies share the nested errors, and both
 * renderers recurse into them.
 */
#include "api/HttpClientError.h"

HttpClientError HttpClientError::invalidUrl(const QString &url)
{
    HttpClientError error;
    error.kind = Kind::invalidURL;
    // detail holds the URL that could not be used.
    error.detail = url;
    return error;
}

HttpClientError HttpClientError::sessionTaskFailed(TransportError transport)
{
    HttpClientError error;
    error.kind = Kind::sessionTaskFailed;
    error.transport = std::move(transport);
    return error;
}

HttpClientError HttpClientError::unacceptableStatusCode(int status)
{
    HttpClientError error;
    error.kind = Kind::responseValidationFailed;
    error.reason = Reason::unacceptableStatusCode;
    // statusCode is set only by this factory; the other kinds leave it at its default.
    error.statusCode = status;
    return error;
}

HttpClientError HttpClientError::dataFileNil()
{
    HttpClientError error;
    error.kind = Kind::responseValidationFailed;
    error.reason = Reason::dataFileNil;
    return error;
}

HttpClientError HttpClientError::emptyBody()
{
    HttpClientError error;
    error.kind = Kind::responseSerializationFailed;
    error.reason = Reason::inputDataNilOrZeroLength;
    return error;
}

HttpClientError HttpClientError::decodingFailed(const QString &message)
{
    HttpClientError error;
    error.kind = Kind::responseSerializationFailed;
    error.reason = Reason::decodingFailed;
    // detail is reused here to carry the decoder's message.
    error.detail = message;
    return error;
}

HttpClientError HttpClientError::retryFailed(BackendError retryError, const HttpClientError &underlying)
{
    HttpClientError error;
    error.kind = Kind::requestRetryFailed;
    // Only retryApiError is set; both renderers check it before retryClientError.
    error.retryApiError = retryError;
    error.underlying = std::make_shared<const HttpClientError>(underlying);
    return error;
}

HttpClientError HttpClientError::retryFailed(const HttpClientError &retryError,
                                             const HttpClientError &underlying)
{
    HttpClientError error;
    error.kind = Kind::requestRetryFailed;
    // The retry's own client error is kept separately from the error that caused the retry.
    error.retryClientError = std::make_shared<const HttpClientError>(retryError);
    error.underlying = std::make_shared<const HttpClientError>(underlying);
    return error;
}

QString HttpClientError::diagnostic() const
{
    switch (kind) {
    case Kind::invalidURL:
        return QStringLiteral("invalidURL ") + detail;
    case Kind::sessionTaskFailed:
        return QStringLiteral("sessionTaskFailed ") + transport.description();
    case Kind::responseValidationFailed:
        // Any reason other than unacceptableStatusCode renders as dataFileNil.
        return reason == Reason::unacceptableStatusCode
                   ? QStringLiteral("unacceptableStatusCode %1").arg(statusCode)
                   : QStringLiteral("dataFileNil");
    case Kind::responseSerializationFailed:
        return reason == Reason::decodingFailed ? QStringLiteral("decodingFailed ") + detail
                                                : QStringLiteral("inputDataNilOrZeroLength");
    // For example, a retry failing with unauthorization after a 401 gives "requestRetryFailed
    // unauthorization after unacceptableStatusCode 401".
    case Kind::requestRetryFailed: {
        const QString retryText = retryApiError      ? BackendErrorText::caseName(*retryApiError)
                                  : retryClientError ? retryClientError->diagnostic()
                                                     : QString();
        return QStringLiteral("requestRetryFailed ") + retryText +
               (underlying ? QStringLiteral(" after ") + underlying->diagnostic() : QString());
    }
    }
    // Reached only for a kind value outside the listed cases.
    return QStringLiteral("unknown");
}

QString HttpClientError::description() const
{
    switch (kind) {
    case Kind::invalidURL:
        return QStringLiteral("URL is not valid: ") + detail;
    case Kind::sessionTaskFailed:
        // The transport error supplies its own text after the fixed prefix.
        return QStringLiteral("URLSessionTask failed with error: ") + transport.description();
    case Kind::responseValidationFailed:
        return reason == Reason::unacceptableStatusCode
                   ? QStringLiteral("Response status code was unacceptable: %1.").arg(statusCode)
                   : QStringLiteral("Response could not be validated, data file was nil.");
    case Kind::responseSerializationFailed:
        return reason == Reason::decodingFailed
                   ? QStringLiteral("Response could not be decoded because of error:\n") + detail
                   : QStringLiteral("Response could not be serialized, input data was nil or zero length.");
    case Kind::requestRetryFailed: {
        // For example "Request retry failed with retry error: The operation couldn’t be completed.
        // (ApiErros error 2.), original error: Response status code was unacceptable: 401."
        const QString retryText = retryApiError      ? BackendErrorText::errorDescription(*retryApiError)
                                  : retryClientError ? retryClientError->description()
                                                     : QString();
        return QStringLiteral("Request retry failed with retry error: ") + retryText +
               (underlying ? QStringLiteral(", original error: ") + underlying->description() : QString());
    }
    }
    // A kind outside the listed cases has no user text.
    return QString();
}
