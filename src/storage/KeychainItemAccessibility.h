#pragma once

#include <QLatin1StringView>

#include <optional>

// When a keychain item may be read. The Secret Service has no such levels (an item is readable
// while its collection is unlocked), so the level is kept as an attribute of the item: it is written
// with the item, matched by queries that name one, and read back by accessibilityOfItem().
enum class KeychainItemAccessibility {
    afterFirstUnlock,
    afterFirstUnlockThisDeviceOnly,
    always,
    whenPasscodeSetThisDeviceOnly,
    alwaysThisDeviceOnly,
    whenUnlocked,
    whenUnlockedThisDeviceOnly,
};

namespace KeychainItemAccessibilities {

// The attribute text of a level: its case name ("whenUnlocked").
QLatin1StringView attributeValue(KeychainItemAccessibility accessibility);

std::optional<KeychainItemAccessibility> fromAttributeValue(QLatin1StringView text);

} // namespace KeychainItemAccessibilities
