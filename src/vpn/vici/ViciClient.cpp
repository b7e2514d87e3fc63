/*
 * start() queues openConnections. Each opened connection sends its fixed registrations, and the
 * client becomes available only once every one of them is confirmed. Commands wait in m_queue and
 * are written one at a time; a cmdResponse or cmdUnknown completes the front entry, and its
 * handler is posted to the event loop. Failed sends, protocol errors, timeouts and closed
 * connections all end in onConnectionClosed, which closes both connections, fails every queued
 * command and arms the reconnect timer. m_commandTimeout limits the registration phase while
 * connecting and each command afterwards.
 */
#include "vpn/vici/ViciClient.h"

#include "diagnostics/LogService.h"
#include "vpn/vici/ViciConnection.h"

namespace {

// Milliseconds between a failed attempt and the next openConnections, with no backoff.
constexpr int reconnectInterval = 1000;
// Milliseconds, in force until setCommandTimeout changes it.
constexpr int defaultCommandTimeout = 15000;

// Streamed replies the command connection must be registered for before it takes commands.
QList<QByteArray> streamedEvents()
{
    return {QByteArrayLiteral("list-sa"), QByteArrayLiteral("list-conn"), QByteArrayLiteral("list-policy")};
}

ViciReply failedReply(const QString &error)
{
    ViciReply reply;
    reply.error = error;
    return reply;
}

} // namespace

QList<QByteArray> ViciClient::subscribedEvents()
{
    return {QByteArrayLiteral("ike-updown"), QByteArrayLiteral("child-updown"),
            QByteArrayLiteral("ike-rekey"), QByteArrayLiteral("child-rekey")};
}

ViciClient::ViciClient(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
    , m_command(new ViciConnection(QStringLiteral("command"), this))
    , m_events(new ViciConnection(QStringLiteral("event"), this))
{
    m_reconnect.setSingleShot(true);
    m_reconnect.setInterval(reconnectInterval);
    m_commandTimeout.setSingleShot(true);
    m_commandTimeout.setInterval(defaultCommandTimeout);
    connect(&m_reconnect, &QTimer::timeout, this, &ViciClient::openConnections);
    connect(&m_commandTimeout, &QTimer::timeout, this, &ViciClient::onCommandTimeout);
    connect(m_command, &ViciConnection::opened, this, &ViciClient::onCommandOpened);
    connect(m_events, &ViciConnection::opened, this, &ViciClient::onEventsOpened);
    connect(m_command, &ViciConnection::packetReceived, this, &ViciClient::onCommandPacket);
    connect(m_events, &ViciConnection::packetReceived, this, &ViciClient::onEventPacket);
    connect(m_command, &ViciConnection::closed, this, &ViciClient::onConnectionClosed);
    connect(m_events, &ViciConnection::closed, this, &ViciClient::onConnectionClosed);
}

ViciClient::~ViciClient()
{
    // Both connections are children of this object and are deleted by the QObject destructor after
    // this body runs. Cutting their signals first keeps a closed() emitted then from calling into
    // a client that is being torn down.
    m_command->disconnect(this);
    m_events->disconnect(this);
}

void ViciClient::start()
{
    // Only the first call does anything. Once an attempt has failed, retries come from the
    // reconnect timer, not from start().
    if (m_state == State::idle) {
        m_state = State::connecting;
        // From the event loop, so the owner hears the first outcome through its connections.
        QMetaObject::invokeMethod(this, &ViciClient::openConnections, Qt::QueuedConnection);
    }
}

void ViciClient::call(const QByteArray &command, const ViciMessage &arguments, ReplyHandler handler)
{
    // While connecting, commands are queued and sent once the client is available. Only the idle
    // and unavailable states refuse them, and even then the handler is posted rather than called,
    // so it never runs before call() returns.
    if (m_state == State::unavailable || m_state == State::idle) {
        const QString reason =
            m_state == State::idle ? QStringLiteral("the client has not been started") : m_unavailableReason;
        QMetaObject::invokeMethod(
            this, [handler = std::move(handler), reason]() { handler(failedReply(reason)); },
            Qt::QueuedConnection);
        return;
    }
    m_queue.push_back({ViciPacket{ViciPacketType::cmdRequest, command, arguments}, std::move(handler)});
    sendNext();
}

void ViciClient::openConnections()
{
    // The counts restart from zero because each new pair of connections must have all its
    // registrations confirmed again.
    m_state = State::connecting;
    m_commandRegistrations = 0;
    m_eventRegistrations = 0;
    m_command->open(m_socketPath);
    m_events->open(m_socketPath);
    // A daemon that accepts but never confirms the registrations must not keep commands waiting.
    m_commandTimeout.start();
}

void ViciClient::onCommandOpened()
{
    for (const QByteArray &event : streamedEvents()) {
        sendRegistration(m_command, event);
    }
}

void ViciClient::onEventsOpened()
{
    for (const QByteArray &event : subscribedEvents()) {
        sendRegistration(m_events, event);
    }
    // A newly opened event connection carries no log registration, so the flag is cleared and the
    // wanted state is applied again.
    m_logRegistered = false;
    setFollowingLog(m_followLog);
}

// The log tells why an attempt failed, which no tunnel event does. It is followed only while that
// may be needed: the daemon logs every dead-peer check of an idle tunnel, which would otherwise
// wake the client every few seconds all day.
void ViciClient::setFollowingLog(bool follow)
{
    m_followLog = follow;
    // While the event connection is closed, only the wish is stored and onEventsOpened applies it
    // later. An unchanged value sends nothing.
    if (!m_events->isOpen() || follow == m_logRegistered) {
        return;
    }
    m_logRegistered = follow;
    sendRegistration(m_events, QByteArrayLiteral("log"),
                     follow ? ViciPacketType::eventRegister : ViciPacketType::eventUnregister);
}

void ViciClient::sendRegistration(ViciConnection *connection, const QByteArray &event, ViciPacketType type)
{
    QString error;
    // A failed write is handled like a lost connection, which resets both connections and
    // schedules a retry.
    if (!connection->send(ViciPacket{type, event, {}}, &error)) {
        onConnectionClosed(error);
    }
}

void ViciClient::onCommandPacket(const ViciPacket &packet)
{
    switch (packet.type) {
    case ViciPacketType::eventConfirm:
        ++m_commandRegistrations;
        updateAvailability();
        return;
    case ViciPacketType::event:
        // Only events that arrive between sending a command and its cmdResponse are gathered into
        // that reply; any others are dropped.
        if (m_busy && streamedEvents().contains(packet.name)) {
            m_current.streamed.append(packet.message);
        }
        return;
    case ViciPacketType::cmdResponse:
        if (m_busy) {
            m_current.ok = true;
            m_current.message = packet.message;
            finishCurrent(m_current);
            return;
        }
        // A response with no command in flight falls through to the protocol error below.
        break;
    case ViciPacketType::cmdUnknown:
        if (m_busy) {
            finishCurrent(failedReply(QStringLiteral("the IKE daemon does not know the command \"%1\"")
                                          .arg(QString::fromLatin1(m_queue.front().packet.name))));
            return;
        }
        break;
    default:
        break;
    }
    protocolError(
        QStringLiteral("unexpected packet of type %1 on the command connection").arg(int(packet.type)));
}

void ViciClient::onEventPacket(const ViciPacket &packet)
{
    switch (packet.type) {
    case ViciPacketType::eventConfirm:
        ++m_eventRegistrations;
        updateAvailability();
        return;
    case ViciPacketType::event:
        Q_EMIT eventReceived(packet.name, packet.message);
        return;
    default:
        protocolError(
            QStringLiteral("unexpected packet of type %1 on the event connection").arg(int(packet.type)));
    }
}

void ViciClient::protocolError(const QString &reason)
{
    log(QStringLiteral("VICI: %1; closing the connections").arg(reason));
    onConnectionClosed(reason);
}

void ViciClient::updateAvailability()
{
    // The test uses >= because log register and unregister confirmations also arrive on the event
    // connection and raise its count. With three streamed events and four subscriptions, readiness
    // needs 3 and 4 confirmations.
    const bool ready = m_commandRegistrations >= streamedEvents().size() &&
                       m_eventRegistrations >= subscribedEvents().size();
    if (!ready || m_state == State::available) {
        return;
    }
    m_commandTimeout.stop();
    m_state = State::available;
    m_outageReported = false;
    m_unavailableReason.clear();
    m_available = true;
    Q_EMIT availabilityChanged(true);
    sendNext();
}

void ViciClient::sendNext()
{
    // Called after every enqueue and every completion; it does nothing while a command is in
    // flight, the queue is empty or the daemon is not ready.
    if (m_busy || m_queue.empty() || m_state != State::available) {
        return;
    }
    QString error;
    // A command that cannot be written fails on its own without resetting the connections, and
    // finishCurrent then moves on to the next one.
    if (!m_command->send(m_queue.front().packet, &error)) {
        finishCurrent(failedReply(error));
        return;
    }
    m_busy = true;
    // The reply starts empty, so streamed events and the response for this command land in a fresh
    // object.
    m_current = ViciReply();
    m_commandTimeout.start();
}

void ViciClient::finishCurrent(const ViciReply &reply)
{
    m_commandTimeout.stop();
    m_busy = false;
    // The entry is moved out before pop_front so that its handler survives the removal.
    Pending done = std::move(m_queue.front());
    m_queue.pop_front();
    // Runs after the current packet has been handled, so a handler may issue commands at once.
    QMetaObject::invokeMethod(
        this, [handler = std::move(done.handler), reply]() { handler(reply); }, Qt::QueuedConnection);
    sendNext();
}

void ViciClient::onCommandTimeout()
{
    // While connecting, the timer is the deadline for registrations, so its expiry counts as a
    // failed attempt. With the default interval the reason reads "within 15 s".
    if (m_state == State::connecting) {
        onConnectionClosed(
            QStringLiteral("the IKE daemon did not confirm the event registrations within %1 s")
                .arg(QString::number(m_commandTimeout.interval() / 1000.0)));
        return;
    }
    if (!m_busy) {
        return;
    }
    const QString command = QString::fromLatin1(m_queue.front().packet.name);
    const QString reason = QStringLiteral("the IKE daemon did not answer \"%1\" within %2 s")
                               .arg(command)
                               .arg(QString::number(m_commandTimeout.interval() / 1000.0));
    log(QStringLiteral("VICI: %1; reconnecting").arg(reason));
    // Without sequence numbers a late answer could not be told apart from the next one: start over.
    onConnectionClosed(reason);
}

void ViciClient::onConnectionClosed(const QString &reason)
{
    // Both connections are closed together so the next attempt starts from a fresh pair, whichever
    // one failed.
    m_command->close();
    m_events->close();
    const QString fullReason =
        QStringLiteral("the IKE daemon cannot be reached at %1: %2").arg(m_socketPath, reason);
    // Told once per outage: when the daemon goes away, or when the first attempt after start fails;
    // the retries that follow stay quiet until it is back.
    const bool changed = m_state == State::available || !m_outageReported;
    m_outageReported = true;
    m_state = State::unavailable;
    m_available = false;
    m_unavailableReason = fullReason;
    // The handlers are only posted, so they run after the signal below has been emitted and the
    // reconnect timer has been armed.
    failAll(fullReason);
    if (changed) {
        Q_EMIT availabilityChanged(false);
    }
    m_reconnect.start();
}

void ViciClient::failAll(const QString &reason)
{
    m_commandTimeout.stop();
    m_busy = false;
    // The swap empties m_queue before any handler is posted.
    std::deque<Pending> failed;
    failed.swap(m_queue);
    for (Pending &pending : failed) {
        QMetaObject::invokeMethod(
            this, [handler = std::move(pending.handler), reason]() { handler(failedReply(reason)); },
            Qt::QueuedConnection);
    }
}
