#pragma once

#include "vpn/vici/ViciMessage.h"
#include "vpn/vici/ViciPacket.h"
#include "vpn/vici/ViciReply.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>

class ViciConnection;

// Client of the IKE daemon's control socket. It keeps two connections on the main event loop: one
// for commands, which the protocol lets carry one outstanding request at a time (they queue here),
// and one that receives the tunnel events. Both reconnect on their own while the daemon is away;
// commands issued meanwhile fail at once with the reason.
class ViciClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViciClient)

public:
    using ReplyHandler = std::function<void(const ViciReply &)>;

    // The events always delivered through eventReceived().
    static QList<QByteArray> subscribedEvents();

    ViciClient(QString socketPath, QObject *parent = nullptr);
    ~ViciClient() override;

    QString socketPath() const { return m_socketPath; }
    void start();
    bool isAvailable() const { return m_available; }
    // Why the daemon cannot be used at the moment; empty while it can.
    QString unavailableReason() const { return m_unavailableReason; }

    // Queues the command. The handler runs once, on the main thread, never before this returns.
    void call(const QByteArray &command, const ViciMessage &arguments, ReplyHandler handler);

    // The daemon's log lines, delivered as "log" events only while followed (from the next
    // connection on, when asked for while none is open).
    void setFollowingLog(bool follow);
    bool isFollowingLog() const { return m_followLog; }

    // How long a command may stay unanswered before the command connection is reset.
    void setCommandTimeout(int milliseconds) { m_commandTimeout.setInterval(milliseconds); }

Q_SIGNALS:
    // Also emitted (false) when an attempt to reach the daemon fails; not again while it stays away.
    void availabilityChanged(bool available);
    void eventReceived(const QByteArray &name, const ViciMessage &message);

private:
    struct Pending
    {
        ViciPacket packet;
        ReplyHandler handler;
    };

    void openConnections();
    void onCommandPacket(const ViciPacket &packet);
    void onEventPacket(const ViciPacket &packet);
    void onConnectionClosed(const QString &reason);
    void onCommandTimeout();
    void sendNext();
    void finishCurrent(const ViciReply &reply);
    void onCommandOpened();
    void onEventsOpened();
    void sendRegistration(ViciConnection *connection, const QByteArray &event,
                          ViciPacketType type = ViciPacketType::eventRegister);
    void updateAvailability();
    void protocolError(const QString &reason);
    void failAll(const QString &reason);
    void scheduleReconnect(const QString &reason);

    const QString m_socketPath;
    ViciConnection *m_command;
    ViciConnection *m_events;
    std::deque<Pending> m_queue;
    enum class State { idle, connecting, available, unavailable };

    State m_state = State::idle;
    bool m_busy = false;
    ViciReply m_current;
    int m_commandRegistrations = 0;
    int m_eventRegistrations = 0;
    // Whether the log is wanted, and whether the open event connection is registered for it.
    bool m_followLog = false;
    bool m_logRegistered = false;
    bool m_available = false;
    bool m_outageReported = false;
    QString m_unavailableReason;
    QTimer m_reconnect;
    QTimer m_commandTimeout;
};
