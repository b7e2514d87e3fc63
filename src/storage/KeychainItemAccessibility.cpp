/*
 * Maps each accessibility level to the text stored in an item's attribute and back. The enum's
 * underlying value is the index into one table, so the table must list the cases in the enum's
 * order.
 */
#include "storage/KeychainItemAccessibility.h"

#include <array>
#include <cstddef>

namespace KeychainItemAccessibilities {
namespace {

// In the order of the enum's cases.
constexpr std::array<QLatin1StringView, 7> attributeValues{
    QLatin1StringView("afterFirstUnlock"),
    QLatin1StringView("afterFirstUnlockThisDeviceOnly"),
    QLatin1StringView("always"),
    QLatin1StringView("whenPasscodeSetThisDeviceOnly"),
    QLatin1StringView("alwaysThisDeviceOnly"),
    QLatin1StringView("whenUnlocked"),
    QLatin1StringView("whenUnlockedThisDeviceOnly"),
};

} // namespace

QLatin1StringView attributeValue(KeychainItemAccessibility accessibility)
{
    // at() throws std::out_of_range for a value outside the seven cases instead of reading past
    // the table.
    return attributeValues.at(static_cast<std::size_t>(accessibility));
}

std::optional<KeychainItemAccessibility> fromAttributeValue(QLatin1StringView text)
{
    for (std::size_t index = 0; index < attributeValues.size(); ++index) {
        if (attributeValues.at(index) == text)
            return static_cast<KeychainItemAccessibility>(index);
    }
    // Unknown text gives nothing. The comparison is exact and case-sensitive.
    return std::nullopt;
}

} // namespace KeychainItemAccessibilities
