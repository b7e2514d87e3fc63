#pragma once

#include "diagnostics/PathMonitor.h"

#include <QtGlobal>

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <thread>
#include <vector>

struct nlmsghdr;
struct rtattr;

// The path monitor on the kernel's routing table, followed over a netlink socket: the path is usable
// while a unicast default route exists, IPv4 or IPv6, in the main table. A VPN's own table (the
// tunnel's default route in strongSwan's table 220) does not count: it outlives the network under
// it. The answer is always taken from every default route there is, never from the last change
// alone, so one default going while another stays never makes the path look gone. The monitor
// blocks in poll() on a thread named "Monitor" and wakes only when the kernel reports a change or
// the monitor is destroyed.
class NetlinkPathMonitor final : public PathMonitor
{
    Q_DISABLE_COPY_MOVE(NetlinkPathMonitor)

public:
    NetlinkPathMonitor() = default;
    ~NetlinkPathMonitor() override;

    void start(UpdateHandler handler) override;

private:
    // One next hop of a default route. A route over several next hops is kept as one entry per hop:
    // the kernel adds and removes the hops of an IPv6 route one at a time, and a link that goes down
    // takes only its own hops along.
    struct DefaultRoute
    {
        std::uint8_t family = 0;
        std::uint32_t table = 0;
        std::uint8_t tos = 0;
        std::uint32_t priority = 0;
        std::uint32_t nexthopId = 0;
        int device = 0;
        std::array<std::uint8_t, 16> gateway{};
        std::array<std::uint8_t, 16> preferredSource{};

        // Where the kernel keeps the route; a route put in the place of another replaces all of it.
        bool samePlace(const DefaultRoute &other) const;
        auto operator<=>(const DefaultRoute &) const = default;
    };

    // An IPv4 address of a link, kept because the kernel drops IPv4 routes without a word when their
    // link loses its last address or their preferred source goes.
    struct Ipv4Address
    {
        int device = 0;
        std::uint8_t prefixLength = 0;
        std::array<std::uint8_t, 16> local{};

        auto operator<=>(const Ipv4Address &) const = default;
    };

    void run(int stopError);
    bool follow();
    bool loadTables();
    bool load(int socket, std::uint16_t type, std::uint8_t family, std::uint32_t sequence);
    bool readChanges();
    bool waitForChanges();
    void apply(const nlmsghdr &message);
    void applyRoute(const nlmsghdr &message);
    static DefaultRoute parseDefaultRoute(const nlmsghdr &message, const rtattr *&multipath);
    static std::vector<DefaultRoute> hopsOf(const DefaultRoute &route, const rtattr *multipath);
    void applyAddress(const nlmsghdr &message);
    void applyLink(const nlmsghdr &message);
    void forgetIpv4RoutesOver(int device);
    void forgetIpv4RoutesFrom(const std::array<std::uint8_t, 16> &source);
    void stopWatching(int error);
    void report(bool usable);

    UpdateHandler m_handler;
    // Signalled by the destructor to end the monitor's wait.
    int m_stop = -1;
    std::thread m_thread;
    // Touched only on the monitor's thread.
    int m_changes = -1;
    std::set<DefaultRoute> m_defaultRoutes;
    std::set<Ipv4Address> m_ipv4Addresses;
    std::optional<bool> m_lastReported;
};
