#pragma once

#include <chrono>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

// Every request the backend served, in arrival order, for tests to check what the client sent.
// Secrets never enter it: Authorization values are kept as a count and SHA-256 digests, cookies are
// dropped, and the token and password fields of JSON bodies are replaced by their digests.
class RequestLog final
{
public:
    RequestLog();

    void record(const httplib::Request &request);
    nlohmann::json entries() const;
    void clear();

private:
    static nlohmann::json redactedBody(const std::string &body);

    const std::chrono::steady_clock::time_point m_start;
    mutable std::mutex m_mutex;
    std::vector<nlohmann::json> m_entries;
    long long m_nextSequence = 1;
};
