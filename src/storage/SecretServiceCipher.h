#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>

using BigNumber = struct bignum_st;

// The Secret Service's encrypted session ("dh-ietf1024-sha256-aes128-cbc-pkcs7"): a
// Diffie-Hellman agreement in the 1024-bit MODP group of RFC 2409, HKDF-SHA256 of the shared secret
// (no salt, no info) to a 128-bit key, and AES-128-CBC with PKCS#7 padding under a fresh IV per
// secret. Without it every secret would cross the session bus in the clear, readable by any
// process that can watch the bus.
class SecretServiceCipher final
{
    Q_DISABLE_COPY_MOVE(SecretServiceCipher)

public:
    static constexpr auto algorithm = "dh-ietf1024-sha256-aes128-cbc-pkcs7";

    struct Sealed
    {
        QByteArray iv;
        QByteArray data;
    };

    // Makes a fresh key pair; publicKey() is empty when that failed.
    SecretServiceCipher();
    ~SecretServiceCipher();

    // Big-endian, without leading zeros, as the service expects it.
    QByteArray publicKey() const { return m_publicKey; }

    // Derives the session key from the service's public key; false for a key outside the group.
    bool agree(const QByteArray &peerPublicKey);
    bool isReady() const { return m_ready; }

    std::optional<Sealed> encrypt(const QByteArray &plain) const;
    // Nothing for a wrong IV size, a broken length or bad padding.
    std::optional<QByteArray> decrypt(const QByteArray &iv, const QByteArray &data) const;

private:
    struct BigNumberDeleter
    {
        void operator()(BigNumber *number) const;
    };

    std::unique_ptr<BigNumber, BigNumberDeleter> m_privateKey;
    QByteArray m_publicKey;
    std::array<unsigned char, 16> m_key{};
    bool m_ready = false;
};
