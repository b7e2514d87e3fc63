#include "vpn/vici/TrustedCertificates.h"

#include "base/HeapTuning.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace {

// Each certificate once (the system's store lists many twice), as DER, the daemon's cheapest form.
QList<QByteArray> certificatesAsDer(const QList<QSslCertificate> &certificates)
{
    QList<QByteArray> der;
    der.reserve(certificates.size());
    for (const QSslCertificate &certificate : certificates) {
        der.append(certificate.toDer());
    }
    std::sort(der.begin(), der.end());
    der.erase(std::unique(der.begin(), der.end()), der.end());
    return der;
}

QFuture<QList<QByteArray>> readSystemStore()
{
    auto promise = std::make_shared<QPromise<QList<QByteArray>>>();
    QFuture<QList<QByteArray>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise] {
        promise->addResult(certificatesAsDer(QSslConfiguration::systemCaCertificates()));
        promise->finish();
        // Parsing left a few hundred freed certificates behind in this thread's part of the heap,
        // where nothing of the idle client would reuse them.
        HeapTuning::releaseFreedMemory();
    });
    return future;
}

QFuture<QList<QByteArray>> &systemStore()
{
    static QFuture<QList<QByteArray>> store = readSystemStore();
    return store;
}

QList<QByteArray> withExtraCa(QList<QByteArray> certificates)
{
    const QString extraCa = qEnvironmentVariable("ULVEX_EXTRA_CA");
    if (!extraCa.isEmpty()) {
        certificates.append(certificatesAsDer(QSslCertificate::fromPath(extraCa, QSsl::Pem)));
    }
    return certificates;
}

} // namespace

void TrustedCertificates::prepare()
{
    systemStore();
}

void TrustedCertificates::whenReady(QObject *context, Ready ready)
{
    // A watcher per caller: a future keeps only one continuation, and two connects may wait at once.
    auto *watcher = new QFutureWatcher<QList<QByteArray>>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, ready = std::move(ready)] {
        watcher->deleteLater();
        ready(withExtraCa(watcher->result()));
    });
    watcher->setFuture(systemStore());
}
