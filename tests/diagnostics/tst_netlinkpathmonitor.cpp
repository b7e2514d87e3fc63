/*
 * Tests NetlinkPathMonitor, which reports a usable-or-not bool through a handler, by changing real
 * routes and links with the ip tool inside a network namespace of the test's own and checking the
 * reports. startMonitor installs a handler that appends each report to m_reports under m_mutex and
 * signals m_changed; waitForReports waits on that with a timeout, and holdReports can keep the
 * monitor's thread parked inside the handler. A missing report can't be waited for, so before
 * asserting that nothing more came, monitorIsIdle reads /proc to see that the monitor's thread has
 * drained its netlink socket and sleeps in poll. cleanup releases a held handler before destroying
 * the monitor, then removes the links and default routes.
 */
#include "diagnostics/LogService.h"
#include "diagnostics/NetlinkPathMonitor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <memory>
#include <mutex>
#include <net/if.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// How long waitForReports waits for the expected count before the check fails.
constexpr std::chrono::seconds reportTimeout{5};
constexpr int idleTimeoutMs = 5000;
// Limit for each ip process; the 50000-route batch must also finish within it.
constexpr int commandTimeoutMs = 10000;

// Runs `ip` in the test's network namespace; false (with the reason as a warning) on failure.
bool runIp(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    // Merged channels make the warning show ip's error text along with its output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"ip"_s, arguments);
    // Only the -batch - run passes input; for other commands an empty write and a closed channel
    // give ip an empty stdin.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(commandTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("ip %s: %s", qPrintable(arguments.join(QLatin1Char(' '))), process.readAll().constData());
        return false;
    }
    return true;
}

// One `ip` command line, written as on a shell.
bool ip(const QString &commandLine)
{
    // Splitting on spaces works because no argument here contains one; SkipEmptyParts tolerates
    // doubled spaces.
    return runIp(commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

bool ip(const QStringList &commandLines)
{
    // Stops at the first failing command, whose warning names it, and leaves the rest unrun.
    return std::all_of(commandLines.begin(), commandLines.end(),
                       [](const QString &commandLine) { return ip(commandLine); });
}

// Ids of this process's threads whose comm name is Monitor, the name the tests expect the
// monitor's thread to carry.
QStringList monitorThreads()
{
    const QDir tasks(u"/proc/self/task"_s);
    QStringList found;
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + u"/comm"_s));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Monitor")
            found.append(task);
    }
    return found;
}

bool sleepsInPoll(const QString &task)
{
    QFile call(u"/proc/self/task/%1/syscall"_s.arg(task));
    if (!call.open(QIODevice::ReadOnly))
        return false;
    // A thread on a CPU shows "running" instead of a system call.
    bool blocked = false;
    // The syscall file starts with the call number when the thread is blocked; "running" fails
    // toLong and so counts as not blocked.
    const long number = call.readAll().split(' ').value(0).toLong(&blocked);
    if (!blocked)
        return false;
#ifdef SYS_poll
    // The #ifdef covers architectures that have no poll system call, only ppoll.
    if (number == SYS_poll)
        return true;
#endif
    return number == SYS_ppoll;
}

// The monitor's subscription: the one netlink socket of the process that hears a group.
int monitorSocket()
{
    const QDir descriptors(u"/proc/self/fd"_s);
    // getsockname fails on descriptors that are not sockets, so those are skipped.
    for (const QString &entry : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const int descriptor = entry.toInt();
        sockaddr_nl address{};
        socklen_t length = sizeof address;
        // A nonzero nl_groups marks a socket subscribed to multicast groups, unlike sockets used
        // only for requests.
        if (getsockname(descriptor, reinterpret_cast<sockaddr *>(&address), &length) == 0 &&
            address.nl_family == AF_NETLINK && address.nl_groups != 0)
            return descriptor;
    }
    // -1 when no subscribed netlink socket exists, as before the monitor opens one or when it
    // couldn't.
    return -1;
}

// True once the monitor has taken in everything the kernel reported so far: its socket holds nothing
// more and its thread sleeps in poll(), which it enters only after reporting. A change that must not
// be reported is then known not to have been.
bool monitorIsIdle()
{
    const QStringList threads = monitorThreads();
    const int socket = monitorSocket();
    // Exactly one monitor thread and a socket are required; none means not started or already
    // gone.
    if (threads.size() != 1 || socket < 0)
        return false;
    char byte = 0;
    // A peek without waiting leaves any data for the monitor; a readable byte, or any error other
    // than EAGAIN, means it still has input to take in.
    if (recv(socket, &byte, sizeof byte, MSG_PEEK | MSG_DONTWAIT) >= 0 || errno != EAGAIN)
        return false;
    return sleepsInPoll(threads.front());
}

// A route report as the kernel would send it, but from the test's own socket: a default route in
// the main table over the loopback link.
bool broadcastForgedDefaultRoute()
{
    // Messages from this socket carry its nonzero netlink port as sender, while the kernel's carry
    // 0.
    const int socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (socket < 0)
        return false;
    const auto closeSocket = qScopeGuard([socket] { close(socket); });
    // Header, route message and one RTA_OIF attribute back to back; every member is a multiple of
    // 4 bytes, which is netlink's alignment, so no padding falls between them.
    struct
    {
        nlmsghdr header;
        rtmsg route;
        rtattr deviceAttribute;
        std::uint32_t device;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = RTM_NEWROUTE;
    // Not a request: the kernel, which receives it as well, ignores it.
    message.header.nlmsg_flags = 0;
    message.route.rtm_family = AF_INET;
    message.route.rtm_table = RT_TABLE_MAIN;
    message.route.rtm_type = RTN_UNICAST;
    message.deviceAttribute.rta_len = RTA_LENGTH(sizeof message.device);
    message.deviceAttribute.rta_type = RTA_OIF;
    // if_nametoindex gives 0 if there is no lo; the message is sent anyway.
    message.device = if_nametoindex("lo");
    sockaddr_nl group{};
    group.nl_family = AF_NETLINK;
    // With nl_pid 0 and this group, the message goes to every socket subscribed to IPv4 route
    // changes instead of to one process.
    group.nl_groups = RTMGRP_IPV4_ROUTE;
    // True only if the whole message was sent.
    return sendto(socket, &message, sizeof message, 0, reinterpret_cast<const sockaddr *>(&group),
                  sizeof group) == static_cast<ssize_t>(sizeof message);
}

// Host routes enough to overrun any receive buffer the monitor may get.
QByteArray manyRoutes()
{
    QByteArray batch;
    for (int index = 0; index < 50000; ++index)
        batch += u"route add 10.%1.%2.%3/32 dev path0 table 100\n"_s.arg(index / 65536)
                     .arg(index / 256 % 256)
                     .arg(index % 256)
                     .toLatin1();
    return batch;
}

} // namespace

// The monitor on the kernel's routing table in a network namespace of the test's own, with two links
// (path0: 192.0.2.2/24 and 2001:db8::2/64, path1: 198.51.100.2/24 and 2001:db8:1::2/64) whose
// gateways are .1 and ::1, made anew for every test.
class TestNetlinkPathMonitor final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void reportsThePathAsItIsAtStart_data();
    void reportsThePathAsItIsAtStart();
    void reportsAChangeOfUsability_data();
    void reportsAChangeOfUsability();
    void changesThatKeepThePathReportNothing_data();
    void changesThatKeepThePathReportNothing();
    void ignoresReportsNotFromTheKernel();
    void rebuildsTheRoutesAfterAnOverrun();
    void anUnwatchablePathCountsAsUsable_data();
    void anUnwatchablePathCountsAsUsable();
    void runsOnAThreadOfItsOwnUntilDestroyed();

private:
    void startMonitor();
    bool waitForReports(qsizetype count);
    QList<bool> reports();
    void holdReports(bool held);

    // Resetting it destroys the monitor, which the tests expect to end its thread promptly.
    std::unique_ptr<NetlinkPathMonitor> m_monitor;
    // Guards m_reports and m_held, which both the monitor's thread and the test's thread touch.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Each report, in the order the handler received them.
    QList<bool> m_reports;
    // While set, the monitor's thread waits in its handler after reporting.
    bool m_held = false;
};

void TestNetlinkPathMonitor::initTestCase()
{
    // Only this thread moves; the monitor's thread and `ip` start from it later and follow it.
    if (unshare(CLONE_NEWNET) != 0) {
        // Saved at once, before QSKIP or QFAIL code can change errno.
        const int error = errno;
        if (error == EPERM)
            QSKIP("needs root to make a network namespace whose routes it may change");
        QFAIL(qPrintable(
            u"cannot make a network namespace: %1"_s.arg(QString::fromLocal8Bit(std::strerror(error)))));
    }
    QVERIFY(ip(u"link set lo up"_s));
}

void TestNetlinkPathMonitor::init()
{
    // Veth pairs give path0 and path1 a carrier once both ends are up; nodad makes the IPv6
    // addresses usable at once instead of after duplicate address detection.
    QVERIFY(ip(QStringList{
        u"link add path0 type veth peer name peer0"_s,
        u"link add path1 type veth peer name peer1"_s,
        u"link set peer0 up"_s,
        u"link set peer1 up"_s,
        u"link set path0 up"_s,
        u"link set path1 up"_s,
        u"address add 192.0.2.2/24 dev path0"_s,
        u"address add 198.51.100.2/24 dev path1"_s,
        u"-6 address add 2001:db8::2/64 dev path0 nodad"_s,
        u"-6 address add 2001:db8:1::2/64 dev path1 nodad"_s,
    }));
}

void TestNetlinkPathMonitor::cleanup()
{
    // A thread still waiting in the handler for m_held to clear could not finish, so the hold is
    // released before the monitor is destroyed.
    holdReports(false);
    m_monitor.reset();
    // Cleared after reset, so a late report can't land in the next test's list.
    m_reports.clear();
    // Routes over the links go with them; blackholes and the like stay and are flushed.
    for (const char *link : {"path0", "path1"}) {
        // Some rows delete path1 themselves; if_nametoindex returns 0 once a link is gone.
        if (if_nametoindex(link) != 0)
            QVERIFY(ip(u"link del "_s + QLatin1StringView(link)));
    }
    QVERIFY(ip(QStringList{u"-4 route flush table all exact 0.0.0.0/0"_s,
                           u"-6 route flush table all exact ::/0"_s}));
}

void TestNetlinkPathMonitor::startMonitor()
{
    m_monitor = std::make_unique<NetlinkPathMonitor>();
    // Runs on the monitor's thread: it records the report, wakes waiters, then stays in the
    // handler while m_held is set, so the monitor reads nothing more from its socket until
    // released.
    m_monitor->start([this](bool usable) {
        std::unique_lock lock(m_mutex);
        m_reports.append(usable);
        m_changed.notify_all();
        // Waiting releases m_mutex, so holdReports and reports() can run meanwhile.
        m_changed.wait(lock, [this] { return !m_held; });
    });
}

bool TestNetlinkPathMonitor::waitForReports(qsizetype count)
{
    std::unique_lock lock(m_mutex);
    // The predicate is checked before waiting and on every wake, so reports that arrived earlier
    // and spurious wakeups are both handled; returns false after reportTimeout.
    return m_changed.wait_for(lock, reportTimeout, [this, count] { return m_reports.size() >= count; });
}

QList<bool> TestNetlinkPathMonitor::reports()
{
    const std::lock_guard lock(m_mutex);
    return m_reports;
}

void TestNetlinkPathMonitor::holdReports(bool held)
{
    {
        const std::lock_guard lock(m_mutex);
        m_held = held;
    }
    // Notified after unlocking; the handler's wait rechecks m_held under the lock.
    m_changed.notify_all();
}

void TestNetlinkPathMonitor::reportsThePathAsItIsAtStart_data()
{
    QTest::addColumn<QStringList>("routes");
    QTest::addColumn<bool>("usable");

    QTest::newRow("no default route") << QStringList{} << false;
    QTest::newRow("IPv4 default in the main table")
        << QStringList{u"route add default via 192.0.2.1"_s} << true;
    QTest::newRow("IPv6 default alone") << QStringList{u"-6 route add default via 2001:db8::1"_s} << true;
    // Defaults outside the main table don't count; table 1000 doesn't fit the 8-bit rtm_table
    // field, so its id travels only in an attribute.
    QTest::newRow("default only in a tunnel's table (220)")
        << QStringList{u"route add default via 192.0.2.1 table 220"_s} << false;
    QTest::newRow("default only in a table above 255")
        << QStringList{u"route add default via 192.0.2.1 table 1000"_s} << false;
    QTest::newRow("blackhole, unreachable and prohibit defaults")
        << QStringList{u"route add blackhole default"_s, u"route add unreachable default table 100"_s,
                       u"route add prohibit default table 101"_s, u"-6 route add blackhole default"_s}
        << false;
    QTest::newRow("default in the local table")
        << QStringList{u"route add default via 192.0.2.1 table local"_s} << false;
}

void TestNetlinkPathMonitor::reportsThePathAsItIsAtStart()
{
    QFETCH(QStringList, routes);
    QFETCH(bool, usable);
    QVERIFY(ip(routes));

    startMonitor();

    // After the first report, idleness shows no second one follows, so the list is exactly the one
    // value.
    QVERIFY(waitForReports(1));
    QTRY_VERIFY_WITH_TIMEOUT(monitorIsIdle(), idleTimeoutMs);
    QCOMPARE(reports(), QList<bool>{usable});
}

void TestNetlinkPathMonitor::reportsAChangeOfUsability_data()
{
    QTest::addColumn<QStringList>("routes");
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<bool>("usable");

    // Each row's starting routes give the opposite of usable, so the change must flip the report.
    QTest::newRow("IPv4 default appears")
        << QStringList{} << QStringList{u"route add default via 192.0.2.1"_s} << true;
    QTest::newRow("IPv6 default appears")
        << QStringList{} << QStringList{u"-6 route add default via 2001:db8::1"_s} << true;
    QTest::newRow("the only default is deleted")
        << QStringList{u"route add default via 192.0.2.1"_s} << QStringList{u"route del default"_s} << false;
    QTest::newRow("the default goes, blackholes stay")
        << QStringList{u"route add default via 192.0.2.1"_s, u"route add blackhole default table 100"_s,
                       u"-6 route add unreachable default"_s}
        << QStringList{u"route del default table main"_s} << false;
    QTest::newRow("a blackhole replaces the default")
        << QStringList{u"route add default via 192.0.2.1"_s}
        << QStringList{u"route replace blackhole default"_s} << false;
    QTest::newRow("its link goes down, IPv4") << QStringList{u"route add default via 198.51.100.1"_s}
                                              << QStringList{u"link set path1 down"_s} << false;
    QTest::newRow("its link goes down, IPv6") << QStringList{u"-6 route add default via 2001:db8:1::1"_s}
                                              << QStringList{u"link set path1 down"_s} << false;
    QTest::newRow("its link is deleted")
        << QStringList{u"route add default via 198.51.100.1"_s} << QStringList{u"link del path1"_s} << false;
    QTest::newRow("its link goes down while a tunnel's table keeps a default")
        << QStringList{u"route add default via 198.51.100.1"_s, u"route add default dev path0 table 220"_s,
                       u"-6 route add default dev path0 table 220"_s}
        << QStringList{u"link set path1 down"_s} << false;
    QTest::newRow("its link loses its last IPv4 address")
        << QStringList{u"route add default via 198.51.100.1"_s}
        << QStringList{u"address del 198.51.100.2/24 dev path1"_s} << false;
    QTest::newRow("its preferred source goes")
        << QStringList{u"address add 203.0.113.5/32 dev path0"_s,
                       u"route add default via 192.0.2.1 src 203.0.113.5"_s}
        << QStringList{u"address del 203.0.113.5/32 dev path0"_s} << false;
}

void TestNetlinkPathMonitor::reportsAChangeOfUsability()
{
    QFETCH(QStringList, routes);
    QFETCH(QStringList, change);
    QFETCH(bool, usable);
    QVERIFY(ip(routes));
    startMonitor();
    QVERIFY(waitForReports(1));

    QVERIFY(ip(change));

    QVERIFY(waitForReports(2));
    QTRY_VERIFY_WITH_TIMEOUT(monitorIsIdle(), idleTimeoutMs);
    // First the start state, the opposite of the expected one, then the report for the change.
    QCOMPARE(reports(), (QList<bool>{!usable, usable}));
}

// Each change leaves a default route in place; the last step takes the remaining ones away, which
// the monitor must still see.
void TestNetlinkPathMonitor::changesThatKeepThePathReportNothing_data()
{
    QTest::addColumn<QStringList>("routes");
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QStringList>("removeTheRest");

    QTest::newRow("table 220's default goes while main's stays")
        << QStringList{u"route add default via 192.0.2.1"_s, u"route add default via 192.0.2.1 table 220"_s}
        << QStringList{u"route del default table 220"_s} << QStringList{u"route del default"_s};
    QTest::newRow("the lower of two metrics goes")
        << QStringList{u"route add default via 192.0.2.1 metric 100"_s,
                       u"route add default via 198.51.100.1 metric 200"_s}
        << QStringList{u"route del default metric 100"_s} << QStringList{u"route del default metric 200"_s};
    QTest::newRow("an IPv4 default goes while an IPv6 one stays")
        << QStringList{u"route add default via 192.0.2.1"_s, u"-6 route add default via 2001:db8::1"_s}
        << QStringList{u"route del default"_s} << QStringList{u"-6 route del default"_s};
    QTest::newRow("another default takes its place")
        << QStringList{u"route add default via 192.0.2.1"_s}
        << QStringList{u"route replace default via 198.51.100.1"_s} << QStringList{u"route del default"_s};
    QTest::newRow("one hop of an IPv6 multipath default goes")
        << QStringList{u"-6 route add default via 2001:db8::1"_s,
                       u"-6 route append default via 2001:db8:1::1"_s}
        << QStringList{u"-6 route del default via 2001:db8::1"_s} << QStringList{u"-6 route del default"_s};
    QTest::newRow("one link of an IPv4 multipath default goes down")
        << QStringList{u"route add default nexthop via 192.0.2.1 dev path0 nexthop via 198.51.100.1 dev path1"_s}
        << QStringList{u"link set path1 down"_s} << QStringList{u"link set path0 down"_s};
    QTest::newRow("another link goes down")
        << QStringList{u"route add default via 192.0.2.1"_s} << QStringList{u"link set path1 down"_s}
        << QStringList{u"route del default"_s};
    QTest::newRow("a second address of its link goes")
        << QStringList{u"address add 192.0.2.3/24 dev path0"_s, u"route add default via 192.0.2.1"_s}
        << QStringList{u"address del 192.0.2.3/24 dev path0"_s} << QStringList{u"route del default"_s};
}

void TestNetlinkPathMonitor::changesThatKeepThePathReportNothing()
{
    QFETCH(QStringList, routes);
    QFETCH(QStringList, change);
    QFETCH(QStringList, removeTheRest);
    QVERIFY(ip(routes));
    startMonitor();
    QVERIFY(waitForReports(1));

    QVERIFY(ip(change));
    // Idle with still a single report means the change produced none.
    QTRY_VERIFY_WITH_TIMEOUT(monitorIsIdle(), idleTimeoutMs);
    QCOMPARE(reports(), QList<bool>{true});

    // Removing the rest must still be reported, which shows the monitor kept track of the routes
    // through the ignored change.
    QVERIFY(ip(removeTheRest));
    QVERIFY(waitForReports(2));
    QCOMPARE(reports(), (QList<bool>{true, false}));
}

// Anyone with the right to may send to the routing groups; only the kernel tells what the routes are.
void TestNetlinkPathMonitor::ignoresReportsNotFromTheKernel()
{
    startMonitor();
    QVERIFY(waitForReports(1));

    // A forged default over lo would flip the report to true if it were believed.
    QVERIFY(broadcastForgedDefaultRoute());
    QTRY_VERIFY_WITH_TIMEOUT(monitorIsIdle(), idleTimeoutMs);
    QCOMPARE(reports(), QList<bool>{false});

    // A real route then shows the monitor is still listening after dropping the forged one.
    QVERIFY(ip(u"route add default via 192.0.2.1"_s));
    QVERIFY(waitForReports(2));
    QCOMPARE(reports(), (QList<bool>{false, true}));
}

// While the monitor's thread is held in its handler, far more changes come than its socket can keep:
// the kernel drops reports, the deletion of the default route among them, which only loading the
// tables again brings to light.
void TestNetlinkPathMonitor::rebuildsTheRoutesAfterAnOverrun()
{
    QVERIFY(ip(u"route add default via 192.0.2.1"_s));
    // Set before start, so the very first report parks the monitor's thread in the handler and its
    // socket goes unread while the routes arrive.
    holdReports(true);
    startMonitor();
    QVERIFY(waitForReports(1));

    // One ip process adds 50000 host routes to table 100, leaving main's default the only one that
    // counts.
    QVERIFY(runIp({u"-batch"_s, u"-"_s}, manyRoutes()));
    // Comes after the flood, so its report is among those the full socket may lose.
    QVERIFY(ip(u"route del default"_s));
    // Releases the thread, which must notice the overrun and reload the tables to report false.
    holdReports(false);

    QVERIFY(waitForReports(2));
    QCOMPARE(reports(), (QList<bool>{true, false}));
}

void TestNetlinkPathMonitor::anUnwatchablePathCountsAsUsable_data()
{
    QTest::addColumn<int>("descriptorsLeft");

    QTest::newRow("no descriptor for the stop event") << 0;
    // How many descriptors may still be opened above the lowest free one: with 0 the first socket
    // fails, with 1 the first opens and the second fails.
    QTest::newRow("no descriptor for the netlink socket") << 1;
}

// Running out of descriptors stands for any refusal to open the sockets (netlink not permitted).
void TestNetlinkPathMonitor::anUnwatchablePathCountsAsUsable()
{
    QFETCH(int, descriptorsLeft);
    // The log is process-wide, so the size is counted first to find exactly one new line.
    const qsizetype linesBefore = LogService::instance().logs().size();
    // open returns the lowest unused descriptor, so opening and closing one finds the number the
    // limit is set above: with lowestFree 5 and one left, the limit is 6 and only descriptor 5 can
    // still open.
    const int lowestFree = open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(lowestFree >= 0);
    close(lowestFree);
    rlimit original{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit lowered = original;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree + descriptorsLeft);

    {
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
        // Restores the limit even when a check fails, so later tests have descriptors again.
        const auto restore = qScopeGuard([&original] { setrlimit(RLIMIT_NOFILE, &original); });
        startMonitor();
        QVERIFY(waitForReports(1));
        // Destroyed while the limit is still low, inside the guarded scope.
        m_monitor.reset();
    }

    // A path that can't be watched is reported usable once, with one log line mentioning the
    // routing table.
    QCOMPARE(reports(), QList<bool>{true});
    const QStringList lines = LogService::instance().logs();
    QCOMPARE(lines.size(), linesBefore + 1);
    QVERIFY2(lines.last().contains(u"routing table"_s), qPrintable(lines.last()));
}

void TestNetlinkPathMonitor::runsOnAThreadOfItsOwnUntilDestroyed()
{
    // A monitor thread from an earlier test may still be ending; waiting for none makes the count
    // below this monitor's own.
    QTRY_VERIFY(monitorThreads().isEmpty());
    std::atomic<bool> laterHandlerCalled = false;
    startMonitor();
    // A second start on a running monitor; its handler must never be called.
    m_monitor->start([&laterHandlerCalled](bool) { laterHandlerCalled = true; });
    QVERIFY(waitForReports(1));
    QCOMPARE(monitorThreads().size(), 1);

    QVERIFY(ip(u"route add default via 192.0.2.1"_s));
    QVERIFY(waitForReports(2));
    // Even after a route change, only the first handler received reports.
    QVERIFY(!laterHandlerCalled);

    QElapsedTimer stopping;
    stopping.start();
    m_monitor.reset();
    // Destruction must wake the thread out of poll within a second instead of waiting for a route
    // change.
    QCOMPARE_LT(stopping.elapsed(), 1000);
    // The thread may end just after the destructor returns, hence the retry.
    QTRY_VERIFY(monitorThreads().isEmpty());
}

QTEST_GUILESS_MAIN(TestNetlinkPathMonitor)
#include "tst_netlinkpathmonitor.moc"
