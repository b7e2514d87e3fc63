/*
 * Produces the hex strings used as bearer tokens and as the logged form of secrets. OpenSSL
 * supplies either random bytes or a SHA-256 digest, and both pass through one lower-case hex
 * encoder. Each function throws std::runtime_error when OpenSSL reports failure.
 */
#include "Secrets.h"

#include <array>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace {

std::string toHex(const unsigned char *bytes, std::size_t length)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // High nibble first, so byte 0xa5 becomes "a5" and the output is always twice the input
        // length.
        hex.push_back(digits[bytes[i] >> 4]);
        hex.push_back(digits[bytes[i] & 0x0f]);
    }
    return hex;
}

} // namespace

namespace Secrets {

std::string randomToken()
{
    std::array<unsigned char, 32> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes for a token");
    }
    return toHex(bytes.data(), bytes.size());
}

std::string sha256Hex(const std::string &text)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return toHex(digest.data(), length);
}

} // namespace Secrets
