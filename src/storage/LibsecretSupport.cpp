/*
 * Builds the libsecret schema this application stores its items under, and converts between Qt
 * types and libsecret's C types. Attribute maps go to and from GHashTables of UTF-8 strings, and
 * secrets go to and from SecretValues tagged as raw bytes. Failures from libsecret become one log
 * line, and a cancelled call is reported as no answer in time.
 */
#include "storage/LibsecretSupport.h"

#include "diagnostics/LogService.h"

namespace LibsecretSupport {

namespace {

constexpr auto schemaName = "com.ulvex.vpn.Keychain";
constexpr auto contentType = "application/octet-stream";

} // namespace

const SecretSchema &applicationSchema()
{
    // Built once on first use, and every later call returns the same object. The attributes array
    // past the five names stays zero-initialised, and libsecret takes that as the end of the list.
    static const SecretSchema schema = [] {
        SecretSchema value{};
        value.name = schemaName;
        value.flags = SECRET_SCHEMA_NONE;
        const char *const names[] = {"service", "access_group", "account", "accessibility", "synchronizable"};
        for (std::size_t index = 0; index < std::size(names); ++index)
            value.attributes[index] = {names[index], SECRET_SCHEMA_ATTRIBUTE_STRING};
        return value;
    }();
    return schema;
}

HashTablePointer toHashTable(const Attributes &attributes)
{
    // The table owns both its keys and its values: each is a g_strdup copy that g_free releases
    // with the table, so nothing points into the temporary UTF-8 arrays.
    HashTablePointer table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
        g_hash_table_insert(table.get(), g_strdup(it.key().toUtf8().constData()),
                            g_strdup(it.value().toUtf8().constData()));
    return table;
}

Attributes fromHashTable(GHashTable *table)
{
    Attributes attributes;
    GHashTableIter iterator;
    gpointer key = nullptr;
    gpointer value = nullptr;
    g_hash_table_iter_init(&iterator, table);
    while (g_hash_table_iter_next(&iterator, &key, &value))
        attributes.insert(QString::fromUtf8(static_cast<const char *>(key)),
                          QString::fromUtf8(static_cast<const char *>(value)));
    return attributes;
}

ValuePointer toSecretValue(const QByteArray &secret)
{
    // The data pointer of an empty QByteArray is a valid empty string, never null.
    return ValuePointer(secret_value_new(secret.constData(), secret.size(), contentType));
}

std::optional<QByteArray> fromSecretValue(SecretValue *value)
{
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *data = secret_value_get(value, &length);
    return QByteArray(data, static_cast<qsizetype>(length));
}

void logFailure(const char *what, const GError *error)
{
    const QString reason = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)
                               ? QStringLiteral("no answer in time")
                               : QString::fromUtf8(error ? error->message : "unknown error");
    log(QLatin1StringView(what) + QLatin1StringView(" - ") + reason);
}

} // namespace LibsecretSupport
