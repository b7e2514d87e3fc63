#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <type_traits>

// Readers shared by the wire models. Every reader takes one JSON value and gives the decoded value
// or nothing; none of them throws, whatever the input. The three presence rules of the backend's
// format are built from them:
//   required: missing, null or wrong type fails the model;
//   optional: missing or null is absent, a wrong type fails the model;
//   lenient:  anything that does not decode is absent, the model goes on.
namespace JsonFields {

using Json = nlohmann::json;

// Parses a body without exceptions; a discarded value (is_discarded()) when it is not JSON.
inline Json parse(QByteArrayView body)
{
    return Json::parse(body.cbegin(), body.cend(), nullptr, false);
}

// The value under the key, or nullptr when the object lacks the key or holds null there.
inline const Json *member(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// A JSON integer within signed 64 bits: 1.5, 1e3, "1", true and 2^63 are not.
inline std::optional<qint64> integer(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

inline std::optional<bool> boolean(const Json &value)
{
    if (!value.is_boolean())
        return std::nullopt;
    return value.get<bool>();
}

inline std::optional<QString> string(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const auto &text = value.get_ref<const std::string &>();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An array whose every element decodes with the reader; one bad element fails the whole array.
template <typename Reader>
auto array(const Json &value, Reader read) -> std::optional<QList<typename decltype(read(value))::value_type>>
{
    using Element = typename decltype(read(value))::value_type;
    if (!value.is_array())
        return std::nullopt;
    QList<Element> elements;
    elements.reserve(static_cast<qsizetype>(value.size()));
    for (const auto &item : value) {
        auto element = read(item);
        if (!element)
            return std::nullopt;
        elements.append(std::move(*element));
    }
    return elements;
}

template <typename Reader>
auto required(const Json &object, std::string_view key, Reader read) -> decltype(read(object))
{
    const Json *value = member(object, key);
    if (!value)
        return std::nullopt;
    return read(*value);
}

// Outer nothing: the model fails. Inner nothing: the field is absent.
template <typename Reader>
auto optional(const Json &object, std::string_view key, Reader read) -> std::optional<decltype(read(object))>
{
    using Field = decltype(read(object));
    const Json *value = member(object, key);
    if (!value)
        return Field{};
    auto decoded = read(*value);
    if (!decoded)
        return std::nullopt;
    return decoded;
}

template <typename Reader>
auto lenient(const Json &object, std::string_view key, Reader read) -> decltype(read(object))
{
    return required(object, key, read);
}

// Parses the body and decodes it with Model::fromJson.
template <typename Model>
std::optional<Model> decode(QByteArrayView body)
{
    const Json document = parse(body);
    if (document.is_discarded())
        return std::nullopt;
    return Model::fromJson(document);
}

// Text of a value, never throwing: text that is not UTF-8 is replaced, not refused.
inline QByteArray dump(const Json &value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

inline std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace JsonFields
