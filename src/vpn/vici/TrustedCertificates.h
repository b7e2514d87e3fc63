#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

class QObject;

// The CAs the IKE daemon may accept the server's certificate from: the system's trust store, plus the
// developers' extra CA file (ULVEX_EXTRA_CA, for tests and the demo), each once and as DER. Reading
// the system's store means parsing every certificate in it, a few hundred milliseconds, so it is done
// once per process on a worker thread: ahead of the first connect when the client knows one is near,
// else when the first connect asks.
class TrustedCertificates final
{
public:
    using Ready = std::function<void(const QList<QByteArray> &certificates)>;

    // Starts reading the system's store unless that has begun already.
    static void prepare();

    // Runs `ready` on the context's thread once the store has been read; never while being called, and
    // not at all once the context is gone.
    static void whenReady(QObject *context, Ready ready);

    TrustedCertificates() = delete;
};
