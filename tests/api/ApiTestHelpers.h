/*
 * Shared steps for the backend client tests: building fault descriptions for the sandbox and
 * reading fields out of the request records it returns. signIn performs a real token request,
 * waits for either callback, and stores the session the way the login screen does.
 */
#pragma once

#include "SandboxBackend.h"
#include "api/AuthService.h"
#include "storage/UserDataManager.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QThread>

#include <optional>

// Shared steps of the backend client tests.
namespace ApiTest {

inline bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Describes a scripted failure: the status and body the sandbox returns for a path, for a given
// number of requests.
inline QJsonObject fault(const QString &path, int status, const QString &body, int count = 1)
{
    return {{QStringLiteral("path"), path},
            {QStringLiteral("status"), status},
            {QStringLiteral("body"), body},
            {QStringLiteral("count"), count}};
}

inline QJsonObject header(const QJsonObject &request)
{
    return request.value(QLatin1StringView("headers")).toObject();
}

inline int authorizationCount(const QJsonObject &request)
{
    // Missing keys fall back to 0, so a request without authorization reads as zero.
    return request.value(QLatin1StringView("authorization"))
        .toObject()
        .value(QLatin1StringView("count"))
        .toInt();
}

inline QString authorizationDigest(const QJsonObject &request)
{
    // Returns the first recorded digest.
    return request.value(QLatin1StringView("authorization"))
        .toObject()
        .value(QLatin1StringView("sha256"))
        .toArray()
        .first()
        .toString();
}

inline QJsonObject jsonBody(const QJsonObject &request)
{
    return request.value(QLatin1StringView("body")).toObject().value(QLatin1StringView("json")).toObject();
}

// Signs in with the code through the real token request and stores the session as the login
// screen does. Returns the reply's tokens.
inline std::optional<LoginResponseModel> signIn(const QString &code)
{
    std::optional<LoginResponseModel> reply;
    bool failed = false;
    AuthService::shared().loginWithCode(
        code, [&](const LoginResponseModel &model) { reply = model; },
        [&](const HttpClientError &) { failed = true; });
    // Waits up to 10 seconds; a timeout, a failure, or a reply lacking either token gives nullopt
    // and stores nothing.
    if (!QTest::qWaitFor([&] { return reply.has_value() || failed; }, 10'000) || !reply ||
        !reply->accessToken || !reply->refreshToken) {
        return std::nullopt;
    }
    // Both tokens and the code are stored only after a complete reply.
    UserDataManager::shared().storeTokens(reply->refreshToken, reply->accessToken);
    UserDataManager::shared().storeCode(code);
    return reply;
}

} // namespace ApiTest
