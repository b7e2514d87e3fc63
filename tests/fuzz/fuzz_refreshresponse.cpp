#include "WireDecoderFuzzing.h"
#include "api/models/RefreshResponseModel.h"

// Any body decodes or is refused without crashing, throwing or leaking.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto reply = RefreshResponseModel::decode(fuzzBody(data, size));
    static_cast<void>(reply);
    return 0;
}
