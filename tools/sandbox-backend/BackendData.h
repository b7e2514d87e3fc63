#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The service's state: access codes, servers, detector locations from the data file, and the bearer
// tokens and device registrations that requests create. Every operation answers with the HTTP
// status and JSON body the service gives; the caller only moves them onto the wire.
class BackendData final
{
public:
    struct Reply
    {
        int status = 200;
        nlohmann::json body;
    };

    enum class TokenKind { access, refresh, all };

    // Reads the data file's content; throws std::invalid_argument with a reason when malformed.
    explicit BackendData(nlohmann::json data);

    // Back to the state just after loading: no tokens, no registered devices.
    void reset();

    Reply retrieveCode(const std::string &code) const;
    Reply obtainTokens(const std::string &requestBody);
    Reply refreshTokens(const std::string &requestBody);
    Reply listServers(const std::optional<std::string> &bearer, const std::string &ways,
                      const std::string &origin) const;
    Reply connect(const std::optional<std::string> &bearer, const std::string &code, const std::string &way,
                  const std::string &requestBody) const;
    Reply detectLocation(const std::string &remoteAddress) const;

    // Makes every token of that kind issued so far expired, as if its lifetime had run out.
    int expireTokens(TokenKind kind);

    // The flag image served for a server's "icon".
    static std::string flagSvg(const std::string &countryCode);

private:
    struct Code
    {
        long long id = 0;
        std::string key;
        std::string state; // "active", "inactive" or "expired"
        std::string activeTill;
        bool canActivate = true;
        std::optional<std::string> orderedMode;
        std::string username;
        std::string password;
        std::string domain;
        int connectionLimit = 0;
        std::vector<std::string> registeredDevices;
    };
    struct Server
    {
        long long id = 0;
        std::string name;
        std::string ip;
        std::string tunnelIp;
        std::string countryCode;
        std::string city;
        std::vector<std::string> ways;
        bool isDefault = false;
    };
    struct Location
    {
        std::uint32_t network = 0;
        std::uint32_t mask = 0;
        nlohmann::json city;
    };
    struct Token
    {
        std::string code;
        std::chrono::system_clock::time_point expires;
    };

    void load();
    const Code *findCode(const std::string &key) const;
    std::optional<std::string> codeOfAccessToken(const std::optional<std::string> &bearer) const;
    Reply issueTokens(const std::string &code);
    static Reply refusal(int status, const std::string &message, const std::string &reason,
                         nlohmann::json data);
    static Reply unauthorized();

    const nlohmann::json m_data;
    std::chrono::seconds m_accessLifetime{300};
    std::chrono::seconds m_refreshLifetime{86400};
    std::vector<Code> m_codes;
    std::vector<Server> m_servers;
    std::vector<Location> m_locations;
    nlohmann::json m_defaultLocation;

    mutable std::mutex m_mutex;
    std::map<std::string, Token> m_accessTokens;
    std::map<std::string, Token> m_refreshTokens;
    std::map<std::string, std::set<std::string>> m_devices; // code -> device keys holding tokens
};
