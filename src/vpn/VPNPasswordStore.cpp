/*
 * Stores the VPN password in an asynchronous keychain and reads it back by persistent reference.
 * When the keyring cannot take the password, it falls back to one in-memory copy shared by the
 * whole process and guarded by a mutex. store writes through AsyncKeychain and, on failure, mints
 * a "memory:" reference. read recognises that prefix and answers from memory without asking the
 * keyring. Both report through callbacks that run only while the store still exists, which is
 * checked through QPointer.
 */
#include "vpn/VPNPasswordStore.h"

#include "diagnostics/LogService.h"

#include <QMutex>
#include <QPointer>
#include <QRandomGenerator>

namespace {

// Where the keyring cannot hold the password (none running, or locked), it stays in this process
// for the run, under a reference of its own that no keyring item can have: the tunnel can still
// come up, and nothing outlives the process. Every store of the process shares it.
const QByteArray memoryReferencePrefix = QByteArrayLiteral("memory:");

QMutex memoryMutex;
QByteArray memoryReference;
QString memoryPassword;

QByteArray keepInMemory(const QString &password)
{
    const QMutexLocker locker(&memoryMutex);
    // A fresh random suffix is drawn on every fallback, for example "memory:" followed by 64
    // random bits in hex. A reference handed out before a later fallback therefore no longer
    // matches and reads as nothing.
    memoryReference =
        memoryReferencePrefix + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    memoryPassword = password;
    return memoryReference;
}

void forgetMemory()
{
    const QMutexLocker locker(&memoryMutex);
    memoryReference.clear();
    memoryPassword.clear();
}

} // namespace

VPNPasswordStore::VPNPasswordStore(QObject *parent)
    : QObject(parent)
    , m_keychain(
          new AsyncKeychain(QStringLiteral("Ulvex VPN"), QStringLiteral("com.ulvex.vpn.private"), this))
{}

VPNPasswordStore::~VPNPasswordStore() = default;

void VPNPasswordStore::store(const QString &password, std::function<void(const Stored &stored)> done)
{
    const QPointer<VPNPasswordStore> self(this);
    m_keychain->store(
        passwordKey, password.toUtf8(),
        [self, password, done](AsyncKeychain::Status status, const QByteArray &reference) {
            if (!self)
                return;
            // An ok status with an empty reference still counts as a failure, since the profile
            // could not find such an item again.
            if (status == AsyncKeychain::Status::ok && !reference.isEmpty()) {
                // Once the keyring holds the password, the memory copy is dropped, so an older
                // memory reference stops yielding it.
                forgetMemory();
                done(Stored{reference, status});
                return;
            }
            log(QStringLiteral("the keyring cannot hold the VPN password (") +
                AsyncKeychain::statusName(status) + QStringLiteral(") - it is kept in memory for this run"));
            // A keyring that said ok but gave no reference is reported as failed, so a fallback
            // never carries an ok status.
            done(Stored{keepInMemory(password),
                        status == AsyncKeychain::Status::ok ? AsyncKeychain::Status::failed : status});
        });
}

void VPNPasswordStore::read(const QByteArray &reference, std::function<void(const Read &read)> done)
{
    // An empty reference also takes this path. It can never match, because the check below
    // requires a non-empty reference, so it reads as failed without a keyring round trip.
    if (reference.isEmpty() || reference.startsWith(memoryReferencePrefix)) {
        std::optional<QString> password;
        {
            const QMutexLocker locker(&memoryMutex);
            // Only the latest memory reference matches. An older one, or one kept from an earlier
            // run (the memory is empty at start), gives no password.
            if (!reference.isEmpty() && reference == memoryReference)
                password = memoryPassword;
        }
        // Always from the event loop, as the keyring's answers come.
        const QPointer<VPNPasswordStore> self(this);
        // Queued, so done always runs after read has returned, as on the keyring path; callers
        // cannot rely on a synchronous answer in either case.
        QMetaObject::invokeMethod(
            this,
            [self, password, done] {
                if (self)
                    done(
                        Read{password, password ? AsyncKeychain::Status::ok : AsyncKeychain::Status::failed});
            },
            Qt::QueuedConnection);
        return;
    }
    const QPointer<VPNPasswordStore> self(this);
    m_keychain->readReference(
        reference, [self, done](AsyncKeychain::Status status, const std::optional<QByteArray> &data) {
            if (!self)
                return;
            // A missing value under an ok status is reported as failed, so a Read without a
            // password never carries ok.
            if (status != AsyncKeychain::Status::ok || !data) {
                done(Read{std::nullopt,
                          status == AsyncKeychain::Status::ok ? AsyncKeychain::Status::failed : status});
                return;
            }
            done(Read{QString::fromUtf8(*data), status});
        });
}
