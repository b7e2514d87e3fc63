#pragma once

#include <QString>

#include <optional>

// A failure of the pinger: an errno value, or a failure to resolve the host name.
struct SimplePingError
{
    enum class Domain { posix, hostResolution };

    // Codes of the host-resolution domain.
    static constexpr int hostNotFound = 1;
    static constexpr int unknownResolverFailure = 2;

    Domain domain = Domain::posix;
    int code = 0;
    // The getaddrinfo code behind a resolver failure, when the resolver reported one.
    std::optional<int> getAddrInfoFailure;

    static SimplePingError posix(int errorNumber) { return {Domain::posix, errorNumber, std::nullopt}; }
    static SimplePingError hostResolution(int resolutionCode, std::optional<int> addrInfoFailure = {})
    {
        return {Domain::hostResolution, resolutionCode, addrInfoFailure};
    }

    QString description() const;

    friend bool operator==(const SimplePingError &, const SimplePingError &) = default;
};
