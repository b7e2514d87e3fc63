/*
 * Parses a server address typed as text into a host and an optional port, or into nothing when the
 * text fits none of the accepted forms. A bracketed IPv6 address may carry a port after "]:". Text
 * with two or more colons is read as an unbracketed IPv6 address without a port. Any other text
 * may be split at one colon into a host and a port. The helpers check labels, host names, IP
 * addresses and ports against DNS limits and against QHostAddress.
 */
#include "base/ServerAddress.h"

#include <QHostAddress>
#include <QUrl>

#include <algorithm>

namespace {

// These are the DNS limits: 253 characters for a whole ASCII name and 63 for each label.
constexpr qsizetype maximumHostNameLength = 253;
constexpr qsizetype maximumLabelLength = 63;

bool isLabel(QStringView label)
{
    if (label.isEmpty() || label.size() > maximumLabelLength || label.startsWith(u'-') ||
        label.endsWith(u'-')) {
        return false;
    }
    // Only ASCII letters, digits and hyphens pass, so a label holding an underscore is rejected.
    return std::all_of(label.cbegin(), label.cend(), [](QChar character) {
        return (character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z') ||
               (character >= u'0' && character <= u'9') || character == u'-';
    });
}

// A DNS name in its ASCII form (international names through IDNA); a final dot is allowed.
bool isHostName(const QString &text)
{
    // An empty conversion result is rejected along with names that are too long.
    const QString ascii = QString::fromLatin1(QUrl::toAce(text, QUrl::AceTransitionalProcessing));
    if (ascii.isEmpty() || ascii.size() > maximumHostNameLength) {
        return false;
    }
    QStringView name(ascii);
    // For "example.com." the trailing dot is dropped before splitting. A lone "." leaves one empty
    // label, and "a..b" has an empty label too, so both fail.
    if (name.endsWith(u'.')) {
        name.chop(1);
    }
    const auto labels = name.split(u'.');
    return std::all_of(labels.cbegin(), labels.cend(), isLabel);
}

bool isIpAddress(const QString &text)
{
    QHostAddress address;
    // Scoped IPv6 addresses ("fe80::1%eth0") name an interface of this machine, not a server.
    return address.setAddress(text) && address.scopeId().isEmpty();
}

std::optional<quint16> parsePort(QStringView text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok, 10);
    // Together with toUInt's own check, this means only a plain run of digits passes. Empty text
    // fails toUInt, and port 0 is rejected because 0 means that no port was given.
    const bool digitsOnly = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    if (!ok || !digitsOnly || port == 0 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<quint16>(port);
}

} // namespace

std::optional<ServerAddress> ServerAddress::parse(const QString &text)
{
    // For "[2001:db8::7]:500" the ']' is at index 12, so host is "2001:db8::7" and rest is ":500".
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0) {
            return std::nullopt;
        }
        const QString host = text.mid(1, close - 1);
        QHostAddress address;
        if (!isIpAddress(host) || !address.setAddress(host) ||
            address.protocol() != QAbstractSocket::IPv6Protocol) {
            return std::nullopt;
        }
        const QStringView rest = QStringView(text).mid(close + 1);
        if (rest.isEmpty()) {
            return ServerAddress{host, 0};
        }
        // Text after ']' must be a colon and a port, so "[::1]x" is rejected.
        if (!rest.startsWith(u':')) {
            return std::nullopt;
        }
        const std::optional<quint16> port = parsePort(rest.mid(1));
        return port ? std::optional(ServerAddress{host, *port}) : std::nullopt;
    }
    const qsizetype colons = text.count(u':');
    // So "2001:db8::7:500" is read as an address with port 0, not as host plus port.
    if (colons > 1) {
        // Unbracketed IPv6: the whole text is the address, it carries no port.
        return isIpAddress(text) ? std::optional(ServerAddress{text, 0}) : std::nullopt;
    }
    QString host = text;
    quint16 port = 0;
    if (colons == 1) {
        const qsizetype colon = text.indexOf(u':');
        const std::optional<quint16> parsedPort = parsePort(QStringView(text).mid(colon + 1));
        if (!parsedPort) {
            return std::nullopt;
        }
        host = text.left(colon);
        port = *parsedPort;
    }
    if (isIpAddress(host) || isHostName(host)) {
        return ServerAddress{host, port};
    }
    return std::nullopt;
}
