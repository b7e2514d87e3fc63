#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QSettings;

// The client's one IKEv2 profile, whichever backend runs the tunnel. It is kept (without any
// secret) in the client's settings, so a later run and a restarted tunnel service get the same
// connection back; each backend turns it into its service's own form.
struct VPNProfile final
{
    QString serverAddress;
    QString remoteIdentifier;
    QString localIdentifier;
    QString username;
    QByteArray passwordReference;
    QString localizedDescription;
    bool onDemandEnabled = false;
    bool isEnabled = false;

    static std::optional<VPNProfile> load(QSettings &settings);
    void save(QSettings &settings) const;

    friend bool operator==(const VPNProfile &, const VPNProfile &) = default;
};
