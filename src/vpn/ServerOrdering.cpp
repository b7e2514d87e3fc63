/*
 * Sorts server lists by the Unicode code points of one text field and builds ranked short lists.
 * Both text sorts go through one template that reads a member pointer's field and compares with
 * codePointLess inside a stable sort, so equal texts keep their input order. shortList ranks each
 * server by favourite membership and its pinged signal level, then cuts the result to the limit.
 */
#include "vpn/ServerOrdering.h"

#include <QHash>

#include <algorithm>

namespace {

// Takes the list by value and sorts that copy. Field is a pointer to a QString member of
// ServerModel, read on each element as left.*field.
template <typename Field>
QList<ServerModel> sortedBy(QList<ServerModel> servers, Field field)
{
    std::stable_sort(servers.begin(), servers.end(),
                     [field](const ServerModel &left, const ServerModel &right) {
                         return ServerOrdering::codePointLess(left.*field, right.*field);
                     });
    return servers;
}

} // namespace

namespace ServerOrdering {

bool codePointLess(const QString &left, const QString &right)
{
    // Converting to UCS-4 turns each surrogate pair into a single value above 0xFFFF, so a
    // character beyond the basic plane sorts after every basic-plane character, U+E000..U+FFFF
    // included.
    const QList<uint> leftCodePoints = left.toUcs4();
    const QList<uint> rightCodePoints = right.toUcs4();
    return std::lexicographical_compare(leftCodePoints.cbegin(), leftCodePoints.cend(),
                                        rightCodePoints.cbegin(), rightCodePoints.cend());
}

QList<ServerModel> sortedByCity(QList<ServerModel> servers)
{
    return sortedBy(std::move(servers), &ServerModel::city);
}

QList<ServerModel> sortedByName(QList<ServerModel> servers)
{
    return sortedBy(std::move(servers), &ServerModel::name);
}

} // namespace ServerOrdering

QList<ServerModel> ServerOrdering::shortList(const QList<ServerModel> &servers,
                                             const QList<ServerModel> &favourites,
                                             const QList<ServerPingModel> &pings, qsizetype limit)
{
    // Ping levels by server id. If one id is pinged twice, insert replaces the entry, so the later
    // ping's level counts.
    QHash<qint64, SignalLevelType> levels;
    for (const ServerPingModel &ping : pings)
        levels.insert(ping.id, ping.signalLevel);
    // A server with no ping entry ranks at the none level, below every pinged level.
    const auto rank = [&](const ServerModel &server) {
        // Favourites above every level; among the rest a better level ranks higher.
        return favourites.contains(server) ? 1 + int(SignalLevelType::excellent)
                                           : int(levels.value(server.id, SignalLevelType::none));
    };
    QList<ServerModel> ranked = servers;
    std::stable_sort(ranked.begin(), ranked.end(), [&](const ServerModel &left, const ServerModel &right) {
        return rank(left) > rank(right);
    });
    // Only shrinks the list. With a limit of 3 and 5 servers the first 3 ranked are kept, a
    // negative limit empties the list, and a list no longer than the limit comes back whole.
    if (ranked.size() > limit)
        ranked.resize(std::max<qsizetype>(limit, 0));
    return ranked;
}
