#include "api/APIManager.h"

#include "api/AuthService.h"
#include "api/BackendEnvironment.h"
#include "api/HttpSession.h"
#include "api/NetworkRequestInterceptor.h"
#include "storage/UserDataManager.h"

#include <QCoreApplication>

HttpSession &APIManager::session()
{
    static HttpSession *const session = [] {
        auto renewal = [](const QString &refreshToken,
                          std::function<void(const QString &, const QString &)> success,
                          std::function<void()> failure) {
            AuthService::shared().refreshTokens(refreshToken, std::move(success), std::move(failure));
        };
        auto interceptor = std::make_unique<NetworkRequestInterceptor>(
            UserDataManager::shared(), std::move(renewal), BackendEnvironment::detectorUrl());
        auto *created = new HttpSession(std::move(interceptor));
        created->moveToThread(QCoreApplication::instance()->thread());
        created->setParent(QCoreApplication::instance());
        return created;
    }();
    return *session;
}

NetworkRequestInterceptor &APIManager::interceptor()
{
    return static_cast<NetworkRequestInterceptor &>(*session().interceptor());
}
