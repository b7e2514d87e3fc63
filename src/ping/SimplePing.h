#pragma once

#include "ping/SimplePingError.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QHostAddress;
class QHostInfo;
class QSocketNotifier;
class SimplePingDelegate;

// Sends ICMP echo requests to one host over an unprivileged ping socket and tells its delegate what
// happened. Timing is the delegate's business.
//
// A host name is resolved asynchronously (an address is taken as it is, without asking DNS) and the
// socket is watched on the event loop of the pinger's thread (the main thread in this application),
// so every delegate call arrives there. Linux ping sockets need the caller's group inside
// net.ipv4.ping_group_range; a refused socket is an ordinary failure. The kernel puts the socket's
// port into the echo identifier, so the socket is bound to the pinger's identifier, which no other
// pinger alive in the process holds and no other socket in the network namespace may share: pingers
// that run side by side each get their own replies.
//
// Held by std::shared_ptr: a delegate that drops its last reference inside a callback does not pull
// the pinger away under its own feet. Not thread-safe.
class SimplePing final : public QObject, public std::enable_shared_from_this<SimplePing>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SimplePing)

public:
    // Which resolved addresses are acceptable.
    enum class AddressStyle : qint64 { any = 0, icmpV4 = 1, icmpV6 = 2 };

    explicit SimplePing(const QString &hostName, QObject *parent = nullptr);
    ~SimplePing() override;

    QString hostName() const { return m_hostName; }
    quint16 identifier() const { return m_identifier; }
    quint16 nextSequenceNumber() const { return m_nextSequenceNumber; }
    bool nextSequenceNumberHasWrapped() const { return m_nextSequenceNumberHasWrapped; }

    std::weak_ptr<SimplePingDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<SimplePingDelegate> delegate) { m_delegate = std::move(delegate); }

    AddressStyle addressStyle() const { return m_addressStyle; }
    void setAddressStyle(AddressStyle style) { m_addressStyle = style; }

    // The chosen socket address (sockaddr_in or sockaddr_in6 bytes) while started.
    std::optional<QByteArray> hostAddress() const { return m_hostAddress; }
    // AF_INET or AF_INET6 of the host address; AF_UNSPEC without one.
    quint8 hostAddressFamily() const;

    // When the kernel received the datagram being reported to the delegate, on the steady clock; empty
    // when the kernel did not say. Unlike the moment of the report, it does not depend on how busy the
    // event loop was. The kernel turns its stamping on shortly after the first socket asks; a datagram
    // that comes before then gets the time at which it was read.
    std::optional<std::chrono::steady_clock::time_point> datagramArrival() const { return m_datagramArrival; }

    bool isResolving() const { return m_host.has_value(); }
    bool hasSocket() const { return m_socket != nullptr; }

    // Begins resolution. A pinger is started once, or again only after stop().
    void start();
    // Sends one echo request with the payload, or the default 56-byte payload, and advances the
    // sequence number. Only after didStartWithAddress.
    void sendPingWithData(const std::optional<QByteArray> &data = std::nullopt);
    // Ends resolution and closes the socket; harmless when already stopped. The identifier and the
    // sequence counter survive.
    void stop();

    // Whether each datagram is reported as it arrives (the default), or waits in the socket until
    // readPendingDatagrams(). A caller that looks only at moments of its own choosing turns this off,
    // and the pinger then never wakes the thread by itself; datagramArrival() still tells when each
    // one came.
    void setReportsOnArrival(bool onArrival);
    // Reports every datagram waiting in the socket, oldest first.
    void readPendingDatagrams();

    static qint64 icmpHeaderOffsetInIPv4Packet(const QByteArray &packet);

private:
    class Socket;

    int resolveAddressLiteral(const QHostAddress &address);
    void hostResolutionDone(const QHostInfo &info);
    void startWithHostAddress();
    void readData();
    // Reads and reports one datagram; false when none was waiting or the socket failed.
    bool readDatagram();
    void didFailWithError(const SimplePingError &error);
    void didFailWithHostStreamError(std::optional<int> addrInfoFailure);
    void stopHostResolution();
    void stopSocket();

    template <typename Call>
    void tellDelegate(Call call);

    bool m_nextSequenceNumberHasWrapped = false;
    const quint16 m_identifier;
    quint16 m_nextSequenceNumber = 0;
    const QString m_hostName;
    std::weak_ptr<SimplePingDelegate> m_delegate;
    AddressStyle m_addressStyle = AddressStyle::any;
    bool m_reportsOnArrival = true;
    std::optional<QByteArray> m_hostAddress;
    std::optional<int> m_host;
    std::unique_ptr<Socket> m_socket;
    std::optional<std::chrono::steady_clock::time_point> m_datagramArrival;
};
