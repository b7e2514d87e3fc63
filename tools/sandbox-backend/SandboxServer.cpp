/*
 * Runs two listeners: the service, built from a certificate and key, which imitates the backend,
 * and an admin listener that tests use to steer it. Each service request goes through serve, which
 * logs it in RequestLog, lets FaultTable delay, drop or replace the reply, and otherwise hands it
 * to route. route splits the path into percent-decoded segments and answers with the matching
 * BackendData operation, or 404. Admin routes read and clear the log, manage faults, expire tokens
 * and reset everything. run blocks on the service listener until stop, with the admin listener on
 * a second thread.
 */
#include "SandboxServer.h"

#include <iostream>
#include <thread>

namespace {

using nlohmann::json;

constexpr char jsonType[] = "application/json";

int fromHex(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Any other character gives -1, so a malformed escape such as "%zz" is copied unchanged.
    return -1;
}

std::string percentDecoded(const std::string &segment)
{
    std::string decoded;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        // Both hex digits must exist, so a '%' in the last two positions of a segment stays
        // literal.
        if (segment[i] == '%' && i + 2 < segment.size()) {
            const int high = fromHex(segment[i + 1]);
            const int low = fromHex(segment[i + 2]);
            if (high >= 0 && low >= 0) {
                // Decoding happens per segment after splitting, so "%2F" becomes a '/' inside one
                // segment rather than a separator.
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(segment[i]);
    }
    return decoded;
}

BackendData::TokenKind tokenKind(const std::string &name)
{
    if (name == "access") {
        return BackendData::TokenKind::access;
    }
    if (name == "refresh") {
        return BackendData::TokenKind::refresh;
    }
    if (name == "all") {
        return BackendData::TokenKind::all;
    }
    // The /expire route catches this and answers 400 with the message.
    throw std::invalid_argument("\"tokens\" is access, refresh or all");
}

} // namespace

SandboxServer::SandboxServer(BackendData &data, const std::string &certificate, const std::string &key)
    : m_data(data)
    , m_service(certificate.c_str(), key.c_str())
{
    // Catch-all handlers rather than a pre-routing hook: httplib reads the body only for a matched
    // route, and the raw target is routed here segment by segment.
    const auto handler = [this](const httplib::Request &request, httplib::Response &response) {
        serve(request, response);
    };
    // Also matches decoded paths holding line breaks.
    const std::string anyPath = "[\\s\\S]*";
    m_service.Get(anyPath, handler);
    m_service.Post(anyPath, handler);
    m_service.Put(anyPath, handler);
    m_service.Patch(anyPath, handler);
    m_service.Delete(anyPath, handler);
    m_service.Options(anyPath, handler);
    // httplib writes a response's head and body separately: with Nagle's algorithm on, the body
    // waits for the client's delayed acknowledgement of the head, some 40 ms on every request.
    // Services answer without that stall; so does the stand-in.
    m_service.set_tcp_nodelay(true);
    installAdminRoutes();
}

// Added as given, without the checks fromJson applies to admin requests.
void SandboxServer::addFault(FaultTable::Fault fault)
{
    m_faults.add(std::move(fault));
}

int SandboxServer::bindService(const std::string &host, int port)
{
    // A certificate or key that failed to load leaves the listener invalid; -1 then reports it
    // like a failed bind.
    if (!m_service.is_valid()) {
        std::cerr << "sandbox-backend: the certificate or key cannot be loaded\n";
        return -1;
    }
    // Port 0 lets httplib pick a free port, whose number is returned so the caller can learn it.
    if (port == 0) {
        return m_service.bind_to_any_port(host);
    }
    return m_service.bind_to_port(host, port) ? port : -1;
}

int SandboxServer::bindAdmin(const std::string &host, int port)
{
    if (port == 0) {
        return m_admin.bind_to_any_port(host);
    }
    return m_admin.bind_to_port(host, port) ? port : -1;
}

void SandboxServer::run()
{
    // The admin listener needs its own thread because listen_after_bind blocks; once stop ends the
    // service loop, the admin listener is stopped and its thread joined.
    std::thread admin([this] { m_admin.listen_after_bind(); });
    m_service.listen_after_bind();
    m_admin.stop();
    admin.join();
}

void SandboxServer::stop()
{
    // Clearing first wakes handlers waiting in waitDelay, which then drop their connections, so
    // shutdown is not held up by delays of up to 600000 ms.
    m_faults.clear();
    m_service.stop();
}

void SandboxServer::serve(const httplib::Request &request, httplib::Response &response)
{
    // Logged before the fault lookup, so delayed, dropped and faulted requests all appear in the
    // log.
    m_log.record(request);
    const std::string path = request.target.substr(0, request.target.find('?'));
    // take uses up one of the fault's uses even when its delay is cut short below.
    if (const auto fault = m_faults.take(request.method, path)) {
        // A clear during the delay ends in a dropped connection rather than in a normal or faulted
        // reply.
        if (fault->delay.count() > 0 && !m_faults.waitDelay(fault->delay)) {
            dropConnection(response);
            return;
        }
        // drop wins over status when a fault sets both.
        if (fault->drop) {
            dropConnection(response);
            return;
        }
        if (fault->status) {
            response.status = *fault->status;
            response.set_content(fault->body.value_or(std::string()), fault->contentType.c_str());
            return;
        }
    }
    // A fault with only a delay falls through to here, so it just postpones the normal reply.
    route(request, response);
}

void SandboxServer::route(const httplib::Request &request, httplib::Response &response)
{
    const std::vector<std::string> segments = pathSegments(request.target);
    // Patterns match whole segment lists: "*" accepts any segment, even an empty one, and a
    // trailing "" requires the path to end with a slash. Example: "/api/v2/token/refresh/" splits
    // into api, v2, token, refresh and an empty segment.
    const auto is = [&](std::initializer_list<const char *> expected) {
        if (segments.size() != expected.size()) {
            return false;
        }
        std::size_t i = 0;
        for (const char *part : expected) {
            if (part[0] != '*' && segments[i] != part) {
                return false;
            }
            ++i;
        }
        return true;
    };
    // Methods other than GET and POST reach the final 404 whatever the path.
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";

    if (get && is({"api", "v2", "keys", "*", "retrieve", ""})) {
        // The code arrives here already percent-decoded.
        const auto reply = m_data.retrieveCode(segments[3]);
        sendJson(response, reply.status, reply.body);
    } else if (post && is({"api", "v2", "token", "obtain", "key", ""})) {
        const auto reply = m_data.obtainTokens(request.body);
        sendJson(response, reply.status, reply.body);
    } else if (post && is({"api", "v2", "token", "refresh", ""})) {
        const auto reply = m_data.refreshTokens(request.body);
        sendJson(response, reply.status, reply.body);
    } else if (get && is({"api", "v2", "servers", "list", ""})) {
        const std::string origin = "https://" + request.get_header_value("Host");
        const auto reply = m_data.listServers(bearerToken(request), request.get_param_value("ways"), origin);
        sendJson(response, reply.status, reply.body);
    } else if (post && is({"api", "v2", "keys", "own", "*", "connect", "*", ""})) {
        const auto reply = m_data.connect(bearerToken(request), segments[4], segments[6], request.body);
        sendJson(response, reply.status, reply.body);
    } else if (get && is({"api", "v2", "service-info", "ip", "detector", ""})) {
        const auto reply = m_data.detectLocation(request.remote_addr);
        sendJson(response, reply.status, reply.body);
    } else if (get && is({"static", "flags", "*"}) && segments[2].size() == 6 &&
               segments[2].ends_with(".svg")) {
        response.set_content(BackendData::flagSvg(segments[2]), "image/svg+xml");
    } else {
        sendJson(response, 404, {{"code", 404}, {"message", "Not found"}, {"errors", json::array()}});
    }
}

void SandboxServer::installAdminRoutes()
{
    m_admin.Get("/requests", [this](const httplib::Request &, httplib::Response &response) {
        sendJson(response, 200, {{"requests", m_log.entries()}});
    });
    m_admin.Delete("/requests", [this](const httplib::Request &, httplib::Response &response) {
        m_log.clear();
        sendJson(response, 200, {{"cleared", true}});
    });
    m_admin.Get("/faults", [this](const httplib::Request &, httplib::Response &response) {
        sendJson(response, 200, {{"faults", m_faults.pending()}});
    });
    m_admin.Post("/faults", [this](const httplib::Request &request, httplib::Response &response) {
        // Invalid JSON yields a discarded value, which is wrapped below as a one-element list and
        // rejected by fromJson as not an object, so the reply is 400.
        const json body = json::parse(request.body, nullptr, false);
        try {
            std::vector<FaultTable::Fault> faults;
            // A single object counts as a one-element list. Every entry is parsed before any is
            // added, so one bad entry in a batch adds none.
            for (const json &entry : body.is_array() ? body : json::array({body})) {
                faults.push_back(FaultTable::fromJson(entry));
            }
            for (FaultTable::Fault &fault : faults) {
                m_faults.add(std::move(fault));
            }
            sendJson(response, 200, {{"added", faults.size()}});
        } catch (const std::invalid_argument &error) {
            sendJson(response, 400, {{"error", error.what()}});
        }
    });
    m_admin.Delete("/faults", [this](const httplib::Request &, httplib::Response &response) {
        m_faults.clear();
        sendJson(response, 200, {{"cleared", true}});
    });
    m_admin.Post("/expire", [this](const httplib::Request &request, httplib::Response &response) {
        const json body = json::parse(request.body, nullptr, false);
        try {
            // A missing or non-object body, or no "tokens" field, expires access tokens; a
            // non-string "tokens" makes value throw a JSON type error, which the broad catch turns
            // into 400.
            const std::string kind =
                body.is_object() ? body.value("tokens", std::string("access")) : "access";
            sendJson(response, 200, {{"expired", m_data.expireTokens(tokenKind(kind))}});
        } catch (const std::exception &error) {
            sendJson(response, 400, {{"error", error.what()}});
        }
    });
    m_admin.Post("/reset", [this](const httplib::Request &, httplib::Response &response) {
        // Faults are cleared first, which wakes delayed replies so they drop their connections,
        // before the data and log are reset.
        m_faults.clear();
        m_data.reset();
        m_log.clear();
        sendJson(response, 200, {{"reset", true}});
    });
}

void SandboxServer::sendJson(httplib::Response &response, int status, const nlohmann::json &body)
{
    response.status = status;
    response.set_content(body.dump(), jsonType);
}

void SandboxServer::dropConnection(httplib::Response &response)
{
    // httplib offers no way to close a connection from a handler; a body provider that fails at once
    // closes it right after the status line and headers, before any byte of the announced body.
    response.status = 200;
    response.set_content_provider(64, jsonType,
                                  [](std::size_t, std::size_t, httplib::DataSink &) { return false; });
}

std::vector<std::string> SandboxServer::pathSegments(const std::string &target)
{
    const std::string path = target.substr(0, target.find('?'));
    std::vector<std::string> segments;
    // Starting at 1 skips the leading slash; an empty target gives no segments and "/" gives one
    // empty segment.
    std::size_t start = 1;
    // The <= lets a trailing slash produce a final empty segment, which the route patterns rely
    // on.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        segments.push_back(percentDecoded(path.substr(start, end - start)));
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return segments;
}

std::optional<std::string> SandboxServer::bearerToken(const httplib::Request &request)
{
    // Zero or several Authorization headers both count as no token.
    if (request.get_header_value_count("Authorization") != 1) {
        return std::nullopt;
    }
    const std::string value = request.get_header_value("Authorization");
    constexpr std::string_view scheme = "Bearer ";
    // The scheme is matched case-sensitively with its single space; "Bearer " with nothing after
    // it yields an empty token.
    if (value.rfind(scheme, 0) != 0) {
        return std::nullopt;
    }
    return value.substr(scheme.size());
}
