#pragma once

#include <QHostAddress>

#include <chrono>
#include <thread>

// A server that answers late, with real ICMP: it watches the loopback device for echo requests to one
// IPv4 address that no interface owns (the test namespace routes 192.0.2.0/24 there, where the kernel
// drops it unanswered) and answers each one after a fixed delay, with the echo reply the requesting
// ping socket expects. Needs CAP_NET_RAW; works on its own thread from construction to destruction.
class DelayedEchoResponder final
{
    Q_DISABLE_COPY_MOVE(DelayedEchoResponder)

public:
    DelayedEchoResponder(const QHostAddress &address, std::chrono::milliseconds delay);
    ~DelayedEchoResponder();

    // Whether it watches and can answer.
    bool isListening() const { return m_thread.joinable(); }

private:
    void serve();

    const quint32 m_address;
    const std::chrono::milliseconds m_delay;
    // A packet socket on the loopback device, a raw ICMP socket for the answers, and the wake-up that
    // ends the thread.
    int m_watcher = -1;
    int m_sender = -1;
    int m_stop = -1;
    std::thread m_thread;
};
