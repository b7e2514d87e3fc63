/*
 * Implements the keychain as Secret Service items. Every operation opens its own session with the
 * wrapper's timeout, searches by an attribute map built by serviceQuery() or baseQuery(), and acts
 * on the matches, so calls share no state. Typed setters go through setObject(), which converts a
 * QVariant to JSON and wraps it in a one-element array, or through setData() for raw bytes. Typed
 * getters go back through dataValue(), decodeObject() and a type check. A failed session or search
 * (nullopt) and an empty result both read as nothing, and as false for writes and deletes.
 */
#include "storage/KeychainWrapper.h"

#include "storage/SecretServiceSession.h"

#include <QStringDecoder>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

// Every item is written with these attribute names and searched by them, so renaming one leaves
// items already stored under the old name matching no query.
const QString serviceAttribute = QStringLiteral("service");
const QString accessGroupAttribute = QStringLiteral("access_group");
const QString accountAttribute = QStringLiteral("account");
const QString accessibilityAttribute = QStringLiteral("accessibility");
const QString synchronizableAttribute = QStringLiteral("synchronizable");

// Deep enough for any value this application writes, shallow enough for the stack.
constexpr int maximumObjectDepth = 64;

// Declared ahead because it and the list and map helpers call one another recursively.
std::optional<nlohmann::json> jsonFromVariant(const QVariant &value, int depth);

// Encodes each element one level deeper. If any element cannot be encoded, the whole list fails,
// so nothing partial is ever stored.
std::optional<nlohmann::json> jsonFromList(const QVariantList &list, int depth)
{
    auto array = nlohmann::json::array();
    for (const QVariant &element : list) {
        auto encoded = jsonFromVariant(element, depth + 1);
        if (!encoded)
            return std::nullopt;
        array.push_back(std::move(*encoded));
    }
    return array;
}

// Works like jsonFromList for a map's values, all or nothing.
std::optional<nlohmann::json> jsonFromMap(const QVariantMap &map, int depth)
{
    auto object = nlohmann::json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        auto encoded = jsonFromVariant(it.value(), depth + 1);
        if (!encoded)
            return std::nullopt;
        object[it.key().toStdString()] = std::move(*encoded);
    }
    return object;
}

// depth is 0 for the top value and grows by one per enclosing list or map. With the limit at 64, a
// value nested inside 65 containers makes the whole encoding fail.
std::optional<nlohmann::json> jsonFromVariant(const QVariant &value, int depth)
{
    if (depth > maximumObjectDepth)
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        // An invalid QVariant and a null pointer both become JSON null.
        return nlohmann::json(nullptr);
    case QMetaType::Bool:
        return nlohmann::json(value.toBool());
    // 32-bit signed, 32-bit unsigned and signed 64-bit values all fit in qint64, so they are
    // stored as one integer kind.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return nlohmann::json(value.toLongLong());
    case QMetaType::ULongLong:
        // Only unsigned values above qint64's maximum are refused: 9223372036854775808 fails,
        // while 9223372036854775807 passes. Every stored integer therefore reads back as a
        // LongLong.
        if (value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return nlohmann::json(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        // NaN and the infinities have no JSON form, so such a value is refused rather than
        // written.
        if (!std::isfinite(value.toDouble()))
            return std::nullopt;
        return nlohmann::json(value.toDouble());
    case QMetaType::QString:
        return nlohmann::json(value.toString().toStdString());
    // A string list becomes a JSON array of strings through toList(), so it reads back as a
    // QVariantList, not a QStringList.
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return jsonFromList(value.toList(), depth);
    case QMetaType::QVariantMap:
        return jsonFromMap(value.toMap(), depth);
    // Any other kind, such as a byte array or a date, makes setObject() return false.
    default:
        return std::nullopt;
    }
}

// Reverses jsonFromVariant with the same depth bound, so a deeply nested stored item cannot
// exhaust the stack while it is read.
std::optional<QVariant> variantFromJson(const nlohmann::json &value, int depth)
{
    if (depth > maximumObjectDepth)
        return std::nullopt;
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return QVariant();
    case nlohmann::json::value_t::boolean:
        return QVariant(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return QVariant(static_cast<qlonglong>(value.get<std::int64_t>()));
    // The parser gives non-negative integers the unsigned kind, so [42] arrives here. Values above
    // qint64's maximum are refused. The rest become LongLong, like negative integers, which is the
    // kind integerValue() requires.
    case nlohmann::json::value_t::number_unsigned:
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(static_cast<qlonglong>(value.get<std::uint64_t>()));
    // A number with a fraction or an exponent, such as [2.5] or [1e3], becomes a Double even when
    // its value is whole.
    case nlohmann::json::value_t::number_float:
        return QVariant(value.get<double>());
    case nlohmann::json::value_t::string:
        return QVariant(QString::fromStdString(value.get_ref<const std::string &>()));
    case nlohmann::json::value_t::array: {
        QVariantList list;
        for (const auto &element : value) {
            auto decoded = variantFromJson(element, depth + 1);
            if (!decoded)
                return std::nullopt;
            list.append(std::move(*decoded));
        }
        return QVariant(list);
    }
    case nlohmann::json::value_t::object: {
        QVariantMap map;
        for (const auto &[name, element] : value.items()) {
            auto decoded = variantFromJson(element, depth + 1);
            if (!decoded)
                return std::nullopt;
            map.insert(QString::fromStdString(name), std::move(*decoded));
        }
        return QVariant(map);
    }
    // Other kinds, such as binary, give nothing.
    default:
        return std::nullopt;
    }
}

// Wraps the value in a one-element array and dumps it compactly with non-ASCII text kept as UTF-8.
// The replace handler turns invalid UTF-8 in a string into U+FFFD instead of letting dump() throw.
QByteArray encodeObject(const nlohmann::json &value)
{
    return QByteArray::fromStdString(
        nlohmann::json::array({value}).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Parses without exceptions, so malformed data yields a discarded value. That value fails the
// array check below, like any other non-array.
std::optional<QVariant> decodeObject(const QByteArray &data)
{
    const auto document = nlohmann::json::parse(data.cbegin(), data.cend(), nullptr, false);
    // Anything other than exactly one element, such as [] or [1,2], is not this wrapper's encoding
    // and reads as nothing.
    if (!document.is_array() || document.size() != 1)
        return std::nullopt;
    return variantFromJson(document.front(), 0);
}

// These are the only numeric kinds variantFromJson produces, so doubleValue() accepts a stored
// integer as well as a double.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

// Only stores its arguments. No session is opened until an operation runs.
KeychainWrapper::KeychainWrapper(QString serviceName, std::optional<QString> accessGroup,
                                 std::chrono::milliseconds timeout)
    : m_serviceName(std::move(serviceName))
    , m_accessGroup(std::move(accessGroup))
    , m_timeout(timeout)
{}

KeychainWrapper::~KeychainWrapper() = default;

bool KeychainWrapper::isAvailable() const
{
    // Opens a session just for this check. The answer can change before the next operation, which
    // opens a session of its own.
    const auto session = SecretServiceSession::open(m_timeout);
    return session && session->defaultCollectionUnlocked();
}

// Selects every item of this service, and of the access group when one is set. Without a group,
// the query does not constrain access_group.
KeychainWrapper::Attributes KeychainWrapper::serviceQuery() const
{
    Attributes query{{serviceAttribute, m_serviceName}};
    if (m_accessGroup)
        query.insert(accessGroupAttribute, *m_accessGroup);
    return query;
}

KeychainWrapper::Attributes KeychainWrapper::baseQuery(const QString &key, Accessibility accessibility,
                                                       bool synchronizable) const
{
    Attributes query = serviceQuery();
    // With no level given, the attribute is left out, so the query matches the key's item whatever
    // level it was stored with.
    if (accessibility)
        query.insert(accessibilityAttribute, KeychainItemAccessibilities::attributeValue(*accessibility));
    query.insert(accountAttribute, key);
    // This attribute is always present, so a synchronizable item and a non-synchronizable item of
    // the same key are separate items.
    query.insert(synchronizableAttribute, synchronizable ? QStringLiteral("true") : QStringLiteral("false"));
    return query;
}

bool KeychainWrapper::hasValue(const QString &key, Accessibility accessibility, bool synchronizable) const
{
    // Fetches the data only to test for it, so it answers false exactly when dataValue() gives
    // nothing.
    return dataValue(key, accessibility, synchronizable).has_value();
}

std::optional<KeychainItemAccessibility> KeychainWrapper::accessibilityOfItem(const QString &key,
                                                                              bool synchronizable) const
{
    const auto session = SecretServiceSession::open(m_timeout);
    // Searches without a level, so the stored level can be read from whichever item matches.
    const auto items =
        session ? session->search(baseQuery(key, std::nullopt, synchronizable), false) : std::nullopt;
    if (!items || items->isEmpty())
        return std::nullopt;
    // When several items match, the first is used. A missing attribute gives empty text, which
    // matches no level and so gives nothing.
    const QString level = items->constFirst().attributes.value(accessibilityAttribute);
    return KeychainItemAccessibilities::fromAttributeValue(QLatin1StringView(level.toLatin1()));
}

QStringList KeychainWrapper::allKeys() const
{
    const auto session = SecretServiceSession::open(m_timeout);
    const auto items = session ? session->search(serviceQuery(), false) : std::nullopt;
    QStringList keys;
    // A failed search and an empty one both give an empty list. A key stored both as
    // synchronizable and not appears twice, because keys are neither sorted nor deduplicated.
    for (const auto &item : items.value_or(QList<SecretServiceSession::Item>()))
        keys.append(item.attributes.value(accountAttribute));
    return keys;
}

std::optional<qint64> KeychainWrapper::integerValue(const QString &key, Accessibility accessibility,
                                                    bool synchronizable) const
{
    const auto value = objectValue(key, accessibility, synchronizable);
    // Only a LongLong counts, so a stored [2.5] or [true] gives nothing rather than a converted
    // value.
    if (!value || value->typeId() != QMetaType::LongLong)
        return std::nullopt;
    return value->toLongLong();
}

std::optional<float> KeychainWrapper::floatValue(const QString &key, Accessibility accessibility,
                                                 bool synchronizable) const
{
    const auto value = doubleValue(key, accessibility, synchronizable);
    if (!value)
        return std::nullopt;
    // Narrows the stored double. A value written by setFloat() was widened exactly, so it comes
    // back unchanged, while other doubles may lose precision.
    return static_cast<float>(*value);
}

std::optional<double> KeychainWrapper::doubleValue(const QString &key, Accessibility accessibility,
                                                   bool synchronizable) const
{
    const auto value = objectValue(key, accessibility, synchronizable);
    // Accepts both numeric kinds, so a stored [3] reads as 3.0.
    if (!value || !isNumber(*value))
        return std::nullopt;
    return value->toDouble();
}

std::optional<bool> KeychainWrapper::boolValue(const QString &key, Accessibility accessibility,
                                               bool synchronizable) const
{
    const auto value = objectValue(key, accessibility, synchronizable);
    if (!value || value->typeId() != QMetaType::Bool)
        return std::nullopt;
    return value->toBool();
}

std::optional<QString> KeychainWrapper::stringValue(const QString &key, Accessibility accessibility,
                                                    bool synchronizable) const
{
    const auto data = dataValue(key, accessibility, synchronizable);
    if (!data)
        return std::nullopt;
    // Uses a fresh decoder for each read. Any invalid byte sequence sets hasError(), so the text
    // is returned only when every byte decoded.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*data);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QVariant> KeychainWrapper::objectValue(const QString &key, Accessibility accessibility,
                                                     bool synchronizable) const
{
    const auto data = dataValue(key, accessibility, synchronizable);
    if (!data)
        return std::nullopt;
    // Data that is not a one-element JSON array, such as most text written by setString(), reads
    // as nothing.
    return decodeObject(*data);
}

std::optional<QByteArray> KeychainWrapper::dataValue(const QString &key, Accessibility accessibility,
                                                     bool synchronizable) const
{
    const auto session = SecretServiceSession::open(m_timeout);
    // Passes true, as dataForPersistentReference() does; these are the two reads that go on to use
    // the item's secret.
    const auto items =
        session ? session->search(baseQuery(key, accessibility, synchronizable), true) : std::nullopt;
    if (!items || items->isEmpty())
        return std::nullopt;
    // The first match wins when several items fit, for example one item per level when no level is
    // given.
    return items->constFirst().secret;
}

std::optional<QByteArray> KeychainWrapper::persistentReference(const QString &key,
                                                               Accessibility accessibility,
                                                               bool synchronizable) const
{
    const auto session = SecretServiceSession::open(m_timeout);
    const auto items =
        session ? session->search(baseQuery(key, accessibility, synchronizable), false) : std::nullopt;
    if (!items || items->isEmpty())
        return std::nullopt;
    // The reference holds the object path as UTF-8 bytes, the same form
    // dataForPersistentReference() compares against.
    return items->constFirst().objectPath.toUtf8();
}

std::optional<QByteArray> KeychainWrapper::dataForPersistentReference(const QByteArray &reference) const
{
    // Only items of this wrapper's service are candidates, so a forged reference reads nothing else.
    const auto session = SecretServiceSession::open(m_timeout);
    const auto items = session ? session->search(serviceQuery(), true) : std::nullopt;
    for (const auto &item : items.value_or(QList<SecretServiceSession::Item>())) {
        // Scans the service's items linearly, comparing bytes exactly. No match, or a failed
        // search, gives nothing.
        if (item.objectPath.toUtf8() == reference)
            return item.secret;
    }
    return std::nullopt;
}

bool KeychainWrapper::setInteger(qint64 value, const QString &key, Accessibility accessibility,
                                 bool synchronizable)
{
    // Stored as a one-element array, so 42 becomes [42] and reads back through integerValue().
    return setObject(QVariant(static_cast<qlonglong>(value)), key, accessibility, synchronizable);
}

bool KeychainWrapper::setFloat(float value, const QString &key, Accessibility accessibility,
                               bool synchronizable)
{
    // Widened to double because the JSON number and the read path use double; floatValue() narrows
    // it back.
    return setObject(QVariant(static_cast<double>(value)), key, accessibility, synchronizable);
}

bool KeychainWrapper::setDouble(double value, const QString &key, Accessibility accessibility,
                                bool synchronizable)
{
    return setObject(QVariant(value), key, accessibility, synchronizable);
}

bool KeychainWrapper::setBool(bool value, const QString &key, Accessibility accessibility,
                              bool synchronizable)
{
    return setObject(QVariant(value), key, accessibility, synchronizable);
}

bool KeychainWrapper::setString(const QString &value, const QString &key, Accessibility accessibility,
                                bool synchronizable)
{
    // Stored as raw UTF-8 bytes rather than JSON, which stringValue() reads back.
    return setData(value.toUtf8(), key, accessibility, synchronizable);
}

bool KeychainWrapper::setObject(const QVariant &value, const QString &key, Accessibility accessibility,
                                bool synchronizable)
{
    // Conversion happens before any session is opened, so an unsupported value fails without
    // touching the service.
    const auto encoded = jsonFromVariant(value, 0);
    if (!encoded)
        return false;
    return setData(encodeObject(*encoded), key, accessibility, synchronizable);
}

bool KeychainWrapper::setData(const QByteArray &value, const QString &key, Accessibility accessibility,
                              bool synchronizable)
{
    const auto session = SecretServiceSession::open(m_timeout);
    if (!session)
        return false;
    // The item of a key is unique whatever its accessibility: adding it again updates it instead.
    const auto existing = session->search(baseQuery(key, std::nullopt, synchronizable), false);
    // A failed search stops here rather than creating an item that might duplicate one the service
    // could not list.
    if (!existing)
        return false;
    // An item of the key exists at some level, so it is updated rather than a second item being
    // added.
    if (!existing->isEmpty())
        return updateData(value, key, accessibility, synchronizable);
    // A new item with no level given is written as whenUnlocked, so every created item carries the
    // accessibility attribute.
    Attributes attributes =
        baseQuery(key, accessibility.value_or(KeychainItemAccessibility::whenUnlocked), synchronizable);
    // The label joins the service name and the key: service "notes" and key "token" give "notes
    // (token)".
    return session->create(attributes, m_serviceName + QStringLiteral(" (") + key + QLatin1Char(')'), value);
}

bool KeychainWrapper::updateData(const QByteArray &value, const QString &key, Accessibility accessibility,
                                 bool synchronizable)
{
    const auto session = SecretServiceSession::open(m_timeout);
    const auto items =
        session ? session->search(baseQuery(key, accessibility, synchronizable), false) : std::nullopt;
    // A failed search or no matching item gives false. Nothing is created here.
    if (!items || items->isEmpty())
        return false;
    bool updated = true;
    // replaceSecret() comes first in the && so that it runs for every item even after one fails.
    // The result is true only when all replacements succeeded.
    for (const auto &item : *items)
        updated = session->replaceSecret(item, value) && updated;
    return updated;
}

bool KeychainWrapper::removeValue(const Key &key, Accessibility accessibility, bool synchronizable)
{
    return removeValue(key.text(), accessibility, synchronizable);
}

bool KeychainWrapper::removeValue(const QString &key, Accessibility accessibility, bool synchronizable)
{
    // Without a level, every level's item of the key is removed.
    return deleteMatching(baseQuery(key, accessibility, synchronizable));
}

bool KeychainWrapper::removeAllKeys()
{
    // Removes every item of the service, and of the access group when one is set, whatever its
    // key, level or synchronizable value.
    return deleteMatching(serviceQuery());
}

bool KeychainWrapper::wipeKeychain()
{
    // The empty query still carries this application's schema, so only its own items match.
    return deleteMatching({});
}

// Removing nothing counts as failure: a failed or empty search returns false before any delete.
bool KeychainWrapper::deleteMatching(const Attributes &query)
{
    const auto session = SecretServiceSession::open(m_timeout);
    const auto items = session ? session->search(query, false) : std::nullopt;
    if (!items || items->isEmpty())
        return false;
    bool removed = true;
    // As in updateData(), remove() runs for every item before the accumulated flag is checked.
    for (const auto &item : *items)
        removed = session->remove(item) && removed;
    return removed;
}
