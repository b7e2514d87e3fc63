/*
 * Sends one HttpRequest through QNetworkAccessManager and ends it with exactly one HttpResponse.
 * send() checks the URL and builds the base QNetworkRequest, then queues start() on the session's
 * thread; start() lets the interceptor adapt a fresh copy for each attempt and sends it.
 * finished() sorts the reply into a DNS failure worth pinning to a known address, a transport
 * failure, an unacceptable status, or success. Failures go through consultRetrier() and apply(),
 * which either restart the same Pending or complete it. m_repliesInFlight and m_connectionsStale
 * together decide when kept connections may be dropped after a tunnel change.
 */
#include "api/HttpSession.h"

#include "api/BackendEnvironment.h"
#include "api/ServiceAddresses.h"
#include "api/SharedInstance.h"
#include "base/NotificationCenter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

// State of one request across all its attempts, shared by the queued lambdas and reply handlers,
// so it lives until the last of them has run.
struct HttpSession::Pending
{
    HttpRequest request;
    QNetworkRequest networkRequest;
    Completion completion;
    // Body of the latest reply that had a status, so a failure decided later by the retrier can
    // still complete with it.
    QByteArray lastBody;
    // Counts every retry not caused by a 401, including retries after a transport failure that had
    // no status.
    int serverErrorRetries = 0;
    int renewals = 0;
    // Set once the request has been redirected to a known address, so pinning happens at most once
    // per request.
    bool pinned = false;
};

namespace {

TransportError transportErrorOf(const QNetworkReply *reply)
{
    // The client never aborts a request itself, so a cancelled transfer is the transfer timeout.
    const QNetworkReply::NetworkError code = reply->error() == QNetworkReply::OperationCanceledError
                                                 ? QNetworkReply::TimeoutError
                                                 : reply->error();
    return {code, reply->errorString()};
}

} // namespace

HttpSession::HttpSession(std::unique_ptr<RequestInterceptor> interceptor, QObject *parent)
    : QObject(parent)
    , m_interceptor(std::move(interceptor))
    , m_manager(new QNetworkAccessManager(this))
{
    // The status may be posted on any thread; the manager is only touched on the session's.
    NotificationCenter::observe(&NotificationCenter::vpnStatus, this, [this] {
        // Queued so that tunnelChanged() and the manager it touches run on the session's thread.
        QMetaObject::invokeMethod(this, &HttpSession::tunnelChanged, Qt::QueuedConnection);
    });
}

HttpSession::~HttpSession() = default;

HttpSession &HttpSession::defaultSession()
{
    static HttpSession *const session = SharedInstance::create<HttpSession>([] { return new HttpSession(); });
    return *session;
}

void HttpSession::send(HttpRequest request, Completion completion)
{
    auto pending = std::make_shared<Pending>();
    pending->request = std::move(request);
    pending->completion = std::move(completion);

    // StrictMode plus the scheme and host checks reject, for example, the empty URL text a caller
    // leaves for an unusable path.
    QUrl url(pending->request.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        const HttpClientError error = HttpClientError::invalidUrl(pending->request.url);
        // Queued so that even this early failure never completes inside send().
        QMetaObject::invokeMethod(
            this,
            [pending, error] {
                complete(pending, {std::nullopt, {}, error});
            },
            Qt::QueuedConnection);
        return;
    }
    // An empty query object would otherwise replace a query written in the URL text.
    if (!pending->request.query.isEmpty()) {
        url.setQuery(pending->request.query);
    }
    QNetworkRequest networkRequest(url);
    networkRequest.setSslConfiguration(BackendEnvironment::sslConfiguration());
    networkRequest.setTransferTimeout(static_cast<int>(m_transferTimeout.count()));
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (pending->request.jsonBody || pending->request.jsonContentType) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    }
    // Kept unadapted; start() copies it for each attempt, so a renewed token replaces the old
    // header instead of being applied on top of it.
    pending->networkRequest = networkRequest;
    QMetaObject::invokeMethod(
        this, [this, pending] { start(pending); }, Qt::QueuedConnection);
}

void HttpSession::start(const std::shared_ptr<Pending> &pending)
{
    QNetworkRequest attempt = pending->networkRequest;
    if (m_interceptor) {
        m_interceptor->adapt(attempt);
    }
    const QByteArray body = pending->request.jsonBody.value_or(QByteArray());
    QNetworkReply *reply = pending->request.jsonBody
                               ? m_manager->sendCustomRequest(attempt, pending->request.method, body)
                               : m_manager->sendCustomRequest(attempt, pending->request.method);
    // Counted so that dropStaleConnections() waits until no reply is running.
    ++m_repliesInFlight;
    connect(reply, &QNetworkReply::finished, this, [this, pending, reply] {
        // Deferred deletion keeps the reply readable through finished() below.
        reply->deleteLater();
        --m_repliesInFlight;
        // Not from inside the reply's own signal.
        QMetaObject::invokeMethod(this, &HttpSession::dropStaleConnections, Qt::QueuedConnection);
        finished(pending, reply);
    });
}

void HttpSession::tunnelChanged()
{
    // If replies are running, the drop happens when the last one finishes and queues
    // dropStaleConnections().
    m_connectionsStale = true;
    dropStaleConnections();
}

// Clearing the cache also ends the manager's network thread, which would cut replies still running.
void HttpSession::dropStaleConnections()
{
    if (!m_connectionsStale || m_repliesInFlight > 0)
        return;
    m_connectionsStale = false;
    m_manager->clearConnectionCache();
}

void HttpSession::finished(const std::shared_ptr<Pending> &pending, QNetworkReply *reply)
{
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) {
        // No status with an unresolved name: the same Pending restarts once at a known address
        // instead of failing.
        if (reply->error() == QNetworkReply::HostNotFoundError && pinToKnownAddress(*pending)) {
            start(pending);
            return;
        }
        // A failure without any HTTP reply still goes to the retrier, which decides with a null
        // status.
        consultRetrier(pending, std::nullopt, HttpClientError::sessionTaskFailed(transportErrorOf(reply)));
        return;
    }
    const int status = statusAttribute.toInt();
    rememberServiceAddress(*pending);
    pending->lastBody = reply->isReadable() ? reply->readAll() : QByteArray();
    const auto &range = pending->request.acceptableStatus;
    // The range is inclusive: with {200, 299}, a 503 fails validation and its body is kept for the
    // completion.
    if (range && (status < range->first || status > range->second)) {
        consultRetrier(pending, status, HttpClientError::unacceptableStatusCode(status));
        return;
    }
    // A reply that ends early (the connection closed inside the body) is still a transport failure.
    if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) {
        consultRetrier(pending, std::nullopt, HttpClientError::sessionTaskFailed(transportErrorOf(reply)));
        return;
    }
    complete(pending, {status, pending->lastBody, std::nullopt});
}

// Behind a kill switch the service's name does not resolve, though its addresses are let through:
// the request goes to a known address, still verified against the name and sent with it.
bool HttpSession::pinToKnownAddress(Pending &pending)
{
    const ServiceAddresses &service = ServiceAddresses::shared();
    QUrl url = pending.networkRequest.url();
    if (pending.pinned || url.host() != service.host() || service.addresses().isEmpty())
        return false;
    pending.pinned = true;
    // The Host header and the peer verify name keep the service's name, so TLS is checked against
    // the name rather than the address; an explicit port goes into the header too.
    QByteArray hostHeader = url.host(QUrl::FullyEncoded).toLatin1();
    if (url.port() != -1)
        hostHeader += ':' + QByteArray::number(url.port());
    pending.networkRequest.setRawHeader(QByteArrayLiteral("Host"), hostHeader);
    pending.networkRequest.setPeerVerifyName(url.host());
    url.setHost(service.addresses().constFirst());
    pending.networkRequest.setUrl(url);
    return true;
}

// Whenever the service answers by its name, the addresses behind the name are fresh, and worth
// keeping for a time when the name will not resolve.
void HttpSession::rememberServiceAddress(const Pending &pending)
{
    ServiceAddresses &service = ServiceAddresses::shared();
    // Only a reply reached by name refreshes the addresses; a pinned request proves nothing about
    // resolution.
    if (!pending.pinned && pending.networkRequest.url().host() == service.host())
        service.refresh();
}

void HttpSession::consultRetrier(const std::shared_ptr<Pending> &pending, std::optional<int> status,
                                 HttpClientError error)
{
    // Without an interceptor every failure completes at once; the body is passed on only when a
    // status arrived.
    if (!m_interceptor) {
        complete(pending, {status, status ? pending->lastBody : QByteArray(), std::move(error)});
        return;
    }
    // The counters go to the interceptor so it can enforce its own retry and renewal limits.
    FailedAttempt attempt{pending->networkRequest, status, error, pending->serverErrorRetries,
                          pending->renewals};
    // The decision may arrive asynchronously, for example after a token renewal, when the session
    // may already be gone.
    QPointer<HttpSession> self(this);
    m_interceptor->retry(attempt, [self, pending, status, error](RetryDecision decision) {
        if (self) {
            self->apply(pending, status, error, decision);
        }
    });
}

void HttpSession::apply(const std::shared_ptr<Pending> &pending, std::optional<int> status,
                        const HttpClientError &error, const RetryDecision &decision)
{
    const QByteArray body = status ? pending->lastBody : QByteArray();
    switch (decision.kind) {
    case RetryDecision::Kind::doNotRetry:
        complete(pending, {status, body, error});
        return;
    case RetryDecision::Kind::doNotRetryWithError:
        // The hook's error is wrapped together with the request's own, whichever of the two
        // alternatives it holds.
        if (const auto *api = std::get_if<BackendError>(&decision.error)) {
            complete(pending, {status, body, HttpClientError::retryFailed(*api, error)});
        } else if (const auto *client = std::get_if<HttpClientError>(&decision.error)) {
            complete(pending, {status, body, HttpClientError::retryFailed(*client, error)});
        } else {
            complete(pending, {status, body, error});
        }
        return;
    case RetryDecision::Kind::retry:
    case RetryDecision::Kind::retryWithDelay:
        // A 401 counts as a renewal; any other status, or no status at all, counts as a server
        // error retry.
        if (status && *status == 401) {
            ++pending->renewals;
        } else {
            ++pending->serverErrorRetries;
        }
        // A precise timer: a coarse one may fire up to 5 % early, and the delay is a promise to the backend.
        QTimer::singleShot(decision.delay, Qt::PreciseTimer, this, [this, pending] { start(pending); });
        return;
    }
}

void HttpSession::complete(const std::shared_ptr<Pending> &pending, HttpResponse response)
{
    // Clearing the completion before calling it makes any later call for the same Pending do
    // nothing.
    if (const Completion completion = std::exchange(pending->completion, nullptr)) {
        completion(response);
    }
}
