/*
 * Saves and loads the profile's fields under one settings group, each field under its own key.
 * load reads every key even when it is absent, and decides whether a profile exists by
 * serverAddress alone. save writes all the fields and then syncs.
 */
#include "vpn/VPNProfile.h"

#include <QSettings>

namespace {

const QString groupName = QStringLiteral("VPNProfile");

} // namespace

std::optional<VPNProfile> VPNProfile::load(QSettings &settings)
{
    settings.beginGroup(groupName);
    // Presence hinges on serverAddress only. A group with other keys but no serverAddress loads as
    // no profile, while one with serverAddress but lacking other keys loads with empty strings and
    // false flags.
    const bool present = settings.contains(QStringLiteral("serverAddress"));
    VPNProfile profile;
    profile.serverAddress = settings.value(QStringLiteral("serverAddress")).toString();
    profile.remoteIdentifier = settings.value(QStringLiteral("remoteIdentifier")).toString();
    profile.localIdentifier = settings.value(QStringLiteral("localIdentifier")).toString();
    profile.username = settings.value(QStringLiteral("username")).toString();
    profile.passwordReference = settings.value(QStringLiteral("passwordReference")).toByteArray();
    profile.localizedDescription = settings.value(QStringLiteral("localizedDescription")).toString();
    profile.onDemandEnabled = settings.value(QStringLiteral("onDemandEnabled")).toBool();
    profile.isEnabled = settings.value(QStringLiteral("isEnabled")).toBool();
    // The group is closed before either return, so the settings' group stack is left as it was
    // found.
    settings.endGroup();
    if (!present) {
        return std::nullopt;
    }
    return profile;
}

void VPNProfile::save(QSettings &settings) const
{
    settings.beginGroup(groupName);
    settings.setValue(QStringLiteral("serverAddress"), serverAddress);
    settings.setValue(QStringLiteral("remoteIdentifier"), remoteIdentifier);
    settings.setValue(QStringLiteral("localIdentifier"), localIdentifier);
    settings.setValue(QStringLiteral("username"), username);
    settings.setValue(QStringLiteral("passwordReference"), passwordReference);
    settings.setValue(QStringLiteral("localizedDescription"), localizedDescription);
    settings.setValue(QStringLiteral("onDemandEnabled"), onDemandEnabled);
    settings.setValue(QStringLiteral("isEnabled"), isEnabled);
    settings.endGroup();
    // sync writes the values to storage right away, so a reader of the same settings in another
    // process sees them at once.
    settings.sync();
}
