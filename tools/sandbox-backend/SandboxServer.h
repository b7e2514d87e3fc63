#pragma once

#include "BackendData.h"
#include "FaultTable.h"
#include "RequestLog.h"

#include <httplib.h>
#include <memory>
#include <string>
#include <vector>

// The service's HTTPS listener and the loopback-only admin listener of the sandbox backend.
//
// Service endpoints (paths are matched on the raw request target, segment by segment, so a code sent
// percent-encoded as one segment arrives as that one segment):
//   GET  /api/v2/keys/<code>/retrieve/
//   POST /api/v2/token/obtain/key/
//   POST /api/v2/token/refresh/
//   GET  /api/v2/servers/list/?ways=<way>                       (bearer token)
//   POST /api/v2/keys/own/<code>/connect/<way>/                 (bearer token)
//   GET  /api/v2/service-info/ip/detector/
//   GET  /static/flags/<cc>.svg
// Admin endpoints (plain HTTP):
//   GET /requests, DELETE /requests          the request log
//   POST /faults (object or array), GET /faults, DELETE /faults
//   POST /expire {"tokens": "access"|"refresh"|"all"}
//   POST /reset                              tokens, devices, faults and log back to the start
class SandboxServer final
{
public:
    SandboxServer(BackendData &data, const std::string &certificate, const std::string &key);

    void addFault(FaultTable::Fault fault);

    // Binds both listeners; a port of 0 picks a free one. Returns the ports, or -1 on failure.
    int bindService(const std::string &host, int port);
    int bindAdmin(const std::string &host, int port);

    // Serves until stop() (the admin listener on a thread of its own).
    void run();
    void stop();

private:
    void serve(const httplib::Request &request, httplib::Response &response);
    void route(const httplib::Request &request, httplib::Response &response);
    void installAdminRoutes();

    static void sendJson(httplib::Response &response, int status, const nlohmann::json &body);
    static void dropConnection(httplib::Response &response);
    static std::vector<std::string> pathSegments(const std::string &target);
    static std::optional<std::string> bearerToken(const httplib::Request &request);

    BackendData &m_data;
    FaultTable m_faults;
    RequestLog m_log;
    httplib::SSLServer m_service;
    httplib::Server m_admin;
};
