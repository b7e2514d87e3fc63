#pragma once

class HttpSession;
class NetworkRequestInterceptor;

// Holder of the shared authorised session: created once, on first use, for the life of the process,
// with a NetworkRequestInterceptor (retry limit 2, retry delay 5 s) over UserDataManager::shared(),
// renewing through AuthService::shared().
class APIManager final
{
public:
    APIManager() = delete;

    static HttpSession &session();
    static NetworkRequestInterceptor &interceptor();
};
