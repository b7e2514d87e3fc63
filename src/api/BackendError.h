#pragma once

#include <QString>

// Outcomes of backend requests that are not transport failures. They carry no text of their own;
// the description is the generic one of an error in this domain with its case number.
enum class BackendError {
    responseIsNil,
    responseCodeNotSuccess,
    unauthorization,
    unknown,
};

namespace BackendErrorText {

// The case name, for diagnostics ("responseIsNil").
QString caseName(BackendError error);

// "The operation couldn’t be completed. (ApiErros error 1.)"
QString errorDescription(BackendError error);

} // namespace BackendErrorText
