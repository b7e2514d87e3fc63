#include "storage/LibCrypto.h"

#include <QLibrary>

#include <memory>

namespace {

std::unique_ptr<LibCrypto> load()
{
    // The major version is the library's ABI: the one the headers were written for.
    QLibrary library(QStringLiteral("crypto"), OPENSSL_VERSION_MAJOR);
    if (!library.load())
        return nullptr;
    auto crypto = std::make_unique<LibCrypto>();
    bool complete = true;
#define ULVEX_LIBCRYPTO_RESOLVE(name)                                                                        \
    crypto->name = reinterpret_cast<decltype(crypto->name)>(library.resolve(#name));                         \
    complete = complete && crypto->name;
    ULVEX_LIBCRYPTO_FUNCTIONS(ULVEX_LIBCRYPTO_RESOLVE)
#undef ULVEX_LIBCRYPTO_RESOLVE
    // Never unloaded: the functions stay in use for the rest of the run.
    return complete ? std::move(crypto) : nullptr;
}

} // namespace

const LibCrypto *LibCrypto::instance()
{
    static const std::unique_ptr<LibCrypto> loaded = load();
    return loaded.get();
}
