// The sandbox backend: a stand-in of the VPN service's REST API for tests and the demo.
//
//   ulvex-sandbox-backend [--listen ADDR:PORT] [--admin ADDR:PORT] [--data FILE]
//                         [--cert FILE] [--key FILE]
//
// Port 0 picks a free port. Once both listeners are bound, standard output gets two lines: the
// service port, then the admin port, so a test can start it with port 0 and read where it is.
// The admin listener accepts loopback addresses only.

#include "BackendData.h"
#include "SandboxServer.h"

#include <arpa/inet.h>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <thread>

namespace {

struct Endpoint
{
    std::string host;
    int port = 0;
};

struct Options
{
    Endpoint listen{"127.0.0.1", 0};
    Endpoint admin{"127.0.0.1", 0};
    std::string data = SANDBOX_DEFAULT_DATA;
    std::string certificate = SANDBOX_DEFAULT_CERT;
    std::string key = SANDBOX_DEFAULT_KEY;
};

// Splits at the last colon, so an IPv6 host keeps its inner colons: "[::1]:8443" gives host "::1"
// and port 8443. A missing colon, an empty host, an empty or non-numeric port, or a port outside 0
// to 65535 gives nullopt.
std::optional<Endpoint> parseEndpoint(const std::string &text)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return std::nullopt;
    }
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    try {
        std::size_t used = 0;
        const int port = std::stoi(text.substr(colon + 1), &used);
        // stoi stops at the first non-digit, so comparing the consumed count with the text length
        // rejects "8443x" instead of reading 8443.
        if (used != text.size() - colon - 1 || port < 0 || port > 65535) {
            return std::nullopt;
        }
        return Endpoint{host, port};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool isLoopback(const std::string &host)
{
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    return host == "::1" || host == "localhost";
}

// Each option consumes the next argument as its value. A name with no value after it, an unknown
// name, or a bad endpoint prints a message to stderr and yields nullopt. A repeated option
// overwrites the earlier one.
std::optional<Options> parseOptions(int argc, char **argv)
{
    Options options;
    // Lets the three path options share one branch by pointing at the Options field each one sets.
    const std::map<std::string, std::string *> files{
        {"--data", &options.data}, {"--cert", &options.certificate}, {"--key", &options.key}};
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "sandbox-backend: " << name << " needs a value\n";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (const auto file = files.find(name); file != files.end()) {
            *file->second = value;
        } else if (name == "--listen" || name == "--admin") {
            const auto endpoint = parseEndpoint(value);
            if (!endpoint) {
                std::cerr << "sandbox-backend: " << name << " takes ADDR:PORT\n";
                return std::nullopt;
            }
            (name == "--listen" ? options.listen : options.admin) = *endpoint;
        } else {
            std::cerr << "sandbox-backend: unknown option " << name << "\n";
            return std::nullopt;
        }
    }
    // Checked after the loop, so it covers the final admin host whether it came from --admin or
    // the default.
    if (!isLoopback(options.admin.host)) {
        std::cerr << "sandbox-backend: the admin listener must be on a loopback address\n";
        return std::nullopt;
    }
    return options;
}

// Parsing with exceptions disabled turns malformed JSON into a discarded value, which is reported
// and mapped to nullopt.
std::optional<nlohmann::json> readData(const std::string &path)
{
    std::ifstream file(path);
    if (!file) {
        std::cerr << "sandbox-backend: cannot read " << path << "\n";
        return std::nullopt;
    }
    auto data = nlohmann::json::parse(file, nullptr, false);
    if (data.is_discarded()) {
        std::cerr << "sandbox-backend: " << path << " is not valid JSON\n";
        return std::nullopt;
    }
    return data;
}

} // namespace

// Exits with 2 for bad options, unreadable data, or any exception thrown during setup or serving,
// and with 1 when either listener fails to bind.
int main(int argc, char **argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        return 2;
    }
    const auto data = readData(options->data);
    if (!data) {
        return 2;
    }
    try {
        BackendData backendData(*data);
        SandboxServer server(backendData, options->certificate, options->key);
        // A data file without a "faults" key iterates an empty array, so no faults are preloaded.
        for (const auto &fault : data->value("faults", nlohmann::json::array())) {
            server.addFault(FaultTable::fromJson(fault));
        }
        const int servicePort = server.bindService(options->listen.host, options->listen.port);
        const int adminPort = server.bindAdmin(options->admin.host, options->admin.port);
        if (servicePort < 0 || adminPort < 0) {
            std::cerr << "sandbox-backend: cannot listen on " << options->listen.host << ":"
                      << options->listen.port << " and " << options->admin.host << ":" << options->admin.port
                      << "\n";
            return 1;
        }
        // std::endl flushes, so a parent reading through a pipe sees both ports before run()
        // blocks.
        std::cout << servicePort << "\n" << adminPort << std::endl;

        // SIGTERM and SIGINT are taken by one thread that stops the listeners, so the stop runs
        // outside a signal handler; every other thread inherits the blocked mask.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGTERM);
        sigaddset(&stopSignals, SIGINT);
        // Must come before the stopper thread and run() create threads, because only threads
        // created after this call inherit the blocked mask.
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        std::thread stopper([&] {
            int received = 0;
            sigwait(&stopSignals, &received);
            server.stop();
        });
        server.run();
        // Wakes a stopper still waiting in sigwait so join() returns. The signal is blocked in
        // that thread, so sigwait consumes it rather than the default action ending the process.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    } catch (const std::exception &error) {
        std::cerr << "sandbox-backend: " << error.what() << "\n";
        return 2;
    }
    return 0;
}
