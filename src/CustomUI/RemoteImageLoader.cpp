/*
 * Loads pictures through one network manager that has a disk cache in the images folder under the
 * cache location, plus a hash of decoded pixmaps kept for the run. loadImage answers a memory hit
 * at once; otherwise it queues the caller under the address, and only the first caller sends the
 * request. didFinish decodes at most maximumBytes of the reply, stores a good picture, and gives
 * every queued caller whose context still exists the same, possibly null, pixmap.
 */
#include "RemoteImageLoader.h"

#include "api/BackendEnvironment.h"
#include "api/SharedInstance.h"

#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

RemoteImageLoader &RemoteImageLoader::shared()
{
    static RemoteImageLoader *const instance =
        SharedInstance::create<RemoteImageLoader>([] { return new RemoteImageLoader; });
    return *instance;
}

RemoteImageLoader::RemoteImageLoader(QObject *parent)
    : QObject(parent)
    , m_session(new QNetworkAccessManager(this))
{
    auto *diskCache = new QNetworkDiskCache(m_session);
    diskCache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                 QStringLiteral("/images"));
    m_session->setCache(diskCache);
    // Redirects are followed, but not from https to http.
    m_session->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void RemoteImageLoader::loadImage(const QUrl &url, QObject *context,
                                  std::function<void(const QPixmap &)> done)
{
    const auto cached = m_memoryCache.constFind(url);
    if (cached != m_memoryCache.constEnd()) {
        // A hit is answered before loadImage returns.
        done(cached.value());
        return;
    }
    std::vector<Waiter> &waiters = m_waiting[url];
    waiters.push_back(Waiter{context, std::move(done)});
    // More than one waiter means a download for this address is already under way.
    if (waiters.size() > 1)
        return;
    QNetworkRequest request(url);
    request.setSslConfiguration(BackendEnvironment::sslConfiguration());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    // This stops the transfer after 60 seconds with no data moving.
    request.setTransferTimeout(60'000);
    QNetworkReply *reply = m_session->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Aborting ends in finished with an error, so the waiters get a null picture.
        if (received > maximumBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { didFinish(reply, url); });
}

void RemoteImageLoader::didFinish(QNetworkReply *reply, const QUrl &url)
{
    reply->deleteLater();
    QPixmap picture;
    if (reply->error() == QNetworkReply::NoError) {
        // read never takes more than the cap; data that does not decode gives a null image.
        const QImage image = QImage::fromData(reply->read(maximumBytes));
        if (!image.isNull()) {
            picture = QPixmap::fromImage(image);
            // Failures are not stored, so a later request tries again.
            m_memoryCache.insert(url, picture);
        }
    }
    // The entry is removed before the callbacks run, so a callback that asks for this address
    // again starts afresh.
    const std::vector<Waiter> waiters = m_waiting.take(url);
    for (const Waiter &waiter : waiters) {
        if (waiter.context)
            waiter.done(picture);
    }
}
