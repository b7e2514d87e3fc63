/*
 * Builds the server-list and connection-config requests and passes them to the NetworkHelper the
 * service owns. The selected server comes from a process-wide callback that the coordinator
 * registers. A config request needs both that server and the stored access code. When either is
 * absent, the request fails on the next event-loop turn with the empty-domain error.
 */
#include "api/ServersAPIService.h"

#include "api/DebugTrace.h"
#include "api/NetworkHelper.h"
#include "storage/UserDataManager.h"

#include <QMutex>
#include <QTimer>
#include <QUrlQuery>

namespace {

QMutex sourceMutex;
ServersAPIService::SelectedServerSource selectedServerSource;

std::optional<ServerModel> selectedServer()
{
    ServersAPIService::SelectedServerSource source;
    {
        const QMutexLocker lock(&sourceMutex);
        // The callback is copied under the lock and called only after the lock is released, so a
        // slow source never holds sourceMutex.
        source = selectedServerSource;
    }
    return source ? source() : std::nullopt;
}

} // namespace

ServersAPIService::ServersAPIService(QObject *parent)
    : QObject(parent)
    , api(new NetworkHelper(this))
{}

void ServersAPIService::setSelectedServerSource(SelectedServerSource source)
{
    const QMutexLocker lock(&sourceMutex);
    selectedServerSource = std::move(source);
}

void ServersAPIService::getServers(ServerConnectType way, ServersSuccess success, ServersFailure failure)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ways"), QString(ServerConnectTypes::caseName(way)));
    api->requestServers(query, std::move(success), std::move(failure));
}

void ServersAPIService::getConnectionConfig(ConfigSuccess success, ConfigFailure failure)
{
    const std::optional<ServerModel> server = selectedServer();
    // When no server is selected, "NULL" is logged in place of the address.
    debugTrace(QStringLiteral("Downloading configs for - ") + (server ? server->ip : QStringLiteral("NULL")));
    const std::optional<QString> code = UserDataManager::shared().storedCode();
    if (!server || !code) {
        // Asynchronous like every other outcome, so callers never see a callback inside the call.
        QTimer::singleShot(
            0, this, [failure = std::move(failure)] { failure(ApiError(ApiError::EmptyDomainError{})); });
        return;
    }
    api->requestConnectionConfig(*code, server->id, std::move(success), std::move(failure));
}
