#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Replies the backend is told to give instead of its normal ones. A fault matches a request by its
// raw path (without query) and, when given, its method; each fault answers a bounded number of
// requests, then is used up. Faults for the same path are used in the order they were added, so
// "503, 503, then normal" is two faults with count 1, or one with count 2.
class FaultTable final
{
public:
    struct Fault
    {
        std::string method;              // empty: any method
        std::string path;                // raw request path, e.g. "/api/v2/servers/list/"
        std::optional<int> status;       // answer with this status instead of the normal reply
        std::optional<std::string> body; // body of that answer (JSON text or anything else)
        std::string contentType = "application/json";
        std::chrono::milliseconds delay{0}; // wait before answering (normally or with the fault)
        bool drop = false;                  // close the connection without a body
        int count = 1;                      // how many requests it answers
    };

    static constexpr int maximumCount = 1000;
    static constexpr std::chrono::milliseconds maximumDelay{600'000};

    // Reads a fault from its JSON form; throws std::invalid_argument with a reason when malformed.
    static Fault fromJson(const nlohmann::json &object);

    void add(Fault fault);
    void clear();
    nlohmann::json pending() const;

    // The fault that answers this request, consuming one of its uses.
    std::optional<Fault> take(const std::string &method, const std::string &path);

    // Waits the fault's delay; returns early, with false, when the table is cleared meanwhile (reset
    // or shutdown), so a stuck reply never outlives the test that asked for it.
    bool waitDelay(std::chrono::milliseconds delay);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cleared;
    std::vector<Fault> m_faults;
    unsigned long m_generation = 0;
};
