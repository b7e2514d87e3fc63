/*
 * Builds the settings NetworkManager keeps for the client's strongSwan VPN connection, and checks
 * whether a copy read back from NetworkManager still carries them. settings() returns one map with
 * a "connection" setting and a "vpn" setting. holds() compares that map against what GetSettings
 * returns, unpacking nested D-Bus values so that both sides compare as Qt types. connectionUuid()
 * and currentUserName() are each computed once per process and then reused, so the UUID stays the
 * same for every call in one run.
 */
#include "vpn/networkmanager/NetworkManagerProfile.h"

#include "vpn/networkmanager/NetworkManagerNames.h"

#include <QDBusArgument>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

NetworkManagerBus::Settings NetworkManagerProfile::settings(const VPNProfile &profile,
                                                            const QString &userName, const QString &caFile)
{
    // The plugin's options are a string-to-string map, so switches such as virtual and encap are
    // the strings yes and no. The password is not put here.
    NetworkManagerBus::StringMap data{
        {QStringLiteral("address"), profile.serverAddress},
        {QStringLiteral("method"), QStringLiteral("eap")},
        {QStringLiteral("user"), profile.username},
        {QStringLiteral("remote-identity"), profile.remoteIdentifier},
        {QStringLiteral("virtual"), QStringLiteral("yes")},
        {QStringLiteral("encap"), QStringLiteral("no")},
        {QStringLiteral("ipcomp"), QStringLiteral("no")},
        {QStringLiteral("proposal"), QStringLiteral("no")},
        // Agent-owned: NetworkManager asks the client's agent and keeps nothing.
        {QStringLiteral("password-flags"), QStringLiteral("1")},
    };
    // The local identity and the CA file are left out when empty, so no empty value is ever
    // written for them.
    if (!profile.localIdentifier.isEmpty()) {
        data.insert(QStringLiteral("local-identity"), profile.localIdentifier);
    }
    if (!caFile.isEmpty()) {
        data.insert(QStringLiteral("certificate"), caFile);
    }
    const QVariantMap connection{
        {QStringLiteral("id"), profile.localizedDescription},
        {QStringLiteral("uuid"), connectionUuid()},
        {QStringLiteral("type"), QStringLiteral("vpn")},
        {QStringLiteral("autoconnect"), false},
        // The user's own connection: nobody else sees or starts it, and polkit lets an active
        // session write it without an administrator.
        {QStringLiteral("permissions"), QStringList{QStringLiteral("user:") + userName + QLatin1Char(':')}},
    };
    // The timeout is sent as a quint32 count of seconds: 20 for activationTimeout.
    const QVariantMap vpn{
        {QStringLiteral("service-type"), QString(NetworkManagerNames::strongswanServiceType)},
        {QStringLiteral("data"), QVariant::fromValue(data)},
        {QStringLiteral("timeout"), static_cast<quint32>(activationTimeout.count())},
    };
    return {{QStringLiteral("connection"), connection}, {QStringLiteral("vpn"), vpn}};
}

namespace {

// A value as NetworkManager hands it back: dictionaries and lists of strings arrive unparsed.
QVariant comparable(const QVariant &value)
{
    // A value of a plain type passes through unchanged. Only a QDBusArgument that still wraps
    // unparsed data is demarshalled.
    if (!value.canConvert<QDBusArgument>()) {
        return value;
    }
    const QDBusArgument argument = value.value<QDBusArgument>();
    // a{ss} is how a string map such as the plugin's data arrives, and "as" is how a string list
    // such as permissions arrives. Any other signature is returned as it is.
    if (argument.currentSignature() == QLatin1StringView("a{ss}")) {
        NetworkManagerBus::StringMap map;
        argument >> map;
        return QVariant::fromValue(map);
    }
    if (argument.currentSignature() == QLatin1StringView("as")) {
        QStringList list;
        argument >> list;
        return list;
    }
    return value;
}

} // namespace

bool NetworkManagerProfile::holds(const NetworkManagerBus::Settings &held,
                                  const NetworkManagerBus::Settings &wanted)
{
    // Only the keys in wanted are checked, so extra settings or values in held never make the
    // result false. A missing key or a different value does: for example, a wanted vpn timeout of
    // 20 against a held 60 returns false. An empty wanted returns true.
    for (auto setting = wanted.cbegin(); setting != wanted.cend(); ++setting) {
        const QVariantMap current = held.value(setting.key());
        for (auto value = setting->cbegin(); value != setting->cend(); ++value) {
            if (!current.contains(value.key()) ||
                comparable(current.value(value.key())) != comparable(*value)) {
                return false;
            }
        }
    }
    return true;
}

// A version-5 UUID is derived from its namespace and name, so the same user name yields the same
// UUID on every run. If the user lookup failed, the empty name still gives one fixed UUID.
QString NetworkManagerProfile::connectionUuid()
{
    static const QString uuid = [] {
        // The namespace of the client's connections; the user's name picks one of them.
        const QUuid clients(QStringLiteral("4f0af365-51b1-4d34-93d6-b7a2e782720b"));
        return QUuid::createUuidV5(clients, currentUserName()).toString(QUuid::WithoutBraces);
    }();
    return uuid;
}

QString NetworkManagerProfile::currentUserName()
{
    // getpwuid is called once per process for the effective uid. An unknown uid gives an empty
    // name, and that empty name is cached too.
    static const QString name = [] {
        const passwd *entry = getpwuid(geteuid());
        return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString();
    }();
    return name;
}
