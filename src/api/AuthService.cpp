/*
 * Sends the account requests on the session it was given, and each reply ends in exactly one
 * callback. verifyCode builds its address from the code as one path segment. loginWithCode posts
 * the code with a device block, and refreshTokens posts the refresh token. Replies are decoded
 * through the model types, and login replies go through deliverDecoded. deviceSerialNumber derives
 * the device key from the machine id with a keyed SHA-256 digest, and nothing but the session
 * reference is kept between calls.
 */
#include "api/AuthService.h"

#include "api/ApiPaths.h"
#include "api/BackendEnvironment.h"
#include "api/DecodedReply.h"
#include "api/HttpSession.h"
#include "api/SharedInstance.h"
#include "api/models/RefreshResponseModel.h"

#include <QFile>
#include <QMessageAuthenticationCode>

#include <nlohmann/json.hpp>

namespace {

QByteArray jsonBytes(const nlohmann::json &value)
{
    // dump() with no indent gives compact JSON text.
    return QByteArray::fromStdString(value.dump());
}

std::string stdString(const QString &text)
{
    // Converted as UTF-8 so the JSON library receives the text unchanged.
    return text.toStdString();
}

} // namespace

AuthService &AuthService::shared()
{
    // Built once, on the default session, for the rest of the process.
    static AuthService *const service =
        SharedInstance::create<AuthService>([] { return new AuthService(HttpSession::defaultSession()); });
    return *service;
}

AuthService::AuthService(HttpSession &session, QObject *parent)
    : BaseApiService(BackendEnvironment::baseUrl(), parent)
    , m_session(session)
{}

QString AuthService::codeVerificationEndpoint(const QString &code) const
{
    const std::optional<QString> segment = ApiPaths::pathSegment(code);
    // For example "AB12" gives "/api/v2/keys/AB12/retrieve/", "a b" gives
    // "/api/v2/keys/a%20b/retrieve/", and ".." gives an empty string.
    return segment ? QStringLiteral("/api/v2/keys/") + *segment + QStringLiteral("/retrieve/") : QString();
}

void AuthService::verifyCode(const QString &code, VerifySuccess success, VerifyFailure failure)
{
    HttpRequest request;
    const QString endpoint = codeVerificationEndpoint(code);
    // A code that cannot be one path segment gives no address: the request layer reports an invalid
    // URL without sending anything.
    request.url = endpoint.isEmpty() ? QString() : baseUrl() + endpoint;
    request.jsonContentType = true;
    m_session.send(std::move(request), [success = std::move(success),
                                        failure = std::move(failure)](const HttpResponse &response) {
        // Any other status, or a 200 whose body does not decode, goes to failure; for example a
        // 404 becomes codeRefused.
        if (response.status == 200) {
            if (const auto record = CodeResponseModel::decode(response.body)) {
                success(*record);
                return;
            }
        }
        failure(CodeCheckFailure::fromResponse(response));
    });
}

void AuthService::loginWithCode(const QString &code, LoginSuccess success, LoginFailure failure)
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = baseUrl() + loginCodeEndpint;
    // Sends {"key": code, "device": {"key": device key, "os": "linux", "application_type":
    // "native-application"}}; the device key is read from the machine id file on each call.
    request.jsonBody = jsonBytes({{"key", stdString(code)},
                                  {"device",
                                   {{"key", stdString(deviceSerialNumber())},
                                    {"os", stdString(operatingSystem)},
                                    {"application_type", stdString(applicationType)}}}});
    m_session.send(std::move(request), [success = std::move(success),
                                        failure = std::move(failure)](const HttpResponse &response) {
        // No status check: a body that decodes as LoginResponseModel succeeds even on an error
        // status.
        deliverDecoded<LoginResponseModel>(response, success, failure);
    });
}

void AuthService::refreshTokens(const QString &refreshToken, RefreshSuccess success, RefreshFailure failure)
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = baseUrl() + refreshTokenEndpoint;
    request.jsonBody = jsonBytes({{"refresh", stdString(refreshToken)}});
    m_session.send(std::move(request), [success = std::move(success),
                                        failure = std::move(failure)](const HttpResponse &response) {
        // A transport error skips decoding, and a model lacking either token still counts as a
        // failure.
        const auto model = response.error ? std::nullopt : RefreshResponseModel::decode(response.body);
        if (model && model->refresh && model->access) {
            success(*model->refresh, *model->access);
        } else {
            failure();
        }
    });
}

QString AuthService::deviceSerialNumber()
{
    return deviceSerialNumber(QStringLiteral("/etc/machine-id"));
}

QString AuthService::deviceSerialNumber(const QString &machineIdPath)
{
    QFile file(machineIdPath);
    // A missing or unreadable file gives "Unknown".
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("Unknown");
    }
    // At most 4096 bytes are read, and surrounding whitespace such as the trailing newline is
    // trimmed so the digest stays stable.
    const QByteArray machineId = file.read(4096).trimmed();
    if (machineId.isEmpty()) {
        return QStringLiteral("Unknown");
    }
    // The machine id is confidential to the host; an application-specific digest of it is as stable
    // and cannot be matched with other programs' views of the same machine.
    const QByteArray digest = QMessageAuthenticationCode::hash(QByteArrayLiteral("com.ulvex.vpn"), machineId,
                                                               QCryptographicHash::Sha256);
    // The SHA-256 digest is 32 bytes, which is 64 hex characters; the first 32 characters, 16
    // bytes of the digest, form the key.
    return QString::fromLatin1(digest.toHex().left(32));
}
