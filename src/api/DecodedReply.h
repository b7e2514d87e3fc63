#pragma once

#include "api/HttpClientError.h"
#include "api/HttpSession.h"

#include <QString>

// Hands a reply's model to `success`; a transport error, an empty body or a body that is not the
// model goes to `failure` as the client error (a decoding failure with the text the interface
// shows).
template <typename Model, typename Success, typename Failure>
void deliverDecoded(const HttpResponse &response, const Success &success, const Failure &failure)
{
    if (response.error) {
        failure(*response.error);
        return;
    }
    if (response.body.isEmpty()) {
        failure(HttpClientError::emptyBody());
        return;
    }
    if (const auto model = Model::decode(response.body)) {
        success(*model);
        return;
    }
    failure(HttpClientError::decodingFailed(
        QStringLiteral("The data couldn’t be read because it isn’t in the correct format.")));
}
