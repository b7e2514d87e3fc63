#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class TunnelManager;

// Which tunnel backend this process uses, decided once, without blocking, and logged with the
// reason:
//   - NetworkManager when it runs and has the strongSwan plugin: the desktop's own way, for a user
//     without root;
//   - else the IKE daemon's control socket (VICI) when it accepts this user, which means root: the
//     way for servers, administrators and the lab;
//   - else none, and a connect tells the user what to install.
// ULVEX_TUNNEL_BACKEND ("networkmanager" or "vici") decides instead, for tests and administrators.
class TunnelBackendChoice final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TunnelBackendChoice)

public:
    enum class Backend { networkManager, vici, none };

    // What the decision rests on.
    struct Facts
    {
        QString requested; // ULVEX_TUNNEL_BACKEND
        bool networkManagerRuns = false;
        bool strongswanPluginInstalled = false;
        bool viciSocketAccepts = false;
        QString viciSocket;
    };

    struct Decision
    {
        Backend backend = Backend::none;
        QString reason;
    };

    // The process-wide choice; never destroyed.
    static TunnelBackendChoice &shared();

    // Finds the facts (once) and decides; decided() follows, also when it is known already.
    void start();
    std::optional<Decision> decision() const { return m_decision; }

    // The backend the facts call for, and why (for the log).
    static Decision decide(const Facts &facts);
    // A new tunnel manager of that backend; nothing for none.
    static std::unique_ptr<TunnelManager> makeTunnelManager(Backend backend);
    static QString backendName(Backend backend);

Q_SIGNALS:
    void decided(const TunnelBackendChoice::Decision &decision);

private:
    TunnelBackendChoice() = default;
    ~TunnelBackendChoice() override = default;

    void probeNetworkManager();
    void probeVici();
    void finish();

    bool m_started = false;
    Facts m_facts;
    std::optional<Decision> m_decision;
};
