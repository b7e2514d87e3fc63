/*
 * Gives each BackendError case a diagnostic name and a generic user description that carries the
 * case number.
 */
#include "api/BackendError.h"

namespace BackendErrorText {

QString caseName(BackendError error)
{
    switch (error) {
    case BackendError::responseIsNil:
        return QStringLiteral("responseIsNil");
    case BackendError::responseCodeNotSuccess:
        return QStringLiteral("responseCodeNotSuccess");
    case BackendError::unauthorization:
        return QStringLiteral("unauthorization");
    case BackendError::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only for a value outside the four cases, such as an integer cast to the enum.
    return QStringLiteral("unknown");
}

QString errorDescription(BackendError error)
{
    // The number is the enumerator's position; for example unauthorization, the third case, gives
    // "(ApiErros error 2.)".
    return QStringLiteral("The operation couldn’t be completed. (ApiErros error %1.)")
        .arg(static_cast<int>(error));
}

} // namespace BackendErrorText
