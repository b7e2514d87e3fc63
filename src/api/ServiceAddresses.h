#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QHostInfo;

// The addresses of the Ulvex service's host, for when its name cannot be resolved: a kill switch
// that holds while the VPN is off lets the service through by address only, and DNS is blocked
// with everything else. The last good resolution is kept in the settings, so a run that starts
// behind the block still knows them. A base URL that is an address needs no resolution.
class ServiceAddresses final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceAddresses)

public:
    static ServiceAddresses &shared();

    QString host() const { return m_host; }
    QStringList addresses() const { return m_addresses; }

    // Resolves the host again; a failed resolution keeps what is known.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    ServiceAddresses();

    void resolved(const QHostInfo &info);

    QString m_host;
    QStringList m_addresses;
    bool m_resolving = false;
};
