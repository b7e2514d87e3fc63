/*
 * Implements the Secret Service's dh-ietf1024-sha256-aes128-cbc-pkcs7 session through the
 * functions LibCrypto exposes. The constructor draws a private key and computes the public one.
 * agree() turns the service's public key into a shared secret and then a 16-byte AES key. Only
 * after it succeeds do encrypt() and decrypt() run. Big numbers are freed with clearing, and
 * temporary key buffers are cleansed.
 */
#include "storage/SecretServiceCipher.h"

#include "storage/LibCrypto.h"

namespace {

// Called only once the library has loaded: the constructor checks, and everything else starts from its
// key pair.
const LibCrypto &crypto()
{
    return *LibCrypto::instance();
}

// Sizes in bytes: the 1024-bit prime takes 128, an AES block or IV takes 16, and a SHA-256 digest
// takes 32.
constexpr int primeBytes = 128;
constexpr int blockBytes = 16;
constexpr int digestBytes = 32;

struct ContextDeleter
{
    void operator()(BN_CTX *context) const { crypto().BN_CTX_free(context); }
};
using Context = std::unique_ptr<BN_CTX, ContextDeleter>;

struct NumberDeleter
{
    void operator()(BIGNUM *number) const { crypto().BN_clear_free(number); }
};
using Number = std::unique_ptr<BIGNUM, NumberDeleter>;

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { crypto().EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Each call allocates a fresh copy of the group's prime, owned by the caller; it is null if
// allocation fails.
Number prime()
{
    return Number(crypto().BN_get_rfc2409_prime_1024(nullptr));
}

// HKDF-SHA256 with the default salt (a digest's length of zeros) and no info, as the service does.
bool deriveKey(const unsigned char *secret, std::size_t secretSize, std::array<unsigned char, 16> &key)
{
    // Extract step: PRK = HMAC(32 zero bytes, secret). The expand step needs only its first block,
    // T(1) = HMAC(PRK, 0x01), because 16 key bytes fit in one 32-byte block; the other 16 output
    // bytes are discarded.
    const std::array<unsigned char, digestBytes> salt{};
    std::array<unsigned char, digestBytes> pseudoRandomKey{};
    unsigned int size = 0;
    if (!crypto().HMAC(crypto().EVP_sha256(), salt.data(), salt.size(), secret, secretSize,
                       pseudoRandomKey.data(), &size))
        return false;
    const unsigned char firstBlock = 1;
    std::array<unsigned char, digestBytes> output{};
    const bool expanded =
        crypto().HMAC(crypto().EVP_sha256(), pseudoRandomKey.data(), static_cast<int>(pseudoRandomKey.size()),
                      &firstBlock, 1, output.data(), &size) != nullptr;
    // The key is copied even when expansion failed, but the false return stops agree() from
    // marking the cipher ready.
    std::copy_n(output.begin(), key.size(), key.begin());
    crypto().OPENSSL_cleanse(pseudoRandomKey.data(), pseudoRandomKey.size());
    crypto().OPENSSL_cleanse(output.data(), output.size());
    return expanded;
}

} // namespace

void SecretServiceCipher::BigNumberDeleter::operator()(BigNumber *number) const
{
    crypto().BN_clear_free(number);
}

SecretServiceCipher::SecretServiceCipher()
{
    if (!LibCrypto::instance())
        return;
    // Any step that fails leaves m_publicKey empty, and open() reads that as no session being
    // possible.
    const Number modulus = prime();
    const Number generator(crypto().BN_new());
    const Number bound(crypto().BN_dup(modulus.get()));
    const Number publicKey(crypto().BN_new());
    const Context context(crypto().BN_CTX_new());
    m_privateKey.reset(crypto().BN_secure_new());
    if (!modulus || !generator || !bound || !publicKey || !context || !m_privateKey)
        return;
    // Marks the exponent for constant-time modular exponentiation. Below, bound becomes p - 2,
    // BN_priv_rand_range picks from [0, p - 3], adding one shifts that by one, and the public key
    // is 2^x mod p.
    crypto().BN_set_flags(m_privateKey.get(), BN_FLG_CONSTTIME);
    // A private key in [1, p - 2].
    const bool generated = crypto().BN_set_word(generator.get(), 2) && crypto().BN_sub_word(bound.get(), 2) &&
                           crypto().BN_priv_rand_range(m_privateKey.get(), bound.get()) &&
                           crypto().BN_add_word(m_privateKey.get(), 1) &&
                           crypto().BN_mod_exp(publicKey.get(), generator.get(), m_privateKey.get(),
                                               modulus.get(), context.get());
    if (!generated)
        return;
    // Minimal big-endian length: a 1024-bit value takes (1024 + 7) / 8 = 128 bytes, while a
    // 1016-bit value takes 127.
    m_publicKey.resize((crypto().BN_num_bits(publicKey.get()) + 7) / 8);
    crypto().BN_bn2bin(publicKey.get(), reinterpret_cast<unsigned char *>(m_publicKey.data()));
}

SecretServiceCipher::~SecretServiceCipher()
{
    if (!m_publicKey.isEmpty())
        crypto().OPENSSL_cleanse(m_key.data(), m_key.size());
}

bool SecretServiceCipher::agree(const QByteArray &peerPublicKey)
{
    m_ready = false;
    // Readiness is cleared first, so a failed agreement leaves no earlier key usable. A peer key
    // longer than 128 bytes cannot be below p and is rejected before conversion.
    if (m_publicKey.isEmpty() || peerPublicKey.isEmpty() || peerPublicKey.size() > primeBytes)
        return false;
    const Number modulus = prime();
    const Number peer(crypto().BN_bin2bn(reinterpret_cast<const unsigned char *>(peerPublicKey.constData()),
                                         static_cast<int>(peerPublicKey.size()), nullptr));
    const Number upper(crypto().BN_dup(modulus.get()));
    const Number shared(crypto().BN_secure_new());
    const Context context(crypto().BN_CTX_new());
    if (!modulus || !peer || !upper || !shared || !context || !crypto().BN_sub_word(upper.get(), 1))
        return false;
    // 1, p - 1 and anything outside the group would force a guessable secret.
    if (crypto().BN_cmp(peer.get(), crypto().BN_value_one()) <= 0 ||
        crypto().BN_cmp(peer.get(), upper.get()) >= 0)
        return false;
    // shared = peer^x mod p, using the private key drawn in the constructor.
    if (!crypto().BN_mod_exp(shared.get(), peer.get(), m_privateKey.get(), modulus.get(), context.get()))
        return false;
    std::array<unsigned char, primeBytes> secret{};
    // The shared value is left-padded to exactly 128 bytes before hashing, so one with 127
    // significant bytes gains a leading zero; any other width returns false.
    const bool derived = crypto().BN_bn2binpad(shared.get(), secret.data(), primeBytes) == primeBytes &&
                         deriveKey(secret.data(), secret.size(), m_key);
    crypto().OPENSSL_cleanse(secret.data(), secret.size());
    m_ready = derived;
    return derived;
}

std::optional<SecretServiceCipher::Sealed> SecretServiceCipher::encrypt(const QByteArray &plain) const
{
    if (!m_ready)
        return std::nullopt;
    // PKCS#7 adds 1 to 16 bytes, so plain.size() + 16 always suffices: 20 bytes encrypt to 32, 16
    // bytes to 32 (a whole padding block), and an empty secret to 16.
    Sealed sealed{QByteArray(blockBytes, Qt::Uninitialized),
                  QByteArray(plain.size() + blockBytes, Qt::Uninitialized)};
    auto *const iv = reinterpret_cast<unsigned char *>(sealed.iv.data());
    auto *const out = reinterpret_cast<unsigned char *>(sealed.data.data());
    const CipherContext context(crypto().EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    // A fresh random IV is drawn per call, so equal secrets produce different ciphertexts.
    const bool encrypted =
        context && crypto().RAND_bytes(iv, blockBytes) == 1 &&
        crypto().EVP_EncryptInit_ex(context.get(), crypto().EVP_aes_128_cbc(), nullptr, m_key.data(), iv) ==
            1 &&
        crypto().EVP_EncryptUpdate(context.get(), out, &written,
                                   reinterpret_cast<const unsigned char *>(plain.constData()),
                                   static_cast<int>(plain.size())) == 1 &&
        crypto().EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten) == 1;
    if (!encrypted)
        return std::nullopt;
    sealed.data.truncate(written + finalWritten);
    return sealed;
}

std::optional<QByteArray> SecretServiceCipher::decrypt(const QByteArray &iv, const QByteArray &data) const
{
    // The ciphertext must be a non-empty whole number of blocks, since even an empty plaintext
    // encrypts to one block.
    if (!m_ready || iv.size() != blockBytes || data.isEmpty() || data.size() % blockBytes != 0)
        return std::nullopt;
    // Removing padding only shrinks the output, so data.size() bytes are enough; for example, 32
    // bytes of ciphertext with 12 bytes of padding yield 20.
    QByteArray plain(data.size(), Qt::Uninitialized);
    auto *const out = reinterpret_cast<unsigned char *>(plain.data());
    const CipherContext context(crypto().EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    const bool decrypted =
        context &&
        crypto().EVP_DecryptInit_ex(context.get(), crypto().EVP_aes_128_cbc(), nullptr, m_key.data(),
                                    reinterpret_cast<const unsigned char *>(iv.constData())) == 1 &&
        crypto().EVP_DecryptUpdate(context.get(), out, &written,
                                   reinterpret_cast<const unsigned char *>(data.constData()),
                                   static_cast<int>(data.size())) == 1 &&
        crypto().EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten) == 1;
    if (!decrypted) {
        // A failed padding check can leave partly decrypted bytes in the buffer, so they are wiped
        // before it is dropped.
        crypto().OPENSSL_cleanse(plain.data(), static_cast<std::size_t>(plain.size()));
        return std::nullopt;
    }
    plain.truncate(written + finalWritten);
    return plain;
}
