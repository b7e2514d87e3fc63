/*
 * Forwards each tunnel call to a backend that TunnelBackendChoice picks asynchronously, buffering
 * what arrives before the choice. Until the choice is made, one pending connect, the wish to
 * prepare and the kill-switch flag are held; onDecided then builds the backend, replays them and
 * runs the pending connect. When the choice yields no backend, connects fail at once with the
 * decision's reason. The delegate is stored here and handed to whichever backend exists.
 */
#include "vpn/ChosenTunnelManager.h"

#include "diagnostics/LogService.h"
#include "vpn/TunnelFailure.h"

ChosenTunnelManager::ChosenTunnelManager()
    : m_context(std::make_unique<QObject>())
{
    TunnelBackendChoice &choice = TunnelBackendChoice::shared();
    // The slot's context is m_context, owned by this object, so it stops firing once the manager
    // is destroyed.
    QObject::connect(&choice, &TunnelBackendChoice::decided, m_context.get(),
                     [this](const TunnelBackendChoice::Decision &decision) { onDecided(decision); });
    if (const std::optional<TunnelBackendChoice::Decision> known = choice.decision()) {
        // A decision that is already known is applied now; otherwise start() begins the choice,
        // and decided() arrives later.
        onDecided(*known);
    } else {
        choice.start();
    }
}

ChosenTunnelManager::~ChosenTunnelManager() = default;

void ChosenTunnelManager::setDelegate(VPNManagerDelegate *delegate)
{
    m_delegate.reset(delegate);
    if (m_backend) {
        m_backend->setDelegate(delegate);
    }
}

std::optional<VPNConnectionStatus> ChosenTunnelManager::connectionStatus() const
{
    return m_backend ? m_backend->connectionStatus() : std::nullopt;
}

void ChosenTunnelManager::connect(const VPNSettings &settings, Completion completion)
{
    if (m_backend) {
        m_backend->connect(settings, std::move(completion));
        return;
    }
    // Decided but no backend: the connect fails now instead of waiting.
    if (m_decision) {
        failWithoutBackend(completion);
        return;
    }
    // Only one connect is kept; emplace replaces an earlier pending one without calling its
    // completion.
    m_pendingConnect.emplace(settings, std::move(completion));
}

void ChosenTunnelManager::disconnect()
{
    // Cancels a connect still waiting for the choice, so it does not start once the backend
    // arrives.
    m_pendingConnect.reset();
    if (m_backend) {
        m_backend->disconnect();
    }
}

void ChosenTunnelManager::prepareToConnect()
{
    if (m_backend) {
        m_backend->prepareToConnect();
        return;
    }
    // Recorded only while undecided; after a decision with no backend, it is cleared.
    m_prepareWanted = !m_decision;
}

// Before the choice no backend has blocked anything.
void ChosenTunnelManager::whenBlockSettled(std::function<void()> then)
{
    if (m_backend) {
        m_backend->whenBlockSettled(std::move(then));
        return;
    }
    then();
}

void ChosenTunnelManager::setBlockTrafficWhenOff(bool block)
{
    m_blockTrafficWhenOff = block;
    if (m_backend) {
        m_backend->setBlockTrafficWhenOff(block);
    }
}

void ChosenTunnelManager::onDecided(const TunnelBackendChoice::Decision &decision)
{
    // Only the first decision counts, whether it comes from the constructor or from the signal.
    if (m_decision) {
        return;
    }
    m_decision = decision;
    m_backend = TunnelBackendChoice::makeTunnelManager(decision.backend);
    if (m_backend) {
        m_backend->setDelegate(m_delegate.get());
        // exchange reads and clears the flag in one step, so preparation runs at most once.
        if (std::exchange(m_prepareWanted, false)) {
            m_backend->prepareToConnect();
        }
        m_backend->setBlockTrafficWhenOff(m_blockTrafficWhenOff);
    }
    if (auto pending = std::exchange(m_pendingConnect, std::nullopt)) {
        // Goes back through connect, which now either reaches the backend or fails through
        // failWithoutBackend.
        connect(pending->first, std::move(pending->second));
    }
}

void ChosenTunnelManager::failWithoutBackend(const Completion &completion)
{
    TunnelFailure failure;
    failure.kind = TunnelFailure::Kind::backendMissing;
    // The decision's reason is used both in the log line and as the completion's argument.
    failure.detail = m_decision->reason;
    log(QStringLiteral("error loading VPN configs - no tunnel backend: ") + m_decision->reason);
    completion(failure.detail);
    if (VPNManagerDelegate *delegate = m_delegate.get()) {
        delegate->didFailToConnect(failure);
    }
}
