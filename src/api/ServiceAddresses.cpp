/*
 * Keeps the resolved addresses of the backend host named in the base URL. If that host is a
 * literal address, the constructor uses it directly. Otherwise it seeds the addresses from
 * settings, but only if they were saved for the same host name. refresh starts at most one
 * asynchronous lookup at a time. resolved stores and announces a non-empty result only when it
 * differs from what is held.
 */
#include "api/ServiceAddresses.h"

#include "api/BackendEnvironment.h"
#include "api/SharedInstance.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSettings>
#include <QUrl>

namespace {

constexpr QLatin1StringView hostKey{"serviceHost"};
constexpr QLatin1StringView addressesKey{"serviceAddresses"};

} // namespace

ServiceAddresses &ServiceAddresses::shared()
{
    static ServiceAddresses *const instance =
        SharedInstance::create<ServiceAddresses>([] { return new ServiceAddresses(); });
    return *instance;
}

ServiceAddresses::ServiceAddresses()
    : m_host(QUrl(BackendEnvironment::baseUrl()).host())
{
    if (const QHostAddress literal(m_host); !literal.isNull()) {
        m_addresses = {literal.toString()};
        return;
    }
    const QSettings settings;
    // Addresses saved for a different host are ignored, so a changed base URL starts with none
    // until a lookup succeeds.
    if (settings.value(hostKey).toString() == m_host)
        m_addresses = settings.value(addressesKey).toStringList();
}

void ServiceAddresses::refresh()
{
    if (m_resolving || !QHostAddress(m_host).isNull())
        return;
    m_resolving = true;
    QHostInfo::lookupHost(m_host, this, &ServiceAddresses::resolved);
}

void ServiceAddresses::resolved(const QHostInfo &info)
{
    m_resolving = false;
    QStringList addresses;
    for (const QHostAddress &address : info.addresses())
        addresses.append(address.toString());
    if (addresses.isEmpty() || addresses == m_addresses)
        return;
    m_addresses = addresses;
    QSettings settings;
    settings.setValue(hostKey, m_host);
    settings.setValue(addressesKey, m_addresses);
    Q_EMIT changed();
}
