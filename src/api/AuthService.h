#pragma once

#include "api/BaseApiService.h"
#include "api/CodeCheckFailure.h"
#include "api/HttpClientError.h"
#include "api/models/CodeResponseModel.h"
#include "api/models/LoginResponseModel.h"

#include <QString>

#include <functional>

class HttpSession;

// The backend's account endpoints: checking an access code, exchanging it for a pair of bearer
// tokens, renewing the pair. Requests go on the default session (no interceptor, no status
// validation) with "Content-Type: application/json"; callbacks run on the main thread, exactly one
// per call. The service stores nothing: callers keep the tokens.
class AuthService final : public BaseApiService
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthService)

public:
    using VerifySuccess = std::function<void(const CodeResponseModel &)>;
    using VerifyFailure = std::function<void(const CodeCheckFailure &)>;
    using LoginSuccess = std::function<void(const LoginResponseModel &)>;
    using LoginFailure = std::function<void(const HttpClientError &)>;
    using RefreshSuccess = std::function<void(const QString &refreshToken, const QString &accessToken)>;
    using RefreshFailure = std::function<void()>;

    // The device identity sent with the token request is "linux" plus this machine's key.
    static constexpr QLatin1StringView operatingSystem{"linux"};
    static constexpr QLatin1StringView applicationType{"native-application"};

    static AuthService &shared();

    explicit AuthService(HttpSession &session, QObject *parent = nullptr);

    const QString loginCodeEndpint = QStringLiteral("/api/v2/token/obtain/key/");
    const QString refreshTokenEndpoint = QStringLiteral("/api/v2/token/refresh/");
    // "/api/v2/keys/", the code as one encoded path segment, "/retrieve/"; empty for a code that
    // cannot be a path segment (empty, "." or "..").
    QString codeVerificationEndpoint(const QString &code) const;

    // Success only for status 200 with a record that decodes; otherwise failure with what went wrong
    // (code refused, service failing, no network, certificate refused).
    void verifyCode(const QString &code, VerifySuccess success, VerifyFailure failure);

    // Success whenever the body decodes, whatever the status; failure with the request layer's
    // transport or serialisation error.
    void loginWithCode(const QString &code, LoginSuccess success, LoginFailure failure);

    // Success only when the reply carries both tokens.
    void refreshTokens(const QString &refreshToken, RefreshSuccess success, RefreshFailure failure);

    // A stable key of this machine for the backend's device limit, derived from /etc/machine-id
    // (trimmed) so the raw machine id never leaves the host; "Unknown" when there is none.
    static QString deviceSerialNumber();
    static QString deviceSerialNumber(const QString &machineIdPath);

private:
    HttpSession &m_session;
};
