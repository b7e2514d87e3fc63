/*
 * Table-driven checks of two things: how NetworkManager's D-Bus call errors and deactivation
 * reasons become a TunnelFailure kind, and how TunnelBackendChoice::decide picks between
 * NetworkManager and VICI from the machine's facts. Each _data slot fills rows that its twin slot
 * fetches, passes through one static function and compares. Kinds and backends are compared by
 * their name strings, so a mismatch prints readable text rather than an enum value. Only pure
 * functions run here; no bus or daemon is contacted.
 */
#include "vpn/TunnelBackendChoice.h"
#include "vpn/networkmanager/NetworkManagerFailure.h"

#include <QTest>

using Kind = TunnelFailure::Kind;
using Reason = NetworkManagerNames::ActiveStateReason;
using Backend = TunnelBackendChoice::Backend;

// What the user is told for NetworkManager's failures, and which backend the machine's facts call
// for. The behaviour against the real NetworkManager is tst_networkmanager_lab's.
class TestTunnelBackend final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callErrors_data();
    void callErrors();
    void deactivations_data();
    void deactivations();
    void choice_data();
    void choice();
};

void TestTunnelBackend::callErrors_data()
{
    // Each row pairs a D-Bus error name and the pluginInstalled flag with the kind the user should
    // be shown.
    QTest::addColumn<QString>("errorName");
    QTest::addColumn<bool>("pluginInstalled");
    QTest::addColumn<Kind>("kind");
    QTest::newRow("NetworkManager not running")
        << QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") << true << Kind::serviceUnavailable;
    QTest::newRow("NetworkManager stopped answering")
        << QStringLiteral("org.freedesktop.DBus.Error.NoReply") << true << Kind::serviceUnavailable;
    QTest::newRow("polkit refused writing the profile")
        << QStringLiteral("org.freedesktop.NetworkManager.Settings.PermissionDenied") << true
        << Kind::accessDenied;
    QTest::newRow("polkit refused the activation")
        << QStringLiteral("org.freedesktop.NetworkManager.PermissionDenied") << true << Kind::accessDenied;
    QTest::newRow("the bus refused") << QStringLiteral("org.freedesktop.DBus.Error.AccessDenied") << true
                                     << Kind::accessDenied;
    // The same ConnectionNotAvailable name maps to backendMissing only when pluginInstalled is
    // false. The next row shows that with the flag set it falls to unknown, so the flag and the
    // name decide the kind together.
    QTest::newRow("plugin not installed")
        << QStringLiteral("org.freedesktop.NetworkManager.ConnectionNotAvailable") << false
        << Kind::backendMissing;
    QTest::newRow("not available for another reason")
        << QStringLiteral("org.freedesktop.NetworkManager.ConnectionNotAvailable") << true << Kind::unknown;
    // UnknownConnection is expected to read as an unreachable server rather than as a
    // configuration fault.
    QTest::newRow("no network to ride on")
        << QStringLiteral("org.freedesktop.NetworkManager.UnknownConnection") << true
        << Kind::serverUnreachable;
}

void TestTunnelBackend::callErrors()
{
    QFETCH(QString, errorName);
    QFETCH(bool, pluginInstalled);
    QFETCH(Kind, kind);
    const TunnelFailure failure =
        NetworkManagerFailure::fromCallError(errorName, QStringLiteral("text"), pluginInstalled);
    QCOMPARE(TunnelFailure::kindName(failure.kind), TunnelFailure::kindName(kind));
    // The detail must carry the D-Bus error name, so whatever text the user sees still identifies
    // the exact error.
    QVERIFY(failure.detail.contains(errorName));
}

void TestTunnelBackend::deactivations_data()
{
    using namespace std::chrono_literals;
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<int>("sinceConnectingMs");
    QTest::addColumn<bool>("agentHadNoPassword");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("refusedByServer");
    // bound is the certificate-refusal bound in whole milliseconds. The rows below sit at 20,
    // bound - 1 and bound to pin the edge: a plain unknown reason strictly under it reads as a
    // refused certificate or tunnel, and at it or later as a refused password.
    const int bound = int(NetworkManagerFailure::certificateRefusalBound.count());
    // NetworkManager says only "unknown" for a refused certificate, a refused tunnel and a refused
    // password alike.
    QTest::newRow("refused at once: the certificate or the tunnel")
        << Reason::unknown << 20 << false << Kind::certificateOrTunnelRefused << false;
    QTest::newRow("refused just under the bound")
        << Reason::unknown << bound - 1 << false << Kind::certificateOrTunnelRefused << false;
    // Only rows where the server itself turned the client down (the password after the bound, a
    // silent server, a stated login failure) expect refusedByServer to be true.
    QTest::newRow("refused after the server's delay: the password")
        << Reason::unknown << bound << false << Kind::authenticationFailed << true;
    // A sinceConnectingMs of -1 becomes std::nullopt at 103, meaning no connecting moment is
    // known. An unknown reason then cannot be split by timing and stays Kind::unknown.
    QTest::newRow("ended before reaching the server")
        << Reason::unknown << -1 << false << Kind::unknown << false;
    QTest::newRow("silent server") << Reason::connectTimeout << 20000 << false << Kind::serverUnreachable
                                   << true;
    QTest::newRow("agent had no password")
        << Reason::noSecrets << -1 << true << Kind::secretUnavailable << false;
    QTest::newRow("no secrets, but the agent gave the password: the plugin never asked")
        << Reason::noSecrets << -1 << false << Kind::serviceUnavailable << false;
    QTest::newRow("plugin died") << Reason::serviceStopped << 100 << false << Kind::serviceUnavailable
                                 << false;
    QTest::newRow("network went away")
        << Reason::deviceDisconnected << 100 << false << Kind::serverUnreachable << false;
    QTest::newRow("login failed, when it is said")
        << Reason::loginFailed << 100 << false << Kind::authenticationFailed << true;
}

void TestTunnelBackend::deactivations()
{
    QFETCH(Reason, reason);
    QFETCH(int, sinceConnectingMs);
    QFETCH(bool, agentHadNoPassword);
    QFETCH(Kind, kind);
    QFETCH(bool, refusedByServer);
    const std::optional<std::chrono::milliseconds> since =
        sinceConnectingMs < 0 ? std::nullopt : std::optional(std::chrono::milliseconds(sinceConnectingMs));
    const std::optional<TunnelFailure> failure =
        NetworkManagerFailure::fromDeactivation(reason, since, agentHadNoPassword);
    QVERIFY(failure);
    QCOMPARE(TunnelFailure::kindName(failure->kind), TunnelFailure::kindName(kind));
    QCOMPARE(failure->refusedByServer, refusedByServer);
}

void TestTunnelBackend::choice_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("networkManagerRuns");
    QTest::addColumn<bool>("plugin");
    QTest::addColumn<bool>("viciAccepts");
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("reasonPart");
    // An empty requested string means no explicit wish, so only the booleans decide. reasonPart is
    // a substring that decision.reason must contain.
    QTest::newRow("desktop") << QString() << true << true << true << Backend::networkManager
                             << QStringLiteral("has the strongSwan plugin");
    QTest::newRow("NetworkManager without the plugin, root")
        << QString() << true << false << true << Backend::vici
        << QStringLiteral("without the strongSwan plugin");
    QTest::newRow("server without NetworkManager, root")
        << QString() << false << false << true << Backend::vici << QStringLiteral("accepts this user");
    QTest::newRow("nothing usable") << QString() << true << false << false << Backend::none
                                    << QStringLiteral("does not accept this user");
    // An explicit request wins even against the facts: VICI is chosen although its socket does not
    // accept this user, and the reason names ULVEX_TUNNEL_BACKEND.
    QTest::newRow("asked for VICI on a desktop") << QStringLiteral("vici") << true << true << false
                                                 << Backend::vici << QStringLiteral("ULVEX_TUNNEL_BACKEND");
    QTest::newRow("asked for NetworkManager where it does not run")
        << QStringLiteral("networkmanager") << false << false << true << Backend::networkManager
        << QStringLiteral("ULVEX_TUNNEL_BACKEND");
    // An unrecognised request is quoted in the reason and then ignored. The choice falls back to
    // what the facts give, here NetworkManager with its plugin.
    QTest::newRow("an unknown request is named and ignored")
        << QStringLiteral("wireguard") << true << true << false << Backend::networkManager
        << QStringLiteral("\"wireguard\" is neither");
}

void TestTunnelBackend::choice()
{
    QFETCH(QString, requested);
    QFETCH(bool, networkManagerRuns);
    QFETCH(bool, plugin);
    QFETCH(bool, viciAccepts);
    QFETCH(Backend, backend);
    QFETCH(QString, reasonPart);
    TunnelBackendChoice::Facts facts;
    facts.requested = requested;
    facts.networkManagerRuns = networkManagerRuns;
    facts.strongswanPluginInstalled = plugin;
    facts.viciSocketAccepts = viciAccepts;
    // viciSocket gets the same fixed path in every row; only the boolean facts vary between rows.
    facts.viciSocket = QStringLiteral("/var/run/charon.vici");
    const TunnelBackendChoice::Decision decision = TunnelBackendChoice::decide(facts);
    QCOMPARE(TunnelBackendChoice::backendName(decision.backend), TunnelBackendChoice::backendName(backend));
    // QVERIFY2 prints the whole reason when the expected substring is missing.
    QVERIFY2(decision.reason.contains(reasonPart), qPrintable(decision.reason));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTunnelBackend)
#include "tst_tunnelbackend.moc"
