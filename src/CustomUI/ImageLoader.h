#pragma once

#include "CustomUI/RemoteImageSource.h"

#include <QCache>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

// Pictures from web addresses (server flags), kept in memory for the run and on disk between runs:
// a picture asked for again comes from memory at once, and after a restart from the disk cache as
// long as the server allows. Requests for the same address share one download. Only https addresses
// are fetched (with the backend's trust settings); anything else, a failed download or data that is
// no picture gives a null pixmap, and so does a reply larger than maximumBytes (a hostile server
// cannot make the client hold an unbounded download). Main thread only.
class ImageLoader final : public QObject, public RemoteImageSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageLoader)

public:
    // The application's loader, caching under the application's cache folder.
    static ImageLoader &shared();

    // Caches on disk in the folder (none when empty).
    explicit ImageLoader(const QString &diskCacheDirectory, QObject *parent = nullptr);
    ~ImageLoader() override;

    void loadImage(const QUrl &url, QObject *context, std::function<void(const QPixmap &)> done) override;

    // Downloads started so far (a picture served from memory starts none).
    int downloadCount() const { return m_downloadCount; }

    static constexpr int memoryCacheKilobytes = 4 * 1024;
    static constexpr qint64 diskCacheBytes = 16 * 1024 * 1024;
    static constexpr int transferTimeoutMs = 60000;
    static constexpr qint64 maximumBytes = 1024 * 1024;

private:
    struct Waiter
    {
        QPointer<QObject> context;
        std::function<void(const QPixmap &)> done;
    };

    void download(const QUrl &url);
    void didFinish(QNetworkReply *reply, const QUrl &url);
    static void deliver(const Waiter &waiter, const QPixmap &pixmap);

    // Made by the first download: most runs draw only cached or local pictures for a while, and
    // the disk cache's set-up (its folder, a walk over it to trim it) would delay the first frame.
    QNetworkAccessManager *network();

    const QString m_diskCacheDirectory;
    QNetworkAccessManager *m_network = nullptr;
    QCache<QUrl, QPixmap> m_memory;
    QHash<QUrl, QList<Waiter>> m_waiting;
    int m_downloadCount = 0;
};
