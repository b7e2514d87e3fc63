/*
 * Asks the backend's detector endpoint about the machine's location with one plain GET on a
 * network manager of the service's own. It disables the cache, cookies and credential reuse, and
 * closes the connection after the request. The reply then decodes into a LocationResponseModel or
 * reports a failure.
 */
#include "api/InfoService.h"

#include "api/BackendEnvironment.h"
#include "api/SharedInstance.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

InfoService &InfoService::shared()
{
    static InfoService *const service = SharedInstance::create<InfoService>([] { return new InfoService(); });
    return *service;
}

InfoService::InfoService(QObject *parent)
    : BaseApiService(BackendEnvironment::baseUrl(), parent)
    , detectorEndpoint(BackendEnvironment::detectorEndpoint)
    , m_session(new QNetworkAccessManager(this))
{
    // Without a cache, CacheLoadControl below always fetches from the network.
    m_session->setCache(nullptr);
}

void InfoService::detectLocation(Success success, Failure failure)
{
    const QUrl url(baseUrl() + detectorEndpoint, QUrl::StrictMode);
    // Returns without calling either callback.
    if (!url.isValid() || url.host().isEmpty()) {
        return;
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(BackendEnvironment::sslConfiguration());
    request.setTransferTimeout(static_cast<int>(m_timeout.count()));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // The answer depends on the route the connection takes; a connection kept from before a tunnel came
    // up or went down would still take the old one (or none at all).
    request.setRawHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));

    QNetworkReply *reply = m_session->get(request);
    connect(reply, &QNetworkReply::finished, this,
            [reply, success = std::move(success), failure = std::move(failure)] {
                reply->deleteLater();
                const QByteArray body = reply->isReadable() ? reply->readAll() : QByteArray();
                // A missing status attribute means no HTTP reply arrived at all.
                const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
                // As in HttpSession::finished, only connection-level errors fail here; an error
                // status such as 404 goes on to decoding.
                if (!answered || (reply->error() != QNetworkReply::NoError &&
                                  reply->error() < QNetworkReply::ContentAccessDenied)) {
                    // A cancelled transfer is reported as the transfer timeout.
                    const auto code = reply->error() == QNetworkReply::OperationCanceledError
                                          ? QNetworkReply::TimeoutError
                                          : reply->error();
                    failure(TransportError{code, reply->errorString()});
                    return;
                }
                // A decoded model with an empty body still fails, so an empty 200 reply gives
                // responseIsNil.
                if (const auto location = LocationResponseModel::decode(body); location && !body.isEmpty()) {
                    success(*location);
                } else {
                    failure(BackendError::responseIsNil);
                }
            });
}
