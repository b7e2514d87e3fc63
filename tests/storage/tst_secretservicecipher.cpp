/*
 * Tests a cipher whose two ends each publish a public key, agree on a shared key from the other's
 * public key, and then seal secrets as an IV plus padded blocks that only the other end can open.
 * Round trips cover empty, block-edge, binary and large secrets. They also check that padding adds
 * a whole block when the secret fills its last one, and that a pair with different keys cannot
 * read them. Other tests require a fresh IV for each secret, refuse peer keys outside the prime's
 * group while leaving the cipher reusable, and reject cut or badly padded ciphertexts.
 */
#include "storage/SecretServiceCipher.h"

#include <QTest>

#include <openssl/bn.h>

namespace {

// Builds the big-endian bytes of the RFC 2409 1024-bit prime minus a small amount. BN_num_bytes
// gives the minimal length, so small amounts still give 128 bytes. The tests use it for p and p -
// 1, which must be refused, and for p - 2, which must be accepted.
QByteArray primeMinus(unsigned long amount)
{
    BIGNUM *prime = BN_get_rfc2409_prime_1024(nullptr);
    BN_sub_word(prime, amount);
    QByteArray bytes(BN_num_bytes(prime), Qt::Uninitialized);
    BN_bn2bin(prime, reinterpret_cast<unsigned char *>(bytes.data()));
    BN_free(prime);
    return bytes;
}

// Both ends of a session, each with the other's public key, as the client and the service are.
struct AgreedPair
{
    SecretServiceCipher client;
    SecretServiceCipher service;

    // The && short-circuits, so the service only agrees when the client already has. Each end
    // takes the other's key, so both derive the same shared key.
    bool agree() { return client.agree(service.publicKey()) && service.agree(client.publicKey()); }
};

} // namespace

class TestSecretServiceCipher final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bothEndsReadEachOther_data();
    void bothEndsReadEachOther();
    void everySecretHasItsOwnIv();
    void keysOutsideTheGroupAreRefused_data();
    void keysOutsideTheGroupAreRefused();
    void damagedSecretsAreRefused_data();
    void damagedSecretsAreRefused();
};

void TestSecretServiceCipher::bothEndsReadEachOther_data()
{
    QTest::addColumn<QByteArray>("plain");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte short of a block") << QByteArray(15, 'a');
    QTest::newRow("one block") << QByteArray(16, 'b');
    QTest::newRow("binary with NUL") << QByteArray("\x00\xff\x10\x10", 4);
    QTest::newRow("64 KiB") << QByteArray(64 * 1024, 'x');
}

void TestSecretServiceCipher::bothEndsReadEachOther()
{
    QFETCH(QByteArray, plain);

    AgreedPair pair;
    QVERIFY(!pair.client.publicKey().isEmpty());
    // 128 bytes is the size of the 1024-bit prime, so a public key never needs more.
    QVERIFY(pair.client.publicKey().size() <= 128);
    QVERIFY(pair.agree());
    const auto sealed = pair.client.encrypt(plain);
    QVERIFY(sealed.has_value());
    QCOMPARE(sealed->iv.size(), 16);
    // PKCS#7 always pads, by a whole block when the secret fills its last one.
    QCOMPARE(sealed->data.size(), (plain.size() / 16 + 1) * 16);
    QCOMPARE(pair.service.decrypt(sealed->iv, sealed->data), std::optional(plain));

    // A session of other keys reads nothing of it.
    AgreedPair other;
    QVERIFY(other.agree());
    // Comparing with != accepts either outcome of the wrong key: a padding failure that gives
    // nullopt, or bytes that differ from the secret.
    QVERIFY(other.service.decrypt(sealed->iv, sealed->data) != std::optional(plain));
}

void TestSecretServiceCipher::everySecretHasItsOwnIv()
{
    AgreedPair pair;
    QVERIFY(pair.agree());
    const QByteArray plain("eap-password");
    const auto first = pair.client.encrypt(plain);
    const auto second = pair.client.encrypt(plain);
    QVERIFY(first && second);
    // The same secret sealed twice must differ in both IV and ciphertext, so equal secrets cannot
    // be spotted by their sealed form.
    QVERIFY(first->iv != second->iv);
    QVERIFY(first->data != second->data);
}

void TestSecretServiceCipher::keysOutsideTheGroupAreRefused_data()
{
    QTest::addColumn<QByteArray>("peerKey");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("zero") << QByteArray(1, '\0');
    QTest::newRow("one") << QByteArray(1, '\1');
    // A 128-byte value of one must be refused like the one-byte form, so leading zero bytes must
    // not change how the key is judged.
    QTest::newRow("one, padded") << QByteArray(127, '\0') + QByteArray(1, '\1');
    QTest::newRow("p - 1") << primeMinus(1);
    QTest::newRow("p") << primeMinus(0);
    // 129 bytes is longer than the 128-byte prime, so the value cannot lie below p.
    QTest::newRow("longer than the prime") << QByteArray(129, '\x7f');
}

void TestSecretServiceCipher::keysOutsideTheGroupAreRefused()
{
    QFETCH(QByteArray, peerKey);

    SecretServiceCipher cipher;
    QVERIFY(!cipher.agree(peerKey));
    QVERIFY(!cipher.isReady());
    QVERIFY(!cipher.encrypt("secret").has_value());
    // A refused key must leave the cipher able to agree later with a valid key, here p - 2.
    QVERIFY(cipher.agree(primeMinus(2)));
}

void TestSecretServiceCipher::damagedSecretsAreRefused_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<int>("ivSize");
    QTest::addColumn<int>("dataSize");

    // Cutting a one-block secret to its first block leaves its last byte as the padding.
    QTest::newRow("padding of zero") << QByteArray(15, 'a') + QByteArray(1, '\0') << 16 << 16;
    // The last byte 0x11 is 17, more than the 16 bytes of a block, so the padding cannot be valid.
    QTest::newRow("padding longer than a block") << QByteArray(15, 'a') + QByteArray(1, '\x11') << 16 << 16;
    QTest::newRow("short IV") << QByteArray("secret") << 15 << 16;
    QTest::newRow("not whole blocks") << QByteArray("secret") << 16 << 15;
    // Keeping no data at all must also fail rather than decrypt to an empty secret.
    QTest::newRow("no data") << QByteArray("secret") << 16 << 0;
}

void TestSecretServiceCipher::damagedSecretsAreRefused()
{
    QFETCH(QByteArray, plain);
    QFETCH(int, ivSize);
    QFETCH(int, dataSize);

    AgreedPair pair;
    QVERIFY(pair.agree());
    const auto sealed = pair.client.encrypt(plain);
    QVERIFY(sealed.has_value());
    // Each damaged row must give nullopt: an IV or data cut to the given size, or a single block
    // whose last byte is not valid padding.
    QCOMPARE(pair.service.decrypt(sealed->iv.left(ivSize), sealed->data.left(dataSize)), std::nullopt);
}

QTEST_GUILESS_MAIN(TestSecretServiceCipher)
#include "tst_secretservicecipher.moc"
