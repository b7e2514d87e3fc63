#include "vpn/vici/ViciProfile.h"

namespace {

// Dead peer detection: a check after this much silence from the server. A dead server then shows
// once the daemon's retransmissions of the check have run out, and until then the status would
// still claim a tunnel that carries nothing: the check is kept short (an empty exchange, and only
// on a silent tunnel).
const QByteArray deadPeerDetectionDelay = QByteArrayLiteral("5s");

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

ViciMessage ViciProfile::connectionMessage(const VPNProfile &profile, const QList<QByteArray> &caCertificates)
{
    const QByteArray name = QByteArray(connectionName.data(), connectionName.size());

    ViciMessage local;
    local.setValue("auth", "eap-mschapv2").setValue("eap_id", utf8(profile.username));
    if (!profile.localIdentifier.isEmpty()) {
        local.setValue("id", utf8(profile.localIdentifier));
    }

    ViciMessage remote;
    remote.setValue("auth", "pubkey").setValue("id", utf8(profile.remoteIdentifier));
    if (!caCertificates.isEmpty()) {
        remote.setList("cacerts", caCertificates);
    }

    ViciMessage child;
    child.setList("remote_ts", {QByteArrayLiteral("0.0.0.0/0")})
        .setList("esp_proposals", espProposals)
        .setValue("start_action", "none")
        .setValue("dpd_action", profile.onDemandEnabled ? "restart" : "clear")
        .setValue("close_action", profile.onDemandEnabled ? "start" : "none");

    ViciMessage children;
    children.setSection(name, child);

    ViciMessage connection;
    connection.setValue("version", "2")
        .setList("remote_addrs", {utf8(profile.serverAddress)})
        .setList("vips", {QByteArrayLiteral("0.0.0.0")})
        .setValue("dpd_delay", deadPeerDetectionDelay)
        .setValue("keyingtries", profile.onDemandEnabled ? "0" : "1")
        .setValue("mobike", yesNo(true))
        .setSection("local", local)
        .setSection("remote", remote)
        .setSection("children", children);

    ViciMessage message;
    message.setSection(name, connection);
    return message;
}

ViciMessage ViciProfile::sharedSecretMessage(const VPNProfile &profile, const QString &password)
{
    ViciMessage message;
    message.setValue("id", QByteArray(sharedSecretId.data(), sharedSecretId.size()))
        .setValue("type", "EAP")
        .setValue("data", utf8(password))
        .setList("owners", {utf8(profile.username)});
    return message;
}
