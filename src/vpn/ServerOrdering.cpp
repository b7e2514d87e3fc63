#include "vpn/ServerOrdering.h"

#include <algorithm>

namespace {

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
