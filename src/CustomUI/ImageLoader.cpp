/*
 * Fetches pictures at https addresses and hands them to callers through callbacks. loadImage
 * answers from the in-memory cache at once, sends a queued null answer for any other address, and
 * otherwise queues the caller in m_waiting under the address, starting a download only for the
 * first caller. didFinish decodes the reply, caches a good picture weighed by its size in
 * kilobytes, and answers every queued caller for that address with the same pixmap. The network
 * manager and its disk cache are made by the first download, and deliver drops an answer whose
 * context object is gone.
 */
#include "ImageLoader.h"

#include "api/BackendEnvironment.h"
#include "api/SharedInstance.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>

namespace {

// Pictures come over HTTPS only, like everything else the client fetches.
bool isWebAddress(const QUrl &url)
{
    // An address with no host, or with any other scheme such as http or file, is refused.
    return url.isValid() && !url.host().isEmpty() && url.scheme() == QLatin1StringView("https");
}

QPixmap decode(const QByteArray &data)
{
    // Reading from a read-only buffer lets QImageReader tell the format from the data itself;
    // empty or unreadable data gives a null image and so a null pixmap.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return QPixmap::fromImage(reader.read());
}

int costInKilobytes(const QPixmap &pixmap)
{
    // QCache weighs each entry by this cost against memoryCacheKilobytes, and the floor of 1 makes
    // even a tiny picture count. For example, a 64 by 48 picture at 4 bytes a pixel is 12288
    // bytes, a cost of 12.
    return std::max(1, static_cast<int>(pixmap.toImage().sizeInBytes() / 1024));
}

} // namespace

ImageLoader &ImageLoader::shared()
{
    static ImageLoader *const loader = SharedInstance::create<ImageLoader>([] {
        return new ImageLoader(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                               QStringLiteral("/images"));
    });
    return *loader;
}

// The QCache's maximum total cost is memoryCacheKilobytes.
ImageLoader::ImageLoader(const QString &diskCacheDirectory, QObject *parent)
    : QObject(parent)
    , m_diskCacheDirectory(diskCacheDirectory)
    , m_memory(memoryCacheKilobytes)
{}

QNetworkAccessManager *ImageLoader::network()
{
    if (m_network)
        return m_network;
    m_network = new QNetworkAccessManager(this);
    m_network->setTransferTimeout(transferTimeoutMs);
    // With an empty directory no disk cache is set, so only the memory cache keeps pictures.
    if (!m_diskCacheDirectory.isEmpty()) {
        auto *disk = new QNetworkDiskCache(m_network);
        disk->setCacheDirectory(m_diskCacheDirectory);
        disk->setMaximumCacheSize(diskCacheBytes);
        m_network->setCache(disk);
    }
    return m_network;
}

ImageLoader::~ImageLoader() = default;

void ImageLoader::loadImage(const QUrl &url, QObject *context, std::function<void(const QPixmap &)> done)
{
    const Waiter waiter{context, std::move(done)};
    // A hit is answered before loadImage returns; every other path answers later from the event
    // loop.
    if (const QPixmap *cached = m_memory.object(url)) {
        deliver(waiter, *cached);
        return;
    }
    if (!isWebAddress(url)) {
        // Still from the event loop, as a download's answer would come.
        QMetaObject::invokeMethod(
            this, [waiter] { deliver(waiter, QPixmap()); }, Qt::QueuedConnection);
        return;
    }
    // This is checked before the append because operator[] creates the entry. Only the first
    // waiter for an address starts a download, and later ones join it.
    const bool started = m_waiting.contains(url);
    m_waiting[url].append(waiter);
    if (!started)
        download(url);
}

void ImageLoader::download(const QUrl &url)
{
    QNetworkRequest request(url);
    // PreferCache takes a disk-cached copy when there is one and goes to the network otherwise.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setSslConfiguration(BackendEnvironment::sslConfiguration());
    ++m_downloadCount;
    QNetworkReply *reply = network()->get(request);
    // The reply is the connection's context, so the connection ends with it. Aborting still emits
    // finished with an error, so the waiters get a null pixmap.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maximumBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { didFinish(reply, url); });
}

void ImageLoader::didFinish(QNetworkReply *reply, const QUrl &url)
{
    // This runs inside the reply's finished signal, so the reply is deleted later rather than at
    // once.
    reply->deleteLater();
    QPixmap pixmap;
    if (reply->error() == QNetworkReply::NoError) {
        // A reply without a (truthful) length is only noticed here: past the cap it is no picture.
        const QByteArray data = reply->read(maximumBytes + 1);
        if (data.size() <= maximumBytes)
            pixmap = decode(data);
    }
    // Failures are not cached, so a later request for the address tries again.
    if (!pixmap.isNull())
        m_memory.insert(url, new QPixmap(pixmap), costInKilobytes(pixmap));
    // The entry is removed before the callbacks run, so a callback that asks for the same address
    // again gets a fresh entry.
    const QList<Waiter> waiters = m_waiting.take(url);
    for (const Waiter &waiter : waiters)
        deliver(waiter, pixmap);
}

void ImageLoader::deliver(const Waiter &waiter, const QPixmap &pixmap)
{
    // A QPointer made from a null context is null too, so such a waiter is not called.
    if (waiter.context && waiter.done)
        waiter.done(pixmap);
}
