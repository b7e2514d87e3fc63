/*
 * Names each libcrypto function the encrypted session needs in one list macro, which is expanded
 * twice. Here it becomes one null-initialized function-pointer member per name, typed from
 * OpenSSL's own declaration. In LibCrypto.cpp, load() expands it again to resolve each name from
 * the loaded library and to refuse the whole object if any name is missing. An object returned by
 * instance() therefore has every member set, and callers call through the pointers, as in
 * crypto->HMAC(...). The included OpenSSL headers are needed only for the declarations the types
 * come from and for OPENSSL_VERSION_MAJOR, which chooses the library file to load.
 */
#pragma once

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

// The functions of OpenSSL's libcrypto the keyring's encrypted session uses.
#define ULVEX_LIBCRYPTO_FUNCTIONS(F)                                                                         \
    F(BN_CTX_new)                                                                                            \
    F(BN_CTX_free)                                                                                           \
    F(BN_new)                                                                                                \
    F(BN_secure_new)                                                                                         \
    F(BN_dup)                                                                                                \
    F(BN_clear_free)                                                                                         \
    F(BN_set_flags)                                                                                          \
    F(BN_set_word)                                                                                           \
    F(BN_add_word)                                                                                           \
    F(BN_sub_word)                                                                                           \
    F(BN_cmp)                                                                                                \
    F(BN_value_one)                                                                                          \
    F(BN_num_bits)                                                                                           \
    F(BN_bin2bn)                                                                                             \
    F(BN_bn2bin)                                                                                             \
    F(BN_bn2binpad)                                                                                          \
    F(BN_priv_rand_range)                                                                                    \
    F(BN_mod_exp)                                                                                            \
    F(BN_get_rfc2409_prime_1024)                                                                             \
    F(HMAC)                                                                                                  \
    F(EVP_sha256)                                                                                            \
    F(EVP_aes_128_cbc)                                                                                       \
    F(EVP_CIPHER_CTX_new)                                                                                    \
    F(EVP_CIPHER_CTX_free)                                                                                   \
    F(EVP_EncryptInit_ex)                                                                                    \
    F(EVP_EncryptUpdate)                                                                                     \
    F(EVP_EncryptFinal_ex)                                                                                   \
    F(EVP_DecryptInit_ex)                                                                                    \
    F(EVP_DecryptUpdate)                                                                                     \
    F(EVP_DecryptFinal_ex)                                                                                   \
    F(RAND_bytes)                                                                                            \
    F(OPENSSL_cleanse)

// libcrypto, loaded when the first encrypted session is made rather than linked. Linked, its symbol
// tables and relocated data were 1.4 MiB of the program before its first frame, for a session a first
// start never opens; Qt's TLS loads the same library later, and the two then share it.
class LibCrypto final
{
public:
    // Loaded once for the whole run; null when the library or one of its functions is missing.
    static const LibCrypto *instance();

// decltype(&::name) takes the type from the OpenSSL declaration, so each pointer matches the
// header's signature exactly. The leading :: names the global function rather than the member of
// the same name being declared.
#define ULVEX_LIBCRYPTO_MEMBER(name) decltype(&::name) name = nullptr;
    // Adding a function takes one F(...) line in the list, provided an included header declares
    // it. The function then gets a member here and is resolved, and required, by load().
    ULVEX_LIBCRYPTO_FUNCTIONS(ULVEX_LIBCRYPTO_MEMBER)
#undef ULVEX_LIBCRYPTO_MEMBER
};
