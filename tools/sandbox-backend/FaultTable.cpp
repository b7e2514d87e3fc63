/*
 * Parses, stores and hands out injected faults, with one mutex guarding the list and the
 * generation counter. The admin route turns JSON into Fault values with fromJson and adds them.
 * Each served request calls take with its method and raw path, then waitDelay with the fault's
 * delay. clear empties the list and bumps the generation, which wakes every waiter; pending only
 * reads and reports the faults still left.
 */
#include "FaultTable.h"

#include <algorithm>
#include <stdexcept>

FaultTable::Fault FaultTable::fromJson(const nlohmann::json &object)
{
    if (!object.is_object()) {
        throw std::invalid_argument("a fault is a JSON object");
    }
    // Starts from the header's defaults: JSON content type, no delay, no drop, count 1.
    Fault fault;
    const auto path = object.find("path");
    // take compares this with the request path cut before '?', which begins with a slash, so a
    // path such as "api/v2" could never match.
    if (path == object.end() || !path->is_string() || path->get<std::string>().empty() ||
        path->get<std::string>().front() != '/') {
        throw std::invalid_argument("\"path\" must be a string starting with /");
    }
    fault.path = path->get<std::string>();
    // An absent method stays empty and matches every method; a given one is compared
    // case-sensitively, so "get" never matches a "GET" request.
    if (const auto method = object.find("method"); method != object.end()) {
        if (!method->is_string()) {
            throw std::invalid_argument("\"method\" must be a string");
        }
        fault.method = method->get<std::string>();
    }
    if (const auto status = object.find("status"); status != object.end()) {
        if (!status->is_number_integer() || status->get<int>() < 100 || status->get<int>() > 599) {
            throw std::invalid_argument("\"status\" must be an HTTP status code");
        }
        fault.status = status->get<int>();
    }
    if (const auto body = object.find("body"); body != object.end()) {
        // A non-string body is kept as its compact JSON text, so {"body": {"a": 1}} answers with
        // {"a":1}.
        fault.body = body->is_string() ? body->get<std::string>() : body->dump();
    }
    if (const auto contentType = object.find("content_type"); contentType != object.end()) {
        if (!contentType->is_string()) {
            throw std::invalid_argument("\"content_type\" must be a string");
        }
        fault.contentType = contentType->get<std::string>();
    }
    if (const auto delay = object.find("delay_ms"); delay != object.end()) {
        if (!delay->is_number_integer() || delay->get<long long>() < 0 ||
            delay->get<long long>() > maximumDelay.count()) {
            throw std::invalid_argument("\"delay_ms\" must be an integer from 0 to 600000");
        }
        fault.delay = std::chrono::milliseconds(delay->get<long long>());
    }
    if (const auto drop = object.find("drop"); drop != object.end()) {
        if (!drop->is_boolean()) {
            throw std::invalid_argument("\"drop\" must be a boolean");
        }
        fault.drop = drop->get<bool>();
    }
    if (const auto count = object.find("count"); count != object.end()) {
        if (!count->is_number_integer() || count->get<int>() < 1 || count->get<int>() > maximumCount) {
            throw std::invalid_argument("\"count\" must be an integer from 1 to 1000");
        }
        fault.count = count->get<int>();
    }
    // A fault must change the reply: one with only a body, content type or count is rejected,
    // since the body is sent only together with a status.
    if (!fault.status && !fault.drop && fault.delay.count() == 0) {
        throw std::invalid_argument("a fault needs \"status\", \"drop\" or \"delay_ms\"");
    }
    return fault;
}

void FaultTable::add(Fault fault)
{
    const std::lock_guard lock(m_mutex);
    m_faults.push_back(std::move(fault));
}

void FaultTable::clear()
{
    {
        const std::lock_guard lock(m_mutex);
        m_faults.clear();
        // The counter lets waitDelay tell a clear from a spurious wake-up; it rises even when the
        // list was already empty.
        ++m_generation;
    }
    m_cleared.notify_all();
}

nlohmann::json FaultTable::pending() const
{
    const std::lock_guard lock(m_mutex);
    nlohmann::json list = nlohmann::json::array();
    for (const Fault &fault : m_faults) {
        // Body and content type are left out of the listing; an absent status shows as null.
        list.push_back({{"method", fault.method},
                        {"path", fault.path},
                        {"status", fault.status ? nlohmann::json(*fault.status) : nlohmann::json()},
                        {"delay_ms", fault.delay.count()},
                        {"drop", fault.drop},
                        {"count", fault.count}});
    }
    return list;
}

std::optional<FaultTable::Fault> FaultTable::take(const std::string &method, const std::string &path)
{
    const std::lock_guard lock(m_mutex);
    // The first match in insertion order wins, which is what queues faults for one path one after
    // another.
    const auto match = std::find_if(m_faults.begin(), m_faults.end(), [&](const Fault &fault) {
        return fault.path == path && (fault.method.empty() || fault.method == method);
    });
    if (match == m_faults.end()) {
        return std::nullopt;
    }
    // Copied before the decrement, so the returned fault carries its count from before this use;
    // with count 2 the first take leaves 1 and the second erases it.
    Fault used = *match;
    if (--match->count == 0) {
        m_faults.erase(match);
    }
    return used;
}

bool FaultTable::waitDelay(std::chrono::milliseconds delay)
{
    std::unique_lock lock(m_mutex);
    const unsigned long generation = m_generation;
    // wait_for with a predicate returns true once the generation changed, so this yields false
    // after a clear and true when the full delay ran out.
    return !m_cleared.wait_for(lock, delay, [&] { return m_generation != generation; });
}
