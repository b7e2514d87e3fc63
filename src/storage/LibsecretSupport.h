#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <libsecret/secret.h>
#include <memory>
#include <optional>

// What the keychain's synchronous and asynchronous sides share over libsecret: this
// application's schema, and owning wrappers of libsecret's values.
namespace LibsecretSupport {

using Attributes = QMap<QString, QString>;

// Every attribute an item of this application may carry; searches may name any subset. Items
// carry "xdg:schema", which limits every search to this application's items.
const SecretSchema &applicationSchema();

struct ErrorDeleter
{
    void operator()(GError *error) const { g_error_free(error); }
};
using ErrorPointer = std::unique_ptr<GError, ErrorDeleter>;

struct HashTableDeleter
{
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};
using HashTablePointer = std::unique_ptr<GHashTable, HashTableDeleter>;

struct ValueDeleter
{
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
using ValuePointer = std::unique_ptr<SecretValue, ValueDeleter>;

template <typename Object>
std::shared_ptr<Object> adoptObject(Object *object)
{
    return std::shared_ptr<Object>(object, [](Object *owned) {
        if (owned)
            g_object_unref(owned);
    });
}

HashTablePointer toHashTable(const Attributes &attributes);
Attributes fromHashTable(GHashTable *table);
ValuePointer toSecretValue(const QByteArray &secret);
std::optional<QByteArray> fromSecretValue(SecretValue *value);

// Logs why a call failed. libsecret's and GDBus's messages name buses, paths and D-Bus errors,
// never the secret or the attribute values of a call.
void logFailure(const char *what, const GError *error);

} // namespace LibsecretSupport
