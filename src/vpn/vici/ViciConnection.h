#pragma once

#include "vpn/vici/ViciFrameReader.h"
#include "vpn/vici/ViciPacket.h"

#include <QLocalSocket>
#include <QObject>
#include <QString>

// One connection to the daemon's control socket, driven by the main event loop: connecting,
// reading and writing never block. A segment or packet that does not decode closes the connection
// (with a log line naming the fault); the owner hears of every close through closed().
class ViciConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViciConnection)

public:
    // The role names the connection in log lines ("command", "event").
    ViciConnection(QString role, QObject *parent = nullptr);

    void open(const QString &socketPath);
    void close();
    bool isOpen() const;
    // Writes the packet; false (and nothing written) when it cannot be encoded or the connection
    // is not open.
    bool send(const ViciPacket &packet, QString *error);

Q_SIGNALS:
    void opened();
    void closed(const QString &reason);
    void packetReceived(const ViciPacket &packet);

private:
    void readSegments();
    void fail(const QString &reason);
    void onSocketError(QLocalSocket::LocalSocketError error);
    void onDisconnected();

    const QString m_role;
    QLocalSocket *m_socket = nullptr;
    ViciFrameReader m_reader;
};
