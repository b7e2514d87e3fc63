#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class SimplePing;

// Tells when a tunnel that still looks up has stopped carrying traffic. An IKE daemon that runs no
// dead-peer detection on a connection (charon-nm) keeps the tunnel of a dead server "up" for ever,
// sending everything into it.
//
// An echo request goes every interval to an address that only the tunnel reaches (the DNS server
// the VPN server hands out). Once that address has answered, silence for `deadAfter` means the
// tunnel is dead: lost() is emitted once and the check stops. An address that never answers (a
// resolver that drops ICMP) leaves the tunnel unchecked rather than torn down; so does a refused
// ping socket. Costs one timer wake-up and one datagram each way per interval: the answers wait in
// the socket until the next tick reads them, so they wake no one on arrival.
class TunnelLivenessCheck final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TunnelLivenessCheck)

public:
    struct Timing
    {
        std::chrono::milliseconds interval{2000};
        std::chrono::milliseconds deadAfter{8000};
    };

    explicit TunnelLivenessCheck(QObject *parent = nullptr);
    ~TunnelLivenessCheck() override;

    void setTiming(Timing timing) { m_timing = timing; }

    // Starts checking through the tunnel against the address, or begins again with it.
    void start(const QString &address);
    void stop();
    bool isRunning() const { return m_pinger != nullptr; }
    // The address has answered since start(): silence from now on counts.
    bool isArmed() const { return m_lastAnswer.has_value(); }

Q_SIGNALS:
    void lost();

private:
    class Replies;

    void ready();
    void tick();
    void answered();
    void failed(const QString &why);

    Timing m_timing;
    QTimer m_timer;
    std::shared_ptr<SimplePing> m_pinger;
    std::shared_ptr<Replies> m_replies;
    bool m_socketReady = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastAnswer;
};
