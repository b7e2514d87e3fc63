#include "api/models/CodeResponseModel.h"

#include <cstdlib>
#include <string_view>

// The date parser on any text: a parsed instant is always valid and in UTC.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto instant =
        CodeResponseModel::parseDate(std::string_view(reinterpret_cast<const char *>(data), size));
    if (instant && (!instant->isValid() || instant->timeSpec() != Qt::UTC))
        std::abort();
    return 0;
}
