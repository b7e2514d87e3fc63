#pragma once

#include "api/models/ServerModel.h"
#include "ping/ServerPingModel.h"

#include <QList>
#include <QString>

// The orders in which servers are shown: by Unicode code point of a text field, case-sensitive, with
// equal texts keeping their given order. (QString's own operator< compares UTF-16 units, which puts
// characters beyond the basic plane before U+E000..U+FFFF.)
namespace ServerOrdering {

bool codePointLess(const QString &left, const QString &right);

QList<ServerModel> sortedByCity(QList<ServerModel> servers);
QList<ServerModel> sortedByName(QList<ServerModel> servers);

// At most `limit` of the servers for a short list: the favourites first, then the rest by signal
// level, best first; each group keeps the servers' given order among equals.
QList<ServerModel> shortList(const QList<ServerModel> &servers, const QList<ServerModel> &favourites,
                             const QList<ServerPingModel> &pings, qsizetype limit);

} // namespace ServerOrdering
