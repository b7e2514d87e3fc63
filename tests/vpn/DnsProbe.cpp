/*
 * Builds one DNS A query by hand, sends it over UDP and takes the first A record from a response
 * carrying the same id. resolve() ties these steps together with a random id. failureOfQueryFrom()
 * adds the lab's own list of queries, so both the answer and the address the query came from are
 * checked.
 */
#include "DnsProbe.h"

#include "LabEnvironment.h"

#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QTest>
#include <QUdpSocket>
#include <QtEndian>

namespace {

constexpr int headerSize = 12;
constexpr quint16 typeA = 1;
constexpr quint16 classIn = 1;

// "a.bc" is encoded as 1 'a' 2 'b' 'c' 0, so the query is 12 + 6 + 4 = 22 bytes. Empty labels are
// dropped, so a trailing dot changes nothing.
QByteArray query(quint16 id, const QString &name)
{
    QByteArray message(headerSize, '\0');
    qToBigEndian<quint16>(id, message.data());
    // Recursion desired, one question.
    qToBigEndian<quint16>(0x0100, message.data() + 2);
    qToBigEndian<quint16>(1, message.data() + 4);
    for (const QString &label : name.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        const QByteArray bytes = label.toLatin1();
        message.append(char(bytes.size())).append(bytes);
    }
    message.append('\0');
    char typeAndClass[4];
    qToBigEndian<quint16>(typeA, typeAndClass);
    qToBigEndian<quint16>(classIn, typeAndClass + 2);
    return message.append(typeAndClass, sizeof typeAndClass);
}

quint16 word(const QByteArray &message, qsizetype offset)
{
    return qFromBigEndian<quint16>(message.constData() + offset);
}

// The offset after the name that starts there (labels, ended by a zero or a pointer), or -1.
qsizetype skipName(const QByteArray &message, qsizetype offset)
{
    while (offset < message.size()) {
        const auto length = quint8(message.at(offset));
        if (length == 0) {
            return offset + 1;
        }
        // The two top bits set mark a two-byte pointer, which also ends the name.
        if ((length & 0xC0) == 0xC0) {
            return offset + 2 <= message.size() ? offset + 2 : -1;
        }
        offset += 1 + length;
    }
    return -1;
}

// The first A record of an answer to the query of that id.
std::optional<QHostAddress> firstAddress(const QByteArray &message, quint16 id)
{
    // Drops datagrams that are too short, carry another query's id, or lack the response bit
    // 0x8000.
    if (message.size() < headerSize || word(message, 0) != id || !(word(message, 2) & 0x8000)) {
        return std::nullopt;
    }
    qsizetype offset = headerSize;
    for (int question = word(message, 4); question > 0 && offset >= 0; --question) {
        offset = skipName(message, offset);
        // Each question ends with two bytes of type and two of class.
        offset = offset < 0 ? -1 : offset + 4;
    }
    for (int answer = word(message, 6); answer > 0 && offset >= 0; --answer) {
        offset = skipName(message, offset);
        if (offset < 0 || offset + 10 > message.size()) {
            return std::nullopt;
        }
        const quint16 type = word(message, offset);
        // After its name, an answer has type, class, a four-byte TTL and a two-byte data length,
        // 10 bytes in all.
        const quint16 length = word(message, offset + 8);
        offset += 10;
        if (offset + length > message.size()) {
            return std::nullopt;
        }
        // Only a four-byte record of type A counts. Earlier records of other types are stepped
        // over.
        if (type == typeA && length == 4) {
            return QHostAddress(qFromBigEndian<quint32>(message.constData() + offset));
        }
        offset += length;
    }
    return std::nullopt;
}

} // namespace

QString DnsProbe::uniqueName(const QString &domain)
{
    // The random 32-bit value is written as eight zero-padded hex digits: 0xab12cd gives
    // "probe-00ab12cd." followed by the domain.
    return QStringLiteral("probe-%1.%2")
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
        .arg(domain);
}

std::optional<QHostAddress> DnsProbe::resolve(const QHostAddress &server, const QString &name, int boundMs)
{
    // Ids run from 1 to 65535.
    const auto id = quint16(QRandomGenerator::global()->bounded(1, 0x10000));
    QUdpSocket socket;
    if (socket.writeDatagram(query(id, name), server, 53) < 0) {
        return std::nullopt;
    }
    std::optional<QHostAddress> address;
    const bool answered = QTest::qWaitFor(
        [&] {
            // Reads waiting datagrams until one answers this query, discarding the others.
            while (!address && socket.hasPendingDatagrams()) {
                address = firstAddress(socket.receiveDatagram().data(), id);
            }
            return address.has_value();
        },
        boundMs);
    return answered ? address : std::nullopt;
}

QStringList DnsProbe::nameservers(const QByteArray &resolvConf)
{
    QStringList servers;
    for (const QByteArray &line : resolvConf.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && words.constFirst() == "nameserver") {
            servers.append(QString::fromLatin1(words.at(1)));
        }
    }
    return servers;
}

std::optional<QString> DnsProbe::failureOfQueryFrom(const LabEnvironment &lab, const QString &source)
{
    const QHostAddress server(lab.value(QStringLiteral("ULVEX_LAB_TUNNEL_DNS_IP")));
    const QString name = uniqueName(lab.value(QStringLiteral("ULVEX_LAB_DOMAIN")));
    const std::optional<QHostAddress> answer = resolve(server, name);
    if (!answer || answer->toString() != lab.value(QStringLiteral("ULVEX_LAB_INTERNET_IP")))
        return QStringLiteral("no answer, or the wrong one, for ") + name;
    QByteArray queries;
    if (!lab.run(QStringLiteral("dns-queries"), &queries))
        return QStringLiteral("the lab did not list the queries");
    // The listing must hold this exact line; a line that only contains it does not count.
    const QString expected = source + QLatin1Char(' ') + name + QStringLiteral(" A");
    if (!QString::fromUtf8(queries).split(QLatin1Char('\n')).contains(expected))
        return QStringLiteral("no \"%1\" among the queries: %2").arg(expected, QString::fromUtf8(queries));
    return std::nullopt;
}
