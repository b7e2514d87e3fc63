/*
 * Builds the daemon's load-conn and load-shared arguments as ViciMessage trees. connectionMessage
 * nests local, remote and children sections under the connection name. shieldMessage builds one
 * drop-mode child covering every destination but the excluded ones, and sharedSecretMessage ties
 * the EAP password to the username. The shield's destination list comes from a recursive
 * complement: the whole IPv4 and IPv6 spaces are halved until each piece either lies inside an
 * excluded network, and is dropped, or contains none, and is kept.
 */
#include "vpn/vici/ViciProfile.h"

#include <QHostAddress>

#include <algorithm>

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

// A network as its address bytes (4 or 16) and prefix length.
struct Network
{
    QByteArray bytes;
    // The prefix length in bits; the bytes after it may hold any value, since covers() compares
    // only prefix bits.
    int length = 0;
};

// Bits count from the most significant bit of the first byte: index 9 is the 0x40 bit of byte 1.
bool bitAt(const QByteArray &bytes, int index)
{
    return ((static_cast<uchar>(bytes.at(index / 8)) >> (7 - index % 8)) & 1) != 0;
}

bool covers(const Network &outer, const Network &inner)
{
    if (outer.bytes.size() != inner.bytes.size() || inner.length < outer.length) {
        return false;
    }
    for (int index = 0; index < outer.length; ++index) {
        if (bitAt(outer.bytes, index) != bitAt(inner.bytes, index)) {
            return false;
        }
    }
    return true;
}

Network half(const Network &network, bool upper)
{
    Network result{network.bytes, network.length + 1};
    const int index = network.length;
    const auto mask = static_cast<char>(1 << (7 - index % 8));
    result.bytes[index / 8] = upper ? static_cast<char>(result.bytes.at(index / 8) | mask)
                                    : static_cast<char>(result.bytes.at(index / 8) & ~mask);
    return result;
}

// The fewest networks that cover the given one except the excluded ones.
void appendComplement(const Network &within, const QList<Network> &excluded, QList<Network> &result)
{
    // Lies inside an excluded network, so none of it is kept.
    if (std::any_of(excluded.cbegin(), excluded.cend(),
                    [&within](const Network &out) { return covers(out, within); })) {
        return;
    }
    // Contains no excluded network, so it is kept whole; otherwise it is split and both halves are
    // tried.
    if (std::none_of(excluded.cbegin(), excluded.cend(),
                     [&within](const Network &out) { return covers(within, out); })) {
        result.append(within);
        return;
    }
    appendComplement(half(within, false), excluded, result);
    appendComplement(half(within, true), excluded, result);
}

Network networkOf(const QString &cidr)
{
    const std::pair<QHostAddress, int> parsed = QHostAddress::parseSubnet(cidr);
    if (parsed.first.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 address = parsed.first.toIPv4Address();
        QByteArray bytes(4, Qt::Uninitialized);
        for (int index = 0; index < 4; ++index) {
            bytes[index] = static_cast<char>((address >> (24 - 8 * index)) & 0xff);
        }
        return {bytes, parsed.second};
    }
    const Q_IPV6ADDR address = parsed.first.toIPv6Address();
    // Callers pass only literals or text from a parsed QHostAddress, so anything that is not IPv4
    // is read as IPv6.
    return {QByteArray(reinterpret_cast<const char *>(address.c), 16), parsed.second};
}

QByteArray cidrOf(const Network &network)
{
    QHostAddress address;
    if (network.bytes.size() == 4) {
        quint32 value = 0;
        for (const char byte : network.bytes) {
            value = (value << 8) | static_cast<uchar>(byte);
        }
        address.setAddress(value);
    } else {
        address.setAddress(reinterpret_cast<const quint8 *>(network.bytes.constData()));
    }
    return address.toString().toLatin1() + '/' + QByteArray::number(network.length);
}

// Every destination but the exempt addresses, and IPv6's link-local and multicast networks.
QList<QByteArray> shieldedDestinations(const QStringList &exemptAddresses)
{
    QList<Network> excluded = {networkOf(QStringLiteral("fe80::/10")), networkOf(QStringLiteral("ff00::/8"))};
    for (const QString &exempt : exemptAddresses) {
        const QHostAddress address(exempt);
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            // Each exempt address becomes a host network, so only that one address escapes the
            // shunt.
            excluded.append(networkOf(address.toString() + QStringLiteral("/32")));
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            excluded.append(networkOf(address.toString() + QStringLiteral("/128")));
        }
    }
    QList<Network> networks;
    // IPv4 first, then IPv6.
    appendComplement(networkOf(QStringLiteral("0.0.0.0/0")), excluded, networks);
    appendComplement(networkOf(QStringLiteral("::/0")), excluded, networks);
    QList<QByteArray> destinations;
    destinations.reserve(networks.size());
    for (const Network &network : networks) {
        destinations.append(cidrOf(network));
    }
    return destinations;
}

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
    // This name also names the connection's one child.
    const QByteArray name = QByteArray(connectionName.data(), connectionName.size());

    ViciMessage local;
    // The client proves itself with EAP-MSCHAPv2 under the username; id is sent only when it is
    // set.
    local.setValue("auth", "eap-mschapv2").setValue("eap_id", utf8(profile.username));
    if (!profile.localIdentifier.isEmpty()) {
        local.setValue("id", utf8(profile.localIdentifier));
    }

    ViciMessage remote;
    // The server must authenticate with a certificate key whose identity is remoteIdentifier.
    remote.setValue("auth", "pubkey").setValue("id", utf8(profile.remoteIdentifier));
    // Left out when empty rather than sent as an empty list.
    if (!caCertificates.isEmpty()) {
        remote.setList("cacerts", caCertificates);
    }

    ViciMessage child;
    // IPv6 is asked for too: carried when the server offers it, otherwise left to the shield.
    child.setList("remote_ts", {QByteArrayLiteral("0.0.0.0/0"), QByteArrayLiteral("::/0")})
        .setList("esp_proposals", espProposals)
        .setValue("start_action", "none")
        .setValue("dpd_action", profile.onDemandEnabled ? "restart" : "clear")
        .setValue("close_action", profile.onDemandEnabled ? "start" : "none");

    ViciMessage children;
    children.setSection(name, child);

    ViciMessage connection;
    // The vips ask the server for one virtual address of each family; keyingtries 0 means retrying
    // without end.
    connection.setValue("version", "2")
        .setList("remote_addrs", {utf8(profile.serverAddress)})
        .setList("vips", {QByteArrayLiteral("0.0.0.0"), QByteArrayLiteral("::")})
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

ViciMessage ViciProfile::shieldMessage(const QStringList &exemptAddresses, QLatin1StringView shield)
{
    // The given name names both the connection and its child, so each of the two shield names
    // loads a separate connection.
    const QByteArray name = QByteArray(shield.data(), shield.size());

    ViciMessage child;
    // A drop-mode child is a shunt that discards matching traffic; local_ts takes every source.
    child.setValue("mode", "drop")
        .setValue("start_action", "none")
        .setList("local_ts", {QByteArrayLiteral("0.0.0.0/0"), QByteArrayLiteral("::/0")})
        .setList("remote_ts", shieldedDestinations(exemptAddresses));

    ViciMessage children;
    children.setSection(name, child);

    ViciMessage connection;
    connection.setValue("version", "2").setSection("children", children);

    ViciMessage message;
    message.setSection(name, connection);
    return message;
}

ViciMessage ViciProfile::sharedSecretMessage(const VPNProfile &profile, const QString &password)
{
    ViciMessage message;
    // owners ties the secret to the same username that connectionMessage sends as eap_id.
    message.setValue("id", QByteArray(sharedSecretId.data(), sharedSecretId.size()))
        .setValue("type", "EAP")
        .setValue("data", utf8(password))
        .setList("owners", {utf8(profile.username)});
    return message;
}
