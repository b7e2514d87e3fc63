/*
 * Wraps one VPNManager, built with a keychain-backed password store and the manager's default
 * socket path, and passes the delegate, connect and disconnect calls to it unchanged.
 * connectionStatus reads the status of the manager's current connection object, and gives nothing
 * while there is none.
 */
#include "vpn/VPNManagerTunnel.h"

#include "storage/UserPreferences.h"
#include "vpn/VPNPasswordStore.h"

namespace {

const QString passwordKey = QStringLiteral("KEYCHAIN_VPN_PASSWORD_KEY");

// The one VPN password item, in the keychain wrapper of a server cache object of its own; the
// profile holds the item's reference, never the password.
class KeychainPasswordStore final : public VPNPasswordStore
{
public:
    // Any existing item under the key is removed before the write, so the stored value is always
    // the new password. The persistent reference that comes back is what the caller keeps; an
    // empty array stands for a keychain that returned no reference.
    QByteArray replacePassword(const QString &password) override
    {
        KeychainWrapper &keychain = m_preferences.keychainWrapper();
        keychain.removeValue(KeychainWrapper::Key(passwordKey));
        keychain.setString(password, passwordKey);
        return keychain.persistentReference(passwordKey).value_or(QByteArray());
    }

    std::optional<QString> passwordForReference(const QByteArray &reference) override
    {
        // A reference the keychain cannot resolve gives nullopt rather than an empty password.
        const auto data = m_preferences.keychainWrapper().dataForPersistentReference(reference);
        return data ? std::optional<QString>(QString::fromUtf8(*data)) : std::nullopt;
    }

private:
    UserPreferences m_preferences;
};

} // namespace

VPNManagerTunnel::VPNManagerTunnel()
    : m_manager(std::make_unique<KeychainPasswordStore>(), VPNManager::defaultSocketPath())
{}

VPNManagerTunnel::~VPNManagerTunnel() = default;

void VPNManagerTunnel::setDelegate(VPNManagerDelegate *delegate)
{
    m_manager.setDelegate(delegate);
}

std::optional<VPNConnectionStatus> VPNManagerTunnel::connectionStatus() const
{
    // manager() can be null before any connection object exists, so callers must handle a missing
    // status as well as each status value.
    const VPNConnection *connection = m_manager.manager();
    return connection != nullptr ? std::optional(connection->status()) : std::nullopt;
}

void VPNManagerTunnel::connect(const VPNSettings &settings, Completion completion)
{
    m_manager.connect(settings, std::move(completion));
}

void VPNManagerTunnel::disconnect()
{
    m_manager.disconnect();
}
