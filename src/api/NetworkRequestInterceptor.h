#pragma once

#include "api/RequestInterceptor.h"

#include <QString>

#include <chrono>
#include <functional>
#include <vector>

class UserDataManager;

// The adapter and retrier of the authorised session: every attempt carries exactly one bearer header
// with the stored access token (never the detector's request), 5xx replies are sent again after a
// delay a bounded number of times, and a 401 renews the token pair with the refresh token and sends
// the request again; 401 replies that arrive during a renewal share it rather than start another.
// When renewal is impossible the request fails with BackendError::unauthorization and "Unauthorized" is
// posted, once per such request.
class NetworkRequestInterceptor final : public RequestInterceptor
{
public:
    // Renews the pair: calls success(refresh, access) or failure() exactly once.
    using TokenRenewal = std::function<void(const QString &refreshToken,
                                            std::function<void(const QString &, const QString &)> success,
                                            std::function<void()> failure)>;

    static constexpr int retryLimit = 2;
    static constexpr std::chrono::milliseconds defaultRetryDelay{5000};
    // A backend that answers 401 even to freshly renewed tokens must not make a request loop: one
    // request may renew the pair this many times, then it fails as unauthorised.
    static constexpr int renewalLimit = 2;

    NetworkRequestInterceptor(UserDataManager &tokens, TokenRenewal renewal, QString detectorUrl);

    void adapt(QNetworkRequest &request) override;
    void retry(const FailedAttempt &attempt, std::function<void(RetryDecision)> completion) override;

    std::chrono::milliseconds retryDelay() const { return m_retryDelay; }
    // Tests shorten the wait before a 5xx retry.
    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }

private:
    void renew(const std::function<void(RetryDecision)> &completion);
    static void endUnauthorized(const std::function<void(RetryDecision)> &completion);

    UserDataManager &m_tokens;
    const TokenRenewal m_renewal;
    const QString m_detectorUrl;
    std::chrono::milliseconds m_retryDelay = defaultRetryDelay;
    // Requests answered 401 while the one renewal in flight runs; all share its outcome.
    std::vector<std::function<void(RetryDecision)>> m_waitingForRenewal;
};
