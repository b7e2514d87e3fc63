#pragma once

#include <QString>

#include <optional>

// What the backend client needs from the session store: the bearer tokens, their renewal, and the
// access code the user signed in with.
class SessionTokenStore
{
public:
    virtual ~SessionTokenStore() = default;

    virtual std::optional<QString> accessToken() const = 0;
    virtual std::optional<QString> refreshToken() const = 0;
    // Refresh token first, then access token, each with its persisted copy.
    virtual void storeTokens(const std::optional<QString> &refresh, const std::optional<QString> &access) = 0;
    virtual std::optional<QString> storedCode() const = 0;
};

namespace SessionTokens {

// The store the backend client reads and renews tokens in. The application registers its session
// store at start; until then (and in a process without one) no tokens and no code are known.
SessionTokenStore &store();
void setStore(SessionTokenStore *store);

} // namespace SessionTokens
