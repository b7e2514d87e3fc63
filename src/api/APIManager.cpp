#include "api/APIManager.h"

#include "api/AuthService.h"
#include "api/BackendEnvironment.h"
#include "api/HttpSession.h"
#include "api/NetworkRequestInterceptor.h"
#include "api/SessionTokenStore.h"

#include <QCoreApplication>

namespace {

// The session store is looked up at every use, so a store registered after the first request
// is still the one renewed.
class RegisteredTokens final : public SessionTokenStore
{
public:
    std::optional<QString> accessToken() const override { return SessionTokens::store().accessToken(); }
    std::optional<QString> refreshToken() const override { return SessionTokens::store().refreshToken(); }
    void storeTokens(const std::optional<QString> &refresh, const std::optional<QString> &access) override
    {
        SessionTokens::store().storeTokens(refresh, access);
    }
    std::optional<QString> storedCode() const override { return SessionTokens::store().storedCode(); }
};

RegisteredTokens registeredTokens;

} // namespace

HttpSession &APIManager::session()
{
    static HttpSession *const session = [] {
        auto renewal = [](const QString &refreshToken,
                          std::function<void(const QString &, const QString &)> success,
                          std::function<void()> failure) {
            AuthService::shared().refreshTokens(refreshToken, std::move(success), std::move(failure));
        };
        auto interceptor = std::make_unique<NetworkRequestInterceptor>(registeredTokens, std::move(renewal),
                                                                       BackendEnvironment::detectorUrl());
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
