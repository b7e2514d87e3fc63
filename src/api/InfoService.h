#pragma once

#include "api/ApiError.h"
#include "api/BaseApiService.h"
#include "api/models/LocationResponseModel.h"

#include <chrono>
#include <functional>

class QNetworkAccessManager;

// Asks the backend which public address the machine's traffic comes from, and where that is. The
// request is anonymous and goes on a network manager of its own: no interceptor (so no bearer
// token), no cache, no stored cookies or credentials, a 60 s timeout. Any status whose body decodes
// is a success.
class InfoService final : public BaseApiService
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InfoService)

public:
    using Success = std::function<void(const LocationResponseModel &)>;
    using Failure = std::function<void(const ApiError &)>;

    static constexpr std::chrono::milliseconds defaultTimeout{60'000};

    static InfoService &shared();

    explicit InfoService(QObject *parent = nullptr);

    const QString detectorEndpoint;

    // Exactly one callback on the main thread; none when the address cannot be formed. Failure gets
    // the transport error unchanged, or BackendError::responseIsNil for a body that does not decode.
    void detectLocation(Success success, Failure failure);

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

private:
    QNetworkAccessManager *m_session;
    std::chrono::milliseconds m_timeout = defaultTimeout;
};
