/*
 * Builds one JSON entry per request and appends it to a mutex-guarded list that the admin routes
 * read and clear. Header names are lower-cased, connection pseudo-headers and secret headers are
 * dropped, and each Authorization value survives only as a SHA-256 digest. Bodies are parsed as
 * JSON when possible and have secret-named string fields replaced by digests. Sequence numbers
 * start at 1 and time_ms counts from construction on the steady clock.
 */
#include "RequestLog.h"

#include "Secrets.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

std::string lowerCase(std::string text)
{
    // Lower-casing makes the name checks below case-insensitive, as HTTP header names are, and
    // merges "Accept" and "accept" under one key.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// httplib adds the connection's addresses as headers of its own; they are not what the client sent.
bool isConnectionPseudoHeader(const std::string &lowerName)
{
    static constexpr std::array<std::string_view, 4> pseudoHeaders{"local_addr", "local_port", "remote_addr",
                                                                   "remote_port"};
    return std::find(pseudoHeaders.begin(), pseudoHeaders.end(), lowerName) != pseudoHeaders.end();
}

bool isSecretHeader(const std::string &lowerName)
{
    static constexpr std::array<std::string_view, 4> secretHeaders{"authorization", "proxy-authorization",
                                                                   "cookie", "set-cookie"};
    return std::find(secretHeaders.begin(), secretHeaders.end(), lowerName) != secretHeaders.end();
}

// Matches exact, case-sensitive JSON keys only: "password" is redacted, "Password" or
// "new_password" is not.
bool isSecretField(const std::string &key)
{
    static constexpr std::array<std::string_view, 5> secretFields{"access", "refresh", "password", "token",
                                                                  "secret"};
    return std::find(secretFields.begin(), secretFields.end(), key) != secretFields.end();
}

void redactInPlace(nlohmann::json &value)
{
    if (value.is_object()) {
        for (auto &[key, field] : value.items()) {
            // Only string values are replaced; a secret-named object or array is descended into
            // instead, and a secret-named number stays as it is. Example: {"password":"pw"}
            // becomes {"password":"sha256:" followed by the hex digest of pw}.
            if (isSecretField(key) && field.is_string()) {
                field = "sha256:" + Secrets::sha256Hex(field.get<std::string>());
            } else {
                redactInPlace(field);
            }
        }
    } else if (value.is_array()) {
        for (auto &element : value) {
            redactInPlace(element);
        }
    }
}

std::string pathOf(const std::string &target)
{
    // Everything before the first '?'; "/a?b?c" gives "/a" here and "b?c" from queryOf.
    return target.substr(0, target.find('?'));
}

std::string queryOf(const std::string &target)
{
    const auto mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

} // namespace

RequestLog::RequestLog()
    : m_start(std::chrono::steady_clock::now())
{}

void RequestLog::record(const httplib::Request &request)
{
    nlohmann::json headers = nlohmann::json::object();
    nlohmann::json authorizationDigests = nlohmann::json::array();
    for (const auto &[name, value] : request.headers) {
        const std::string lowerName = lowerCase(name);
        // Digested before the skip below, so every Authorization header is counted although its
        // value never reaches "headers".
        if (lowerName == "authorization") {
            authorizationDigests.push_back(Secrets::sha256Hex(value));
        }
        if (isSecretHeader(lowerName) || isConnectionPseudoHeader(lowerName)) {
            continue;
        }
        // Repeated headers collect all their values, in the order met, in one array under the
        // lowercase name.
        headers[lowerName].push_back(value);
    }
    // Read before taking the lock, so under concurrent requests time_ms need not rise with seq.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);

    const std::lock_guard lock(m_mutex);
    m_entries.push_back({
        {"seq", m_nextSequence++},
        {"time_ms", elapsed.count()},
        {"method", request.method},
        {"path", pathOf(request.target)},
        {"query", queryOf(request.target)},
        {"remote_addr", request.remote_addr},
        {"remote_port", request.remote_port},
        {"headers", headers},
        {"authorization", {{"count", authorizationDigests.size()}, {"sha256", authorizationDigests}}},
        {"body", redactedBody(request.body)},
    });
}

nlohmann::json RequestLog::entries() const
{
    const std::lock_guard lock(m_mutex);
    return m_entries;
}

void RequestLog::clear()
{
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
}

nlohmann::json RequestLog::redactedBody(const std::string &body)
{
    // An empty body is logged as null rather than as an empty raw string.
    if (body.empty()) {
        return nullptr;
    }
    // Parsing without exceptions: invalid JSON yields a discarded value instead of throwing.
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    if (parsed.is_discarded()) {
        // Bodies that are not JSON are kept verbatim, without redaction.
        return {{"raw", body}};
    }
    redactInPlace(parsed);
    return {{"json", parsed}};
}
