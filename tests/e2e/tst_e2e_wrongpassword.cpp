/*
 * A Qt Test journey for a connect that fails at sign-in. serviceHandsOutAWrongPassword installs a
 * fault at the lab backend so that the connect endpoint answers once with a bad password. The
 * first slot then picks the server from the tray and waits in turn for connecting, the
 * authentication alert, disconnected and no SA. It answers every alert and checks that the tray
 * offers connect again. The second slot relies on the fault having been used up, so an ordinary
 * connect succeeds with no alert.
 */
#include "ClientDriver.h"
#include "JourneyRunner.h"
#include "JourneySteps.h"
#include "LabControl.h"
#include "WindowController/MainWindowController.h"
#include "resources/Localization.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTest>

using namespace JourneySteps;

namespace {

// The connect request path the fault intercepts. The code in it must be the one the logged-in
// session uses.
const QString connectPath = QStringLiteral("/api/v2/keys/own/ULVEX-DEMO-2026/connect/ipsec_eap/");

// The service hands out, once, the lab server's account with a password the server does not take.
bool serviceHandsOutAWrongPassword()
{
    // Account and server details for the fault's response. The password is the one the server
    // refuses, and the IP and domain come from the lab settings.
    const QJsonObject config{{QStringLiteral("username"), QStringLiteral("demo-eap-user")},
                             {QStringLiteral("password"), QStringLiteral("not-the-password")},
                             {QStringLiteral("ip"), LabControl::setting("ULVEX_LAB_SERVER_IP")},
                             {QStringLiteral("domain"), LabControl::setting("ULVEX_LAB_DOMAIN")}};
    // The key record that carries the config.
    const QJsonObject data{{QStringLiteral("id"), 1},
                           {QStringLiteral("way"), QStringLiteral("ipsec_eap")},
                           {QStringLiteral("is_active"), true},
                           {QStringLiteral("key_id"), 1001},
                           {QStringLiteral("config"), config}};
    // The usual response wrapper around data: code, message and data.
    const QJsonObject reply{{QStringLiteral("code"), 200},
                            {QStringLiteral("message"), QStringLiteral("ok")},
                            {QStringLiteral("data"), data}};
    // The fault answers this path with this body and status 200, as the comment above says, only
    // once.
    const QJsonObject fault{{QStringLiteral("path"), connectPath},
                            {QStringLiteral("status"), 200},
                            {QStringLiteral("body"), reply},
                            {QStringLiteral("count"), 1}};
    // admin returns an optional, and has_value counts as the fault being accepted.
    return LabControl::admin(QStringLiteral("POST"), QStringLiteral("/faults"), QJsonDocument(fault).toJson())
        .has_value();
}

} // namespace

// The user connects with credentials the server refuses: the client says why and nothing stays up;
// the next connect, with the right password, works.
class WrongPasswordJourney final : public QObject
{
    Q_OBJECT

public:
    explicit WrongPasswordJourney(ClientDriver &driver)
        : m_driver(driver)
    {}

private Q_SLOTS:
    void initTestCase();
    void refusedPasswordIsToldAndNothingStaysUp();
    void rightPasswordConnectsAfterwards();

private:
    ClientDriver &m_driver;
};

void WrongPasswordJourney::initTestCase()
{
    QVERIFY2(logIn(m_driver), qPrintable(m_driver.lastFailure()));
}

void WrongPasswordJourney::refusedPasswordIsToldAndNothingStaysUp()
{
    QVERIFY(serviceHandsOutAWrongPassword());
    // Only picks the server. The waits below follow the attempt through its states in order.
    QVERIFY2(m_driver.chooseServerInTrayMenu(labServer, screenBound), qPrintable(m_driver.lastFailure()));
    QVERIFY2(m_driver.waitForTunnel(VPNManagerStatus::connecting, tunnelBound),
             qPrintable(m_driver.lastFailure()));
    const QString refused = localized(QStringLiteral("alert_tunnel_authentication_failed"));
    // Exactly one alert, carrying the authentication-failed text, must appear within tunnelBound.
    QVERIFY2(m_driver.waitFor(
                 QStringLiteral("the alert that the server refused the sign-in"),
                 [this, &refused] {
                     const QList<QMessageBox *> alerts = m_driver.visibleAlerts();
                     return alerts.size() == 1 && alerts.constFirst()->text() == refused;
                 },
                 tunnelBound),
             qPrintable(m_driver.lastFailure()));
    QVERIFY2(m_driver.waitForTunnel(VPNManagerStatus::disconnected, tunnelBound),
             qPrintable(m_driver.lastFailure()));
    // The SA may take up to 20 seconds to disappear.
    QTRY_VERIFY_WITH_TIMEOUT(!LabControl::establishedSa(), 20'000);
    // Answers every alert still open. Each one must carry the refused text, so a second kind of
    // alert fails the test.
    for (QMessageBox *alert : m_driver.visibleAlerts()) {
        QCOMPARE(alert->text(), refused);
        QVERIFY(ClientDriver::answerAlert(alert, QStringLiteral("Ok")));
    }
    // After the failure the tray's item offers connect again.
    QCOMPARE(m_driver.window()->connectMenuItem()->text(), localized(QStringLiteral("text_coonnect")));
}

void WrongPasswordJourney::rightPasswordConnectsAfterwards()
{
    // The fault's single use is spent, so this connect receives the backend's real credentials.
    QVERIFY2(connectThroughTray(m_driver, labServer), qPrintable(m_driver.lastFailure()));
    QVERIFY(m_driver.visibleAlerts().isEmpty());
}

ULVEX_JOURNEY_MAIN(WrongPasswordJourney)
#include "tst_e2e_wrongpassword.moc"
