/*
 * Collects one run's results as they arrive. The constructor gives every server the level none and
 * marks it ended. addPing marks a pinged server as pending and maps the ping's position to the
 * server's index. record fills in that server's level and answer, then logs every leading server
 * that has ended.
 */
#include "ping/PingRunResults.h"

#include "diagnostics/LogService.h"
#include "ping/SignalLevelType.h"

PingRunResults::PingRunResults(QList<ServerModel> servers)
    : m_servers(std::move(servers))
    , m_answers(m_servers.size())
    , m_ended(m_servers.size(), true)
{
    for (const ServerModel &server : m_servers)
        m_levels.append({server.id, SignalLevelType::none});
}

void PingRunResults::addPing(qsizetype index, const QString &host)
{
    m_hosts.append(host);
    m_serverOfPing.append(index);
    // m_ended starts true, so a server that is never pinged does not hold back the log lines of
    // the servers after it.
    m_ended[index] = false;
}

void PingRunResults::record(qsizetype ping, const std::optional<QString> &milliseconds)
{
    const qsizetype index = m_serverOfPing.at(ping);
    m_levels[index].signalLevel = signalLevelForPing(milliseconds);
    m_answers[index] = milliseconds ? decimalInteger(*milliseconds) : std::nullopt;
    m_ended[index] = true;
    logAnswersInOrder();
}

void PingRunResults::logAnswersInOrder()
{
    // Three pinged servers: if server 2 answers first, m_logged stays 0. When server 0 ends, it is
    // logged and the loop stops at pending server 1. An ended server without an answer is passed
    // without a line.
    for (; m_logged < m_servers.size() && m_ended.at(m_logged); ++m_logged) {
        if (const std::optional<qint64> value = m_answers.at(m_logged)) {
            const ServerModel &server = m_servers.at(m_logged);
            log(server.city + QLatin1Char('/') + server.ip + QLatin1String(" -> ping: ") +
                QString::number(*value) + QLatin1String(" ms"));
        }
    }
}
