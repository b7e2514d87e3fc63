#include "WireDecoderFuzzing.h"
#include "api/models/ServerModel.h"

#include <cstdlib>

namespace {

// What decodes must survive the stored form: encoded and decoded again, every field is the same.
void checkRoundTrip(const QList<ServerModel> &servers)
{
    const auto again = ServerModel::decodeList(ServerModel::encodeList(servers));
    if (!again || again->size() != servers.size())
        std::abort();
    for (qsizetype index = 0; index < servers.size(); ++index) {
        if (!again->at(index).hasSameFields(servers.at(index)))
            std::abort();
    }
}

} // namespace

// The stored form of the server cache and favourites: one server, or a list of them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView body = fuzzBody(data, size);
    if (const auto server = ServerModel::decode(body))
        checkRoundTrip({*server});
    if (const auto servers = ServerModel::decodeList(body))
        checkRoundTrip(*servers);
    return 0;
}
