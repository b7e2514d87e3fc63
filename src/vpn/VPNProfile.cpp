#include "vpn/VPNProfile.h"

#include <QSettings>

namespace {

const QString groupName = QStringLiteral("VPNProfile");

// Dead peer detection at a low rate: a check after this much silence from the server.
const QByteArray deadPeerDetectionDelay = QByteArrayLiteral("30s");

// Perfect forward secrecy: every proposal names key exchange groups, which the daemon uses for
// rekeying the tunnel (the first child SA takes its keys from the IKE SA).
const QList<QByteArray> espProposals = {
    QByteArrayLiteral("aes256gcm16-aes128gcm16-curve25519-ecp256-modp2048"),
    QByteArrayLiteral("aes256-aes128-sha256-sha1-curve25519-ecp256-modp2048"),
};

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

QByteArray yesNo(bool value)
{
    return value ? QByteArrayLiteral("yes") : QByteArrayLiteral("no");
}

} // namespace

std::optional<VPNProfile> VPNProfile::load(QSettings &settings)
{
    settings.beginGroup(groupName);
    const bool present = settings.contains(QStringLiteral("serverAddress"));
    VPNProfile profile;
    profile.serverAddress = settings.value(QStringLiteral("serverAddress")).toString();
    profile.remoteIdentifier = settings.value(QStringLiteral("remoteIdentifier")).toString();
    profile.localIdentifier = settings.value(QStringLiteral("localIdentifier")).toString();
    profile.username = settings.value(QStringLiteral("username")).toString();
    profile.passwordReference = settings.value(QStringLiteral("passwordReference")).toByteArray();
    profile.localizedDescription = settings.value(QStringLiteral("localizedDescription")).toString();
    profile.onDemandEnabled = settings.value(QStringLiteral("onDemandEnabled")).toBool();
    profile.isEnabled = settings.value(QStringLiteral("isEnabled")).toBool();
    settings.endGroup();
    if (!present) {
        return std::nullopt;
    }
    return profile;
}

void VPNProfile::save(QSettings &settings) const
{
    settings.beginGroup(groupName);
    settings.setValue(QStringLiteral("serverAddress"), serverAddress);
    settings.setValue(QStringLiteral("remoteIdentifier"), remoteIdentifier);
    settings.setValue(QStringLiteral("localIdentifier"), localIdentifier);
    settings.setValue(QStringLiteral("username"), username);
    settings.setValue(QStringLiteral("passwordReference"), passwordReference);
    settings.setValue(QStringLiteral("localizedDescription"), localizedDescription);
    settings.setValue(QStringLiteral("onDemandEnabled"), onDemandEnabled);
    settings.setValue(QStringLiteral("isEnabled"), isEnabled);
    settings.endGroup();
    settings.sync();
}

ViciMessage VPNProfile::connectionMessage(const QList<QByteArray> &caCertificates) const
{
    const QByteArray name = QByteArray(connectionName.data(), connectionName.size());

    ViciMessage local;
    local.setValue("auth", "eap-mschapv2").setValue("eap_id", utf8(username));
    if (!localIdentifier.isEmpty()) {
        local.setValue("id", utf8(localIdentifier));
    }

    ViciMessage remote;
    remote.setValue("auth", "pubkey").setValue("id", utf8(remoteIdentifier));
    if (!caCertificates.isEmpty()) {
        remote.setList("cacerts", caCertificates);
    }

    ViciMessage child;
    child.setList("remote_ts", {QByteArrayLiteral("0.0.0.0/0")})
        .setList("esp_proposals", espProposals)
        .setValue("start_action", "none")
        .setValue("dpd_action", onDemandEnabled ? "restart" : "clear")
        .setValue("close_action", onDemandEnabled ? "start" : "none");

    ViciMessage children;
    children.setSection(name, child);

    ViciMessage connection;
    connection.setValue("version", "2")
        .setList("remote_addrs", {utf8(serverAddress)})
        .setList("vips", {QByteArrayLiteral("0.0.0.0")})
        .setValue("dpd_delay", deadPeerDetectionDelay)
        .setValue("keyingtries", onDemandEnabled ? "0" : "1")
        .setValue("mobike", yesNo(true))
        .setSection("local", local)
        .setSection("remote", remote)
        .setSection("children", children);

    ViciMessage message;
    message.setSection(name, connection);
    return message;
}

ViciMessage VPNProfile::sharedSecretMessage(const QString &password) const
{
    ViciMessage message;
    message.setValue("id", QByteArray(sharedSecretId.data(), sharedSecretId.size()))
        .setValue("type", "EAP")
        .setValue("data", utf8(password))
        .setList("owners", {utf8(username)});
    return message;
}
