#pragma once

#include "api/BackendError.h"
#include "api/HttpClientError.h"

#include <QNetworkRequest>

#include <chrono>
#include <functional>
#include <optional>
#include <variant>

// What a retry hook decides for a failed request.
struct RetryDecision final
{
    enum class Kind { doNotRetry, retry, retryWithDelay, doNotRetryWithError };

    Kind kind = Kind::doNotRetry;
    std::chrono::milliseconds delay{0};
    std::variant<std::monostate, BackendError, HttpClientError> error;

    static RetryDecision doNotRetry() { return {}; }
    static RetryDecision retryNow() { return {Kind::retry, {}, {}}; }
    static RetryDecision retryAfter(std::chrono::milliseconds delay)
    {
        return {Kind::retryWithDelay, delay, {}};
    }
    static RetryDecision fail(BackendError error) { return {Kind::doNotRetryWithError, {}, error}; }
    static RetryDecision fail(HttpClientError error)
    {
        return {Kind::doNotRetryWithError, {}, std::move(error)};
    }
};

// One failed attempt of a request, as the retry hook sees it.
struct FailedAttempt final
{
    QNetworkRequest request;
    std::optional<int> httpStatus; // absent when the attempt got no HTTP reply
    HttpClientError error;
    int serverErrorRetries = 0; // times the request was already sent again after a 5xx reply
    int renewals = 0;           // times the request was already sent again after a token renewal
};

// The adapter and retrier a session may carry: it sees every request before it is sent (each retry
// included) and every failure, and decides whether the request is sent again.
class RequestInterceptor
{
public:
    virtual ~RequestInterceptor() = default;

    virtual void adapt(QNetworkRequest &request) = 0;

    // Calls the completion exactly once, possibly later (after a token renewal).
    virtual void retry(const FailedAttempt &attempt, std::function<void(RetryDecision)> completion) = 0;
};
