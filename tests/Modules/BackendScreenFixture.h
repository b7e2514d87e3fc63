#pragma once

#include "CustomUI/VelProgressHUD.h"
#include "FakeTunnelManager.h"
#include "SandboxBackend.h"
#include "ScreenTestWindow.h"
#include "TestSupport.h"
#include "app/GlobalVPNService.h"
#include "storage/UserDataManager.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// What the login and main screen tests share: the sandbox backend, the session in the keyring, a
// coordinator whose tunnels are fakes recording into m_tunnel, and the window the screen is shown in.
// A test class derives from it and calls it from its slots.
class BackendScreenFixture
{
protected:
    BackendScreenFixture() = default;
    ~BackendScreenFixture() = default;
    Q_DISABLE_COPY_MOVE(BackendScreenFixture)

    // From initTestCase.
    void startBackendWithFakeTunnels(SandboxBackend::Trust trust = SandboxBackend::Trust::testCa)
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_backend.start());
        m_backend.exportClientEnvironment(trust);
        QVERIFY(TestSupport::waitUntilLoaded(UserDataManager::shared()));
        QVERIFY(UserDataManager::shared().isPersistent());
        GlobalVPNService::shared().setTunnelManagerFactory(
            [tunnel = m_tunnel] { return std::make_unique<FakeTunnelManager>(tunnel); });
    }

    // From cleanup: the overlay, the window and the screens in it go.
    void closeWindow()
    {
        VelProgressHUD::shared().hide(false);
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SandboxBackend m_backend;
    std::shared_ptr<FakeTunnelManager::Record> m_tunnel = std::make_shared<FakeTunnelManager::Record>();
    std::unique_ptr<ScreenTestWindow> m_window;
};
