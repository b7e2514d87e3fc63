#pragma once

#include "api/BackendError.h"

#include <QString>

struct HttpResponse;

// Why an access code could not be checked, in the terms the user must hear: a code the service
// refused is the user's to fix, the other kinds are not, and each needs its own message.
struct CodeCheckFailure final
{
    enum class Kind {
        // The service answered that it does not accept the code, or the code cannot be sent at all.
        codeRefused,
        // The service answered with a failure of its own, or with a reply that cannot be read.
        serviceFailing,
        // No reply reached the client.
        noNetwork,
        // The service's certificate was refused here.
        certificateRefused,
    };

    Kind kind = Kind::noNetwork;
    // The outcome in the request layer's terms: responseIsNil without a usable reply,
    // responseCodeNotSuccess for a status other than 200.
    BackendError error = BackendError::responseIsNil;
    // Status, transport error or TLS reason, for the log.
    QString detail;

    // The failure a completed code-check request ended with; only for a request that failed.
    static CodeCheckFailure fromResponse(const HttpResponse &response);

    // "the service refused the code - status 404"
    QString logLine() const;
};
