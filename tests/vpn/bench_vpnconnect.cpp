/*
 * Times VPNManager from connect() to connected against the lab's strongSwan daemon, next to
 * swanctl --initiate of the daemon's "ulvex" connection, with the two alternating in each round.
 * StatusWaiter is the manager's delegate and lets the test block until a given status arrives.
 * loadEapSecret loads the EAP password again for swanctl's part, and loadConnectionTime separately
 * times the daemon's load-conn of a connection built as the manager builds it. connectTime skips
 * when the lab is not up, runs ULVEX_BENCH_ROUNDS rounds (7 when unset or not positive), and
 * prints medians; it checks only that each step succeeds.
 */
#include "LabEnvironment.h"
#include "vpn/VPNManagerDelegate.h"
#include "vpn/VPNSettings.h"
#include "vpn/vici/VPNManager.h"
#include "vpn/vici/ViciClient.h"
#include "vpn/vici/ViciProfile.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

class StatusWaiter final : public QObject, public VPNManagerDelegate
{
    Q_OBJECT

public:
    void didReceiveStatus(VPNManagerStatus status) override
    {
        last = status;
        Q_EMIT received();
    }

    // Failures are only logged; a waitFor in progress then runs until its deadline.
    void didFailToConnect(const TunnelFailure &failure) override { qWarning() << failure.logLine(); }

    bool waitFor(VPNManagerStatus status, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        // Loops until the last status equals the wanted one or the deadline passes. Each turn
        // spies on received afresh and waits at most for the time left, never less than 1 ms. A
        // status already reached returns at once, and any other status only starts another turn.
        while (last != status && !deadline.hasExpired()) {
            QSignalSpy spy(this, &StatusWaiter::received);
            spy.wait(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return last == status;
    }

    std::optional<VPNManagerStatus> last;

Q_SIGNALS:
    void received();
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    // An odd count takes the middle value; an even one averages the two middle values, so {3, 1,
    // 4, 2} sorts to {1, 2, 3, 4} and gives (2 + 3) / 2 = 2.5. The list is taken by value, so the
    // caller's order is kept.
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

// How long the daemon takes to load the profile's connection on its own: mostly parsing the trusted
// CA certificates (the system's store and the lab's CA) that pin the server's certificate. The
// manager pays it on the first connect of a process (or of a daemon run) and when the server or the
// trusted CAs change.
qsizetype caCount = 0;

double loadConnectionTime(ViciClient &client, const VPNSettings &settings)
{
    // The trusted CAs are the system store plus the PEM certificates at the path in
    // ULVEX_EXTRA_CA, both DER-encoded.
    QList<QByteArray> certificates;
    for (const QSslCertificate &certificate : QSslConfiguration::systemCaCertificates()) {
        certificates.append(certificate.toDer());
    }
    for (const QSslCertificate &certificate :
         QSslCertificate::fromPath(qEnvironmentVariable("ULVEX_EXTRA_CA"), QSsl::Pem)) {
        certificates.append(certificate.toDer());
    }
    VPNProfile profile;
    profile.serverAddress = settings.config.ip;
    profile.remoteIdentifier = settings.config.domain;
    profile.username = settings.config.username;
    // Sorting and then std::unique send a CA that is in both sets only once; caCount keeps the
    // resulting number for the report.
    std::sort(certificates.begin(), certificates.end());
    certificates.erase(std::unique(certificates.begin(), certificates.end()), certificates.end());
    caCount = certificates.size();
    ViciMessage message;
    // The profile's "ulvex" section goes under a name of its own, so this load does not replace
    // the "ulvex" connection that swanctl initiates.
    message.setSection("ulvex-bench",
                       *ViciProfile::connectionMessage(profile, certificates).section("ulvex"));

    QElapsedTimer timer;
    timer.start();
    std::optional<ViciReply> reply;
    client.call("load-conn", message, [&reply](const ViciReply &result) { reply = result; });
    // -1 when no answer comes within 20 s or the daemon refuses the load. Only load-conn is timed;
    // the unload below is not.
    if (!QTest::qWaitFor([&reply]() { return reply.has_value(); }, 20000) || !reply->ok) {
        return -1;
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    ViciMessage unload;
    unload.setValue("name", "ulvex-bench");
    reply.reset();
    // Only an answer is awaited here; whether the unload succeeded is not checked.
    client.call("unload-conn", unload, [&reply](const ViciReply &result) { reply = result; });
    if (!QTest::qWaitFor([&reply]() { return reply.has_value(); }, 20000)) {
        return -1;
    }
    return elapsed;
}

bool loadEapSecret(ViciClient &client, const VPNSettings &settings)
{
    VPNProfile profile;
    profile.username = settings.config.username;
    std::optional<ViciReply> reply;
    // True only when the daemon answers within 20 s and accepts the shared secret.
    client.call("load-shared", ViciProfile::sharedSecretMessage(profile, settings.config.password),
                [&reply](const ViciReply &result) { reply = result; });
    return QTest::qWaitFor([&reply]() { return reply.has_value(); }, 20000) && reply->ok;
}

} // namespace

// Time from connect() to connected, against swanctl --initiate of the same daemon connection, in
// the same lab and run, alternating. Prints the medians; it asserts nothing about time.
class BenchVPNConnect final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void connectTime();
};

void BenchVPNConnect::connectTime()
{
    LabEnvironment lab;
    QString error;
    if (!lab.load(&error)) {
        QSKIP(qPrintable(error));
    }
    QTemporaryDir config;
    // A temporary config home keeps the manager's stored profile apart from the user's.
    // ULVEX_EXTRA_CA carries the lab's CA to the manager and to loadConnectionTime.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("ULVEX_EXTRA_CA", lab.value(QStringLiteral("ULVEX_EXTRA_CA")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    const int rounds = qEnvironmentVariableIntValue("ULVEX_BENCH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("ULVEX_BENCH_ROUNDS")
                           : 7;

    StatusWaiter waiter;
    // The manager and this separate ViciClient talk to the same daemon socket. The client is used
    // only for the password and load-conn calls, so it stays out of the manager's timing.
    VPNManager manager(lab.value(QStringLiteral("ULVEX_VICI_SOCKET")));
    manager.setDelegate(&waiter);

    VPNSettings settings;
    settings.server.id = 1;
    settings.config.ip = lab.value(QStringLiteral("ULVEX_LAB_SERVER_IP"));
    settings.config.domain = lab.value(QStringLiteral("ULVEX_LAB_DOMAIN"));
    settings.config.username = lab.value(QStringLiteral("ULVEX_LAB_EAP_USER"));
    settings.config.password = lab.eapPassword();
    const QString uri = QStringLiteral("unix://") + lab.value(QStringLiteral("ULVEX_VICI_SOCKET"));

    QList<double> ours;
    QList<double> swanctl;
    QList<double> loadConn;
    ViciClient client(lab.value(QStringLiteral("ULVEX_VICI_SOCKET")));
    client.start();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        // The completion only logs a failure; the wait below is what fails the test.
        manager.connect(settings, [](const std::optional<QString> &failure) {
            qWarning("connect failed: %s", qPrintable(failure.value_or(QString())));
        });
        QVERIFY(waiter.waitFor(VPNManagerStatus::connected, 20000));
        // Milliseconds from before connect() until the connected status reaches the waiter.
        ours.append(double(timer.nsecsElapsed()) / 1e6);
        manager.disconnect();
        QVERIFY(waiter.waitFor(VPNManagerStatus::disconnected, 20000));

        // The manager unloads the EAP password once the tunnel is no longer wanted: swanctl's round
        // loads it first, outside its timed part.
        QVERIFY(loadEapSecret(client, settings));
        // The timer restarts only after the secret is loaded, so swanctl's time covers the
        // initiate alone.
        timer.restart();
        QCOMPARE(LabEnvironment::execute(QStringLiteral("swanctl"),
                                         {QStringLiteral("--initiate"), QStringLiteral("--child"),
                                          QStringLiteral("ulvex"), QStringLiteral("--ike"),
                                          QStringLiteral("ulvex"), QStringLiteral("--timeout"),
                                          QStringLiteral("20"), QStringLiteral("--uri"), uri}),
                 0);
        swanctl.append(double(timer.nsecsElapsed()) / 1e6);
        QCOMPARE(LabEnvironment::execute(QStringLiteral("swanctl"),
                                         {QStringLiteral("--terminate"), QStringLiteral("--ike"),
                                          QStringLiteral("ulvex"), QStringLiteral("--timeout"),
                                          QStringLiteral("5"), QStringLiteral("--uri"), uri}),
                 0);
        // Returns at once when the last status the manager reported is already disconnected.
        QVERIFY(waiter.waitFor(VPNManagerStatus::disconnected, 20000));
        loadConn.append(loadConnectionTime(client, settings));
    }
    const double oursMedian = median(ours);
    const double swanctlMedian = median(swanctl);
    // Overhead is the manager's median relative to swanctl's: medians of 110 and 100 ms print 10.0
    // %. ours.constFirst() is round 0, the process's first connect.
    qInfo("connect to connected, %d rounds: VPNManager median %.1f ms, swanctl --initiate median %.1f ms, "
          "overhead %.1f %%; the first connect of the process, which loads the connection into the daemon: "
          "%.1f ms; the daemon loading the connection with its %lld trusted CAs: median %.1f ms",
          rounds, oursMedian, swanctlMedian, (oursMedian / swanctlMedian - 1.0) * 100.0, ours.constFirst(),
          qlonglong(caCount), median(loadConn));
}

QTEST_GUILESS_MAIN(BenchVPNConnect)
#include "bench_vpnconnect.moc"
