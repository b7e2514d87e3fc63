#include "storage/SecretServiceCipher.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace {

constexpr int primeBytes = 128;
constexpr int blockBytes = 16;
constexpr int digestBytes = 32;

struct ContextDeleter
{
    void operator()(BN_CTX *context) const { BN_CTX_free(context); }
};
using Context = std::unique_ptr<BN_CTX, ContextDeleter>;

struct NumberDeleter
{
    void operator()(BIGNUM *number) const { BN_clear_free(number); }
};
using Number = std::unique_ptr<BIGNUM, NumberDeleter>;

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

Number prime()
{
    return Number(BN_get_rfc2409_prime_1024(nullptr));
}

// HKDF-SHA256 with the default salt (a digest's length of zeros) and no info, as the service does.
bool deriveKey(const unsigned char *secret, std::size_t secretSize, std::array<unsigned char, 16> &key)
{
    const std::array<unsigned char, digestBytes> salt{};
    std::array<unsigned char, digestBytes> pseudoRandomKey{};
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), salt.data(), salt.size(), secret, secretSize, pseudoRandomKey.data(), &size))
        return false;
    const unsigned char firstBlock = 1;
    std::array<unsigned char, digestBytes> output{};
    const bool expanded = HMAC(EVP_sha256(), pseudoRandomKey.data(), static_cast<int>(pseudoRandomKey.size()),
                               &firstBlock, 1, output.data(), &size) != nullptr;
    std::copy_n(output.begin(), key.size(), key.begin());
    OPENSSL_cleanse(pseudoRandomKey.data(), pseudoRandomKey.size());
    OPENSSL_cleanse(output.data(), output.size());
    return expanded;
}

} // namespace

void SecretServiceCipher::BigNumberDeleter::operator()(BigNumber *number) const
{
    BN_clear_free(number);
}

SecretServiceCipher::SecretServiceCipher()
{
    const Number modulus = prime();
    const Number generator(BN_new());
    const Number bound(BN_dup(modulus.get()));
    const Number publicKey(BN_new());
    const Context context(BN_CTX_new());
    m_privateKey.reset(BN_secure_new());
    if (!modulus || !generator || !bound || !publicKey || !context || !m_privateKey)
        return;
    BN_set_flags(m_privateKey.get(), BN_FLG_CONSTTIME);
    // A private key in [1, p - 2].
    const bool generated =
        BN_set_word(generator.get(), 2) && BN_sub_word(bound.get(), 2) &&
        BN_priv_rand_range(m_privateKey.get(), bound.get()) && BN_add_word(m_privateKey.get(), 1) &&
        BN_mod_exp(publicKey.get(), generator.get(), m_privateKey.get(), modulus.get(), context.get());
    if (!generated)
        return;
    m_publicKey.resize(BN_num_bytes(publicKey.get()));
    BN_bn2bin(publicKey.get(), reinterpret_cast<unsigned char *>(m_publicKey.data()));
}

SecretServiceCipher::~SecretServiceCipher()
{
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

bool SecretServiceCipher::agree(const QByteArray &peerPublicKey)
{
    m_ready = false;
    if (m_publicKey.isEmpty() || peerPublicKey.isEmpty() || peerPublicKey.size() > primeBytes)
        return false;
    const Number modulus = prime();
    const Number peer(BN_bin2bn(reinterpret_cast<const unsigned char *>(peerPublicKey.constData()),
                                static_cast<int>(peerPublicKey.size()), nullptr));
    const Number upper(BN_dup(modulus.get()));
    const Number shared(BN_secure_new());
    const Context context(BN_CTX_new());
    if (!modulus || !peer || !upper || !shared || !context || !BN_sub_word(upper.get(), 1))
        return false;
    // 1, p - 1 and anything outside the group would force a guessable secret.
    if (BN_cmp(peer.get(), BN_value_one()) <= 0 || BN_cmp(peer.get(), upper.get()) >= 0)
        return false;
    if (!BN_mod_exp(shared.get(), peer.get(), m_privateKey.get(), modulus.get(), context.get()))
        return false;
    std::array<unsigned char, primeBytes> secret{};
    const bool derived = BN_bn2binpad(shared.get(), secret.data(), primeBytes) == primeBytes &&
                         deriveKey(secret.data(), secret.size(), m_key);
    OPENSSL_cleanse(secret.data(), secret.size());
    m_ready = derived;
    return derived;
}

std::optional<SecretServiceCipher::Sealed> SecretServiceCipher::encrypt(const QByteArray &plain) const
{
    if (!m_ready)
        return std::nullopt;
    Sealed sealed{QByteArray(blockBytes, Qt::Uninitialized),
                  QByteArray(plain.size() + blockBytes, Qt::Uninitialized)};
    auto *const iv = reinterpret_cast<unsigned char *>(sealed.iv.data());
    auto *const out = reinterpret_cast<unsigned char *>(sealed.data.data());
    const CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    const bool encrypted =
        context && RAND_bytes(iv, blockBytes) == 1 &&
        EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, m_key.data(), iv) == 1 &&
        EVP_EncryptUpdate(context.get(), out, &written,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten) == 1;
    if (!encrypted)
        return std::nullopt;
    sealed.data.truncate(written + finalWritten);
    return sealed;
}

std::optional<QByteArray> SecretServiceCipher::decrypt(const QByteArray &iv, const QByteArray &data) const
{
    if (!m_ready || iv.size() != blockBytes || data.isEmpty() || data.size() % blockBytes != 0)
        return std::nullopt;
    QByteArray plain(data.size(), Qt::Uninitialized);
    auto *const out = reinterpret_cast<unsigned char *>(plain.data());
    const CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finalWritten = 0;
    const bool decrypted = context &&
                           EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, m_key.data(),
                                              reinterpret_cast<const unsigned char *>(iv.constData())) == 1 &&
                           EVP_DecryptUpdate(context.get(), out, &written,
                                             reinterpret_cast<const unsigned char *>(data.constData()),
                                             static_cast<int>(data.size())) == 1 &&
                           EVP_DecryptFinal_ex(context.get(), out + written, &finalWritten) == 1;
    if (!decrypted) {
        OPENSSL_cleanse(plain.data(), static_cast<std::size_t>(plain.size()));
        return std::nullopt;
    }
    plain.truncate(written + finalWritten);
    return plain;
}
