#include "api/NetworkRequestInterceptor.h"

#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "storage/UserDataManager.h"

#include <QUrl>

#include <utility>

NetworkRequestInterceptor::NetworkRequestInterceptor(UserDataManager &tokens, TokenRenewal renewal,
                                                     QString detectorUrl)
    : m_tokens(tokens)
    , m_renewal(std::move(renewal))
    , m_detectorUrl(std::move(detectorUrl))
{}

void NetworkRequestInterceptor::adapt(QNetworkRequest &request)
{
    const std::optional<QString> token = m_tokens.accessToken();
    if (token && request.url() != QUrl(m_detectorUrl)) {
        // setRawHeader replaces an earlier value, so the request carries exactly one such header.
        request.setRawHeader(QByteArrayLiteral("Authorization"),
                             QByteArrayLiteral("Bearer ") + token->toUtf8());
    }
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
}

void NetworkRequestInterceptor::retry(const FailedAttempt &attempt,
                                      std::function<void(RetryDecision)> completion)
{
    if (!attempt.httpStatus) {
        completion(RetryDecision::fail(HttpClientError::dataFileNil()));
        return;
    }
    const int status = *attempt.httpStatus;
    if (status == 401) {
        if (attempt.renewals >= renewalLimit) {
            endUnauthorized(completion);
            return;
        }
        renew(completion);
        return;
    }
    if (status >= 500 && status <= 599 && attempt.serverErrorRetries < retryLimit) {
        completion(RetryDecision::retryAfter(m_retryDelay));
        return;
    }
    completion(RetryDecision::doNotRetry());
}

void NetworkRequestInterceptor::renew(const std::function<void(RetryDecision)> &completion)
{
    const std::optional<QString> refreshToken = m_tokens.refreshToken();
    if (!refreshToken) {
        endUnauthorized(completion);
        return;
    }
    // 401 replies that arrive while a renewal runs wait for it instead of starting their own: the
    // backend may accept each refresh token once, and a second renewal with the same token would
    // fail and end a session that the first one has just renewed.
    m_waitingForRenewal.push_back(completion);
    if (m_waitingForRenewal.size() > 1) {
        return;
    }
    m_renewal(
        *refreshToken,
        [this](const QString &refresh, const QString &access) {
            m_tokens.storeTokens(refresh, access);
            for (const auto &waiting : std::exchange(m_waitingForRenewal, {})) {
                waiting(RetryDecision::retryNow());
            }
        },
        [this] {
            for (const auto &waiting : std::exchange(m_waitingForRenewal, {})) {
                endUnauthorized(waiting);
            }
        });
}

void NetworkRequestInterceptor::endUnauthorized(const std::function<void(RetryDecision)> &completion)
{
    completion(RetryDecision::fail(BackendError::unauthorization));
    NotificationCenter::instance().post(NotificationName::unauthorized);
}
