/*
 * Serves a sandbox copy of the client's backend from one JSON document: load checks it and fills
 * read-only lists of access codes, servers and address locations, then every request method
 * returns a Reply of HTTP status and JSON body. The only state that changes is the access and
 * refresh token tables and the set of devices per code, all guarded by m_mutex. A session goes
 * obtainTokens, then listServers and connect with the access token as bearer, and refreshTokens to
 * swap a refresh token for a new pair. reset drops all tokens and restores the seeded devices, and
 * expireTokens backdates tokens so clients see them run out.
 */
#include "BackendData.h"

#include "Secrets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <ctime>
#include <stdexcept>

namespace {

using nlohmann::json;

// Throws std::invalid_argument naming the place, for example `server 7: "name" must be a string`,
// when the key is missing or not a string.
std::string requiredString(const json &object, const char *key, const std::string &where)
{
    const auto value = object.find(key);
    if (value == object.end() || !value->is_string()) {
        throw std::invalid_argument(where + ": \"" + key + "\" must be a string");
    }
    return value->get<std::string>();
}

// Only JSON integers pass; 3.0 or "3" are refused.
long long requiredInteger(const json &object, const char *key, const std::string &where)
{
    const auto value = object.find(key);
    if (value == object.end() || !value->is_number_integer()) {
        throw std::invalid_argument(where + ": \"" + key + "\" must be an integer");
    }
    return value->get<long long>();
}

// The service's date form: milliseconds and a numeric offset, always written in UTC.
std::string formatDate(std::chrono::system_clock::time_point instant)
{
    // to_time_t drops the fraction of a second, so the milliseconds are always written as .000 and
    // the offset always as +0000.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(instant);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // The result has 28 characters for a four-digit year, well within the buffer.
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000+0000", &utc);
    return text;
}

std::optional<std::uint32_t> parseIPv4(std::string address)
{
    // An IPv4 address reported in its IPv6-mapped form loses its seven-character prefix first.
    if (address.rfind("::ffff:", 0) == 0) {
        address = address.substr(7);
    }
    in_addr parsed{};
    // inet_pton returns 1 only for a complete dotted IPv4 address; anything else gives no value.
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) {
        return std::nullopt;
    }
    // Converted to host order so masks and networks compare as plain numbers.
    return ntohl(parsed.s_addr);
}

std::optional<json> parseObject(const std::string &body)
{
    // With exceptions turned off, bad JSON comes back as a discarded value instead of throwing;
    // valid JSON that is not an object is refused as well.
    auto parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

} // namespace

BackendData::BackendData(nlohmann::json data)
    : m_data(std::move(data))
{
    // Loading runs in the constructor, so bad data throws and no BackendData is made.
    load();
}

void BackendData::load()
{
    if (!m_data.is_object()) {
        throw std::invalid_argument("the data file holds one JSON object");
    }
    const json tokens = m_data.value("tokens", json::object());
    // Lifetimes default to 300 s for access tokens and 86400 s for refresh tokens.
    m_accessLifetime = std::chrono::seconds(tokens.value("access_lifetime_s", 300));
    m_refreshLifetime = std::chrono::seconds(tokens.value("refresh_lifetime_s", 86400));
    // A limit of 0, the default, means no device limit, since obtainTokens checks only limits
    // above 0.
    const int defaultLimit = m_data.value("connection_limit", 0);
    const auto now = std::chrono::system_clock::now();

    for (const json &entry : m_data.value("codes", json::array())) {
        Code code;
        code.key = requiredString(entry, "key", "code");
        const std::string where = "code " + code.key;
        code.id = requiredInteger(entry, "id", where);
        // A missing state reads as active; any other word than the three allowed stops the load.
        code.state = entry.value("state", std::string("active"));
        if (code.state != "active" && code.state != "inactive" && code.state != "expired") {
            throw std::invalid_argument(where + ": \"state\" is active, inactive or expired");
        }
        // A given active_till is kept verbatim, without checking its form.
        if (entry.contains("active_till")) {
            code.activeTill = requiredString(entry, "active_till", where);
        } else {
            // Without active_days an active or inactive code runs for 30 days and an expired one
            // ended a day ago; for example active_days 2 gives now plus 48 hours.
            const long long days = entry.value("active_days", code.state == "expired" ? -1LL : 30LL);
            code.activeTill = formatDate(now + std::chrono::hours(24 * days));
        }
        code.canActivate = entry.value("can_activate", true);
        if (entry.contains("ordered_mode")) {
            code.orderedMode = requiredString(entry, "ordered_mode", where);
        }
        // Missing credentials give empty user name and password, which connect hands back as they
        // are.
        const json credentials = entry.value("credentials", json::object());
        code.username = credentials.value("username", std::string());
        code.password = credentials.value("password", std::string());
        code.domain = entry.value("domain", std::string());
        code.connectionLimit = entry.value("connection_limit", defaultLimit);
        // These devices seed m_devices in reset and count toward the connection limit from the
        // start.
        code.registeredDevices = entry.value("registered_devices", std::vector<std::string>());
        m_codes.push_back(std::move(code));
    }
    for (const json &entry : m_data.value("servers", json::array())) {
        Server server;
        server.id = requiredInteger(entry, "id", "server");
        const std::string where = "server " + std::to_string(server.id);
        server.name = requiredString(entry, "name", where);
        server.ip = requiredString(entry, "ip", where);
        // The tunnel address defaults to the public address when none is given.
        server.tunnelIp = entry.value("tunnel_ip", server.ip);
        server.countryCode = requiredString(entry, "country_code", where);
        server.city = requiredString(entry, "city", where);
        // A server without ways offers only "ipsec_eap".
        server.ways = entry.value("ways", std::vector<std::string>{"ipsec_eap"});
        server.isDefault = entry.value("is_default", false);
        m_servers.push_back(std::move(server));
    }
    for (const json &entry : m_data.value("locations", json::array())) {
        const std::string network = requiredString(entry, "network", "location");
        const auto slash = network.find('/');
        const auto address = parseIPv4(network.substr(0, slash));
        // No slash means a single host, prefix 32; a non-numeric prefix makes std::stoi throw.
        const int prefix = slash == std::string::npos ? 32 : std::stoi(network.substr(slash + 1));
        if (!address || prefix < 0 || prefix > 32) {
            throw std::invalid_argument("location: \"network\" must be an IPv4 network like 10.0.0.0/8");
        }
        Location location;
        location.mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
        location.network = *address & location.mask;
        location.city = {{"city", requiredString(entry, "city", network)},
                         {"country_name", requiredString(entry, "country_name", network)},
                         {"country_code", requiredString(entry, "country_code", network)}};
        m_locations.push_back(std::move(location));
    }
    // Addresses that match no listed network get this location, Unknown with country code XX
    // unless the file sets one.
    m_defaultLocation = m_data.value(
        "default_location", json{{"city", "Unknown"}, {"country_name", "Unknown"}, {"country_code", "XX"}});
    // Fills the device table from the codes just read, with no tokens yet.
    reset();
}

void BackendData::reset()
{
    // Tokens already handed out stop working after a reset, and devices registered since the load
    // are forgotten.
    const std::lock_guard lock(m_mutex);
    m_accessTokens.clear();
    m_refreshTokens.clear();
    m_devices.clear();
    for (const Code &code : m_codes) {
        // Every code gets an entry, empty when it lists no devices, and repeated device names fold
        // into one.
        m_devices[code.key].insert(code.registeredDevices.begin(), code.registeredDevices.end());
    }
}

// A linear search where the first code with the key wins; the pointer stays valid because m_codes
// never changes after load.
const BackendData::Code *BackendData::findCode(const std::string &key) const
{
    const auto match =
        std::find_if(m_codes.begin(), m_codes.end(), [&](const Code &code) { return code.key == key; });
    return match == m_codes.end() ? nullptr : &*match;
}

BackendData::Reply BackendData::refusal(int status, const std::string &message, const std::string &reason,
                                        nlohmann::json data)
{
    // Refusals share the success envelope: the status repeated in "code", the message, and one
    // error carrying the reason.
    json body = {{"code", status},
                 {"message", message},
                 {"errors", json::array({{{"message", message}, {"reason", reason}}})}};
    // A discarded value leaves "data" out; nullptr still writes "data": null and json::object()
    // writes an empty object.
    if (!data.is_discarded()) {
        body["data"] = std::move(data);
    }
    return {status, std::move(body)};
}

BackendData::Reply BackendData::unauthorized()
{
    // Bad or expired tokens get a differently shaped 401 body with a detail and a token_not_valid
    // code.
    return {401, {{"detail", "Given token not valid for any token type"}, {"code", "token_not_valid"}}};
}

BackendData::Reply BackendData::retrieveCode(const std::string &key) const
{
    const Code *code = findCode(key);
    if (code == nullptr) {
        // An unknown code is answered with 404 and no data field at all.
        return refusal(404, "Access code not found", "not_found", json::value_t::discarded);
    }
    // is_active is true only in the active state, so inactive and expired codes both read false.
    json data = {{"id", code->id},
                 {"key", code->key},
                 {"is_active", code->state == "active"},
                 {"active_till", code->activeTill},
                 {"can_activate", code->canActivate}};
    if (code->orderedMode) {
        data["ordered_mode"] = *code->orderedMode;
    }
    return {200, {{"code", 200}, {"message", "OK"}, {"errors", json::array()}, {"data", data}}};
}

BackendData::Reply BackendData::obtainTokens(const std::string &requestBody)
{
    const auto body = parseObject(requestBody);
    // The body must be an object with a string "key" and a "device" object holding a string "key";
    // anything else is refused with 400.
    if (!body || !body->contains("key") || !(*body)["key"].is_string() || !body->contains("device") ||
        !(*body)["device"].is_object() || !(*body)["device"].contains("key") ||
        !(*body)["device"]["key"].is_string()) {
        return refusal(400, "The request body is not valid", "invalid_body", json::object());
    }
    const std::string key = (*body)["key"].get<std::string>();
    const std::string device = (*body)["device"]["key"].get<std::string>();
    const Code *code = findCode(key);
    if (code == nullptr) {
        return refusal(400, "This access code does not exist", "invalid_key", json::object());
    }
    if (code->state != "active") {
        return refusal(400, "This access code is not active", "key_inactive", json::object());
    }
    {
        const std::lock_guard lock(m_mutex);
        // A device already known to the code passes without counting again; for example with limit
        // 2 and devices a and b, a logs in again while c is refused.
        std::set<std::string> &devices = m_devices[key];
        if (!devices.contains(device)) {
            if (code->connectionLimit > 0 && static_cast<int>(devices.size()) >= code->connectionLimit) {
                return refusal(400, "The limit of devices for this access code is reached",
                               "connections_limit", json::object());
            }
            devices.insert(device);
        }
    }
    // The pair from issueTokens is wrapped in the usual envelope, and its own status is not used.
    Reply reply = issueTokens(key);
    return {200, {{"code", 200}, {"message", "OK"}, {"errors", json::array()}, {"data", reply.body}}};
}

BackendData::Reply BackendData::issueTokens(const std::string &code)
{
    const auto now = std::chrono::system_clock::now();
    const std::string access = Secrets::randomToken();
    const std::string refresh = Secrets::randomToken();
    const std::lock_guard lock(m_mutex);
    // Tokens stay in the tables after they expire; only a refresh token is removed, when it is
    // used, and reset clears them all.
    m_accessTokens[access] = {code, now + m_accessLifetime};
    m_refreshTokens[refresh] = {code, now + m_refreshLifetime};
    return {200, {{"access", access}, {"refresh", refresh}}};
}

BackendData::Reply BackendData::refreshTokens(const std::string &requestBody)
{
    const auto body = parseObject(requestBody);
    if (!body || !body->contains("refresh") || !(*body)["refresh"].is_string()) {
        // A missing refresh field gets a 400 body keyed by the field, not the usual envelope.
        return {400, {{"refresh", json::array({"This field is required."})}}};
    }
    std::string code;
    {
        const std::lock_guard lock(m_mutex);
        const auto token = m_refreshTokens.find((*body)["refresh"].get<std::string>());
        // A token whose expiry equals the current time already counts as expired.
        if (token == m_refreshTokens.end() || token->second.expires <= std::chrono::system_clock::now()) {
            return {401, {{"detail", "Token is invalid or expired"}, {"code", "token_not_valid"}}};
        }
        code = token->second.code;
        // Each refresh token works once: renewal hands out a new pair.
        m_refreshTokens.erase(token);
    }
    // issueTokens takes m_mutex itself, so it runs only after the lock scope above has closed.
    return issueTokens(code);
}

std::optional<std::string> BackendData::codeOfAccessToken(const std::optional<std::string> &bearer) const
{
    if (!bearer) {
        return std::nullopt;
    }
    const std::lock_guard lock(m_mutex);
    const auto token = m_accessTokens.find(*bearer);
    if (token == m_accessTokens.end() || token->second.expires <= std::chrono::system_clock::now()) {
        return std::nullopt;
    }
    return token->second.code;
}

BackendData::Reply BackendData::listServers(const std::optional<std::string> &bearer, const std::string &ways,
                                            const std::string &origin) const
{
    // Any unexpired access token will do here, whichever code it belongs to.
    if (!codeOfAccessToken(bearer)) {
        return unauthorized();
    }
    json items = json::array();
    for (const Server &server : m_servers) {
        // An empty ways lists every server; otherwise a server must offer exactly that way.
        if (!ways.empty() && std::find(server.ways.begin(), server.ways.end(), ways) == server.ways.end()) {
            continue;
        }
        // The icon path uses the lower-case country code, for example DE becomes
        // /static/flags/de.svg under the request origin.
        std::string flag = server.countryCode;
        std::transform(flag.begin(), flag.end(), flag.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        items.push_back({{"id", server.id},
                         {"name", server.name},
                         {"ip", server.ip},
                         {"country_code", server.countryCode},
                         {"city", server.city},
                         {"icon", origin + "/static/flags/" + flag + ".svg"},
                         {"ways", server.ways},
                         {"is_default", server.isDefault}});
    }
    return {200, {{"code", 200}, {"message", "OK"}, {"errors", json::array()}, {"data", {{"items", items}}}}};
}

BackendData::Reply BackendData::connect(const std::optional<std::string> &bearer, const std::string &key,
                                        const std::string &way, const std::string &requestBody) const
{
    // Checks run in order: token valid, code known (404), token issued for this code (403), code
    // active, body valid, server offering the way.
    const auto tokenCode = codeOfAccessToken(bearer);
    if (!tokenCode) {
        return unauthorized();
    }
    const Code *code = findCode(key);
    if (code == nullptr) {
        return refusal(404, "Access code not found", "not_found", nullptr);
    }
    if (*tokenCode != key) {
        return refusal(403, "This access code belongs to another session", "forbidden", nullptr);
    }
    if (code->state != "active") {
        return refusal(400, "This access code is not active", "key_inactive", nullptr);
    }
    const auto body = parseObject(requestBody);
    if (!body || !body->contains("server") || !(*body)["server"].is_number_integer()) {
        return refusal(400, "The request body is not valid", "invalid_body", nullptr);
    }
    const long long serverId = (*body)["server"].get<long long>();
    // The server must have the id and also offer the way named in the request, or the reply is
    // server_not_found.
    const auto server = std::find_if(m_servers.begin(), m_servers.end(), [&](const Server &candidate) {
        return candidate.id == serverId &&
               std::find(candidate.ways.begin(), candidate.ways.end(), way) != candidate.ways.end();
    });
    if (server == m_servers.end()) {
        return refusal(400, "This server is not available", "server_not_found", nullptr);
    }
    // The config carries the tunnel address, not the public one, with the code's credentials and
    // domain.
    json data = {{"id", server->id},
                 {"way", way},
                 {"is_active", true},
                 {"config",
                  {{"username", code->username},
                   {"password", code->password},
                   {"ip", server->tunnelIp},
                   {"domain", code->domain}}},
                 {"key_id", code->id}};
    return {200, {{"code", 200}, {"message", "OK"}, {"errors", json::array()}, {"data", data}}};
}

BackendData::Reply BackendData::detectLocation(const std::string &remoteAddress) const
{
    // The first listed network containing the address wins, so narrower networks must come before
    // wider ones; addresses that are not IPv4 get the default location.
    json city = m_defaultLocation;
    if (const auto address = parseIPv4(remoteAddress)) {
        const auto match =
            std::find_if(m_locations.begin(), m_locations.end(), [&](const Location &location) {
                return (*address & location.mask) == location.network;
            });
        if (match != m_locations.end()) {
            city = match->city;
        }
    }
    // The echoed address drops the IPv6-mapped prefix as well; other forms are echoed as they
    // came.
    std::string ip = remoteAddress;
    if (ip.rfind("::ffff:", 0) == 0) {
        ip = ip.substr(7);
    }
    return {200, {{"code", 200}, {"data", {{"ip", ip}, {"city", city}}}}};
}

int BackendData::expireTokens(TokenKind kind)
{
    // One second in the past, so the `expires <= now` checks refuse these tokens at once.
    const auto past = std::chrono::system_clock::now() - std::chrono::seconds(1);
    const std::lock_guard lock(m_mutex);
    int expired = 0;
    // Any kind other than refresh backdates the access tokens, and any kind other than access the
    // refresh tokens; the count includes tokens that had already expired.
    if (kind != TokenKind::refresh) {
        for (auto &[token, record] : m_accessTokens) {
            record.expires = past;
            ++expired;
        }
    }
    if (kind != TokenKind::access) {
        for (auto &[token, record] : m_refreshTokens) {
            record.expires = past;
            ++expired;
        }
    }
    return expired;
}

std::string BackendData::flagSvg(const std::string &countryCode)
{
    // A plain two-band image with the country code; enough for the client's image loader.
    std::string code = countryCode.substr(0, 2);
    // Letters become upper case and anything else becomes X, so "d1" shows DX; a code shorter than
    // two letters stays as short.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) {
        return std::isalpha(c) ? static_cast<char>(std::toupper(c)) : 'X';
    });
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"48\" viewBox=\"0 0 64 48\">"
           "<rect width=\"64\" height=\"24\" fill=\"#2f6fd0\"/><rect y=\"24\" width=\"64\" height=\"24\" "
           "fill=\"#f4c430\"/><text x=\"32\" y=\"31\" font-size=\"18\" text-anchor=\"middle\" "
           "font-family=\"sans-serif\" fill=\"#111\">" +
           code + "</text></svg>";
}
