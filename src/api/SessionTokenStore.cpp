/*
 * Holds the registered session store in an atomic pointer. When none is registered, callers get a
 * fallback store that knows no tokens and no code, so store() never yields null.
 */
#include "api/SessionTokenStore.h"

#include <atomic>

namespace {

class NoSession final : public SessionTokenStore
{
public:
    std::optional<QString> accessToken() const override { return std::nullopt; }
    std::optional<QString> refreshToken() const override { return std::nullopt; }
    void storeTokens(const std::optional<QString> &, const std::optional<QString> &) override {}
    std::optional<QString> storedCode() const override { return std::nullopt; }
};

NoSession noSession;
std::atomic<SessionTokenStore *> registered{nullptr};

} // namespace

namespace SessionTokens {

SessionTokenStore &store()
{
    SessionTokenStore *current = registered.load();
    // Passing nullptr to setStore returns readers to the empty fallback.
    return current != nullptr ? *current : noSession;
}

void setStore(SessionTokenStore *store)
{
    registered.store(store);
}

} // namespace SessionTokens
