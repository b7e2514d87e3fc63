#pragma once

#include "api/HttpClientError.h"
#include "api/RequestInterceptor.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

// One request as a service describes it.
struct HttpRequest final
{
    QByteArray method = QByteArrayLiteral("GET");
    QString url; // base URL text followed by the path, parsed here
    QUrlQuery query;
    std::optional<QByteArray> jsonBody; // sent with "Content-Type: application/json"
    bool jsonContentType = false;       // the header even without a body
    // Statuses that pass validation; absent: every status is handed on.
    std::optional<std::pair<int, int>> acceptableStatus;
};

// What a request ended with: the HTTP status and body when a reply arrived, and the request layer's
// error when the request failed (no reply, validation, retry).
struct HttpResponse final
{
    std::optional<int> status;
    QByteArray body;
    std::optional<HttpClientError> error;
};

// A session of the request layer on QNetworkAccessManager: a 60 s transfer timeout per attempt,
// optional status validation, an optional interceptor that adapts every attempt and decides
// retries. Every request ends with exactly one completion, on the session's thread (the main
// thread), never synchronously inside send(). Requests are never cancelled by the client.
class HttpSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpSession)

public:
    using Completion = std::function<void(const HttpResponse &)>;

    static constexpr std::chrono::milliseconds defaultTransferTimeout{60'000};

    explicit HttpSession(std::unique_ptr<RequestInterceptor> interceptor = {}, QObject *parent = nullptr);
    ~HttpSession() override;

    // The process-wide session without interceptor (authentication requests).
    static HttpSession &defaultSession();

    // Callable from any thread; the request starts on the session's thread.
    void send(HttpRequest request, Completion completion);

    RequestInterceptor *interceptor() const { return m_interceptor.get(); }

    // Tests shorten the timeout to see a server that never answers.
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }
    std::chrono::milliseconds transferTimeout() const { return m_transferTimeout; }

private:
    struct Pending;

    void start(const std::shared_ptr<Pending> &pending);
    void finished(const std::shared_ptr<Pending> &pending, QNetworkReply *reply);
    static bool pinToKnownAddress(Pending &pending);
    static void rememberServiceAddress(const Pending &pending);
    void consultRetrier(const std::shared_ptr<Pending> &pending, std::optional<int> status,
                        HttpClientError error);
    void apply(const std::shared_ptr<Pending> &pending, std::optional<int> status,
               const HttpClientError &error, const RetryDecision &decision);
    static void complete(const std::shared_ptr<Pending> &pending, HttpResponse response);
    // A connection kept alive for reuse stays on the route it was opened on. A tunnel coming up or going
    // down changes the route, and a request sent on such a connection would wait out its whole timeout,
    // so the kept connections go once no request is using them.
    void tunnelChanged();
    void dropStaleConnections();

    std::unique_ptr<RequestInterceptor> m_interceptor;
    QNetworkAccessManager *m_manager;
    std::chrono::milliseconds m_transferTimeout = defaultTransferTimeout;
    int m_repliesInFlight = 0;
    bool m_connectionsStale = false;
};
