/*
 * Builds the shared authorised HttpSession lazily, once, around a NetworkRequestInterceptor. The
 * interceptor takes UserDataManager's shared instance, a renewal callback that forwards to
 * AuthService::refreshTokens, and the detector URL. interceptor() returns that same interceptor
 * from the session.
 */
#include "api/APIManager.h"

#include "api/AuthService.h"
#include "api/BackendEnvironment.h"
#include "api/HttpSession.h"
#include "api/NetworkRequestInterceptor.h"
#include "api/SharedInstance.h"
#include "storage/UserDataManager.h"

HttpSession &APIManager::session()
{
    // A function-local static, so the lambda runs only on the first call.
    static HttpSession *const session = [] {
        auto renewal = [](const QString &refreshToken,
                          std::function<void(const QString &, const QString &)> success,
                          std::function<void()> failure) {
            AuthService::shared().refreshTokens(refreshToken, std::move(success), std::move(failure));
        };
        auto interceptor = std::make_unique<NetworkRequestInterceptor>(
            UserDataManager::shared(), std::move(renewal), BackendEnvironment::detectorUrl());
        return SharedInstance::create<HttpSession>(
            [&interceptor] { return new HttpSession(std::move(interceptor)); });
    }();
    return *session;
}

NetworkRequestInterceptor &APIManager::interceptor()
{
    // The session built above carries a NetworkRequestInterceptor, which this downcast relies on.
    return static_cast<NetworkRequestInterceptor &>(*session().interceptor());
}
