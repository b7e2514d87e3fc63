#pragma once

#include "api/models/ServerModel.h"
#include "ping/ServerPingModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The outcome of one ping run as it comes in: one level per server in list order, and a log line for
// each answer. The lines are written in list order, as a run over one server after the other writes
// them, whatever order the answers arrive in: each as soon as every server before it has its result.
class PingRunResults final
{
public:
    explicit PingRunResults(QList<ServerModel> servers);

    // The server at the index of the list is pinged at the host. A server without a ping keeps the
    // level none and writes no line.
    void addPing(qsizetype index, const QString &host);
    // The hosts of the pings, in list order.
    const QStringList &hosts() const { return m_hosts; }

    // The result of the ping of hosts().at(ping): the round trip in whole milliseconds as text, or
    // nothing.
    void record(qsizetype ping, const std::optional<QString> &milliseconds);

    // One entry per server in list order.
    const QList<ServerPingModel> &levels() const { return m_levels; }

private:
    void logAnswersInOrder();

    const QList<ServerModel> m_servers;
    QStringList m_hosts;
    QList<qsizetype> m_serverOfPing;
    QList<ServerPingModel> m_levels;
    QList<std::optional<qint64>> m_answers;
    QList<bool> m_ended;
    qsizetype m_logged = 0;
};
