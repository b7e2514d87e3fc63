#pragma once

#include "CustomUI/RemoteImageSource.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// The application's loader of pictures at web addresses (server flags): HTTPS with the backend's
// trust settings, a memory cache for the run and a disk cache in the user's cache folder, so a flag
// is fetched once. Concurrent requests for one address share one download. Main thread only.
class RemoteImageLoader final : public QObject, public RemoteImageSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoteImageLoader)

public:
    // Largest picture accepted, so a hostile reply cannot exhaust memory.
    static constexpr qint64 maximumBytes = 1024 * 1024;

    static RemoteImageLoader &shared();

    explicit RemoteImageLoader(QObject *parent = nullptr);

    void loadImage(const QUrl &url, QObject *context, std::function<void(const QPixmap &)> done) override;

private:
    struct Waiter
    {
        QPointer<QObject> context;
        std::function<void(const QPixmap &)> done;
    };

    void didFinish(QNetworkReply *reply, const QUrl &url);

    QNetworkAccessManager *const m_session;
    QHash<QUrl, QPixmap> m_memoryCache;
    QHash<QUrl, std::vector<Waiter>> m_waiting;
};
