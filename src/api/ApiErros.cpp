/*
 * Gives each ApiErros case a diagnostic name and a generic user description carrying the case's
 * integer value.
 */
#include "api/ApiErros.h"

namespace ApiErrosText {

QString caseName(ApiErros error)
{
    switch (error) {
    case ApiErros::responseIsNil:
        return QStringLiteral("responseIsNil");
    case ApiErros::responseCodeNotSuccess:
        return QStringLiteral("responseCodeNotSuccess");
    case ApiErros::unauthorization:
        return QStringLiteral("unauthorization");
    case ApiErros::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only for a value outside the listed cases, such as an integer cast to the enum.
    return QStringLiteral("unknown");
}

QString errorDescription(ApiErros error)
{
    // The number shown is the enumerator's integer value, not its name.
    return QStringLiteral("The operation couldn’t be completed. (ApiErros error %1.)")
        .arg(static_cast<int>(error));
}

} // namespace ApiErrosText
