#pragma once

#include <string>

namespace Secrets {

// A fresh bearer token: 32 random bytes from OpenSSL's generator, hex encoded.
std::string randomToken();

// The SHA-256 digest of the text, lower-case hex. The request log shows secrets only in this form.
std::string sha256Hex(const std::string &text);

} // namespace Secrets
