/*
 * A Qt Test journey for a first start at the login screen, with slots run in declaration order.
 * initTestCase waits for the login screen and checks that the tray cannot connect without a
 * session. refusedCode runs once per data row, typing each bad code and reading the progress HUD's
 * message. deviceLimitReached expects an alert instead of a HUD message. goodCode finally logs in
 * with demoCode and checks the main screen, the tray and the shown address. The login screen stays
 * on top until goodCode, so every refused case starts from it.
 */
#include "ClientDriver.h"
#include "CustomUI/VelButton.h"
#include "CustomUI/VelProgressHUD.h"
#include "JourneyRunner.h"
#include "JourneySteps.h"
#include "LabControl.h"
#include "Modules/LoginScreen/View/LoginView.h"
#include "Modules/LoginScreen/View/LoginViewController.h"
#include "Modules/MainScreen/MainView/MainView.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "WindowController/MainWindowController.h"
#include "resources/Localization.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

using namespace JourneySteps;

namespace {

// Returns an empty string unless the HUD is showing and its label is visible. A polling comparison
// therefore matches only a message that is actually displayed.
QString shownMessage()
{
    const QLabel *label = VelProgressHUD::shared().messageLabel();
    return VelProgressHUD::shared().isShowing() && label != nullptr && label->isVisible() ? label->text()
                                                                                          : QString();
}

} // namespace

// A first start: the access codes a user may type, against the lab's backend, in the order a user might
// try them, ending with the code that works.
class LoginJourney final : public QObject
{
    Q_OBJECT

public:
    explicit LoginJourney(ClientDriver &driver)
        : m_driver(driver)
    {}

private Q_SLOTS:
    void initTestCase();
    void refusedCode_data();
    void refusedCode();
    void deviceLimitReached();
    void goodCode();

private:
    bool loginButtonEnabled() const;

    ClientDriver &m_driver;
};

void LoginJourney::initTestCase()
{
    QVERIFY2(m_driver.waitForScreen<LoginViewController>(QStringLiteral("the login screen"), screenBound),
             qPrintable(m_driver.lastFailure()));
    QVERIFY2(!m_driver.window()->connectMenuItem()->isEnabled(), "no session: the tray cannot connect");
}

// Each row is one run of refusedCode: the code to type and the localization key of the message
// expected.
void LoginJourney::refusedCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("messageKey");

    // An empty code has its own message key.
    QTest::newRow("empty") << QString() << QStringLiteral("code_is_empty");
    QTest::newRow("unknown") << QStringLiteral("ULVEX-NO-SUCH-CODE")
                             << QStringLiteral("SettingsController-The-code-is-incorrect-or-has-ex");
    QTest::newRow("not active yet") << QStringLiteral("ULVEX-INACTIVE") << QStringLiteral("text_enter_code");
    QTest::newRow("expired") << QStringLiteral("ULVEX-EXPIRED") << QStringLiteral("text_enter_code");
    // A code made of path, query and fragment characters expects the same message as an unknown
    // code.
    QTest::newRow("path characters") << QStringLiteral("../servers/?x#y")
                                     << QStringLiteral("SettingsController-The-code-is-incorrect-or-has-ex");
    // Pasted: white space around the code is dropped, a control character inside it is refused.
    QTest::newRow("pasted with white space")
        << QStringLiteral("  ULVEX-EXPIRED\n\t") << QStringLiteral("text_enter_code");
    // Non-ASCII letters expect the incorrect-code message.
    QTest::newRow("beyond ASCII") << QStringLiteral("ULVEX-Ä-КОД")
                                  << QStringLiteral("SettingsController-The-code-is-incorrect-or-has-ex");
    // A BEL character inside the code is refused with its own message. The white space case above
    // only loses its padding and is treated like the expired code.
    QTest::newRow("control character")
        << QStringLiteral("ULVEX\u0007DEMO-2026") << QStringLiteral("text_code_control_characters");
}

void LoginJourney::refusedCode()
{
    QFETCH(QString, code);
    QFETCH(QString, messageKey);

    // This only reports whether the code was typed and login was triggered. The outcome is checked
    // below.
    QVERIFY2(m_driver.typeCodeAndLogIn(code, screenBound), qPrintable(m_driver.lastFailure()));
    // QTRY_COMPARE_WITH_TIMEOUT polls for up to 10 seconds while the request runs.
    QTRY_COMPARE_WITH_TIMEOUT(shownMessage(), localized(messageKey), 10'000);
    QVERIFY(qobject_cast<LoginViewController *>(m_driver.settledTopScreen()));
    // Polled, because the button may become enabled again only after the request settles.
    QTRY_VERIFY(loginButtonEnabled());
    // Refused codes show HUD messages, never alerts.
    QVERIFY(m_driver.visibleAlerts().isEmpty());
}

// The backend's own text, in an alert the user dismisses; the login screen stays usable.
void LoginJourney::deviceLimitReached()
{
    // The backend's device-limit reply is shown as an alert with its text verbatim, not as a
    // localized key.
    QVERIFY2(m_driver.typeCodeAndLogIn(QStringLiteral("ULVEX-FULL"), screenBound),
             qPrintable(m_driver.lastFailure()));
    QTRY_COMPARE_WITH_TIMEOUT(m_driver.visibleAlerts().size(), 1, 10'000);
    QMessageBox *alert = m_driver.visibleAlerts().constFirst();
    QCOMPARE(alert->text(), QStringLiteral("The limit of devices for this access code is reached"));
    // The alert's button is matched by its literal text Ok.
    QVERIFY(ClientDriver::answerAlert(alert, QStringLiteral("Ok")));
    QTRY_VERIFY(m_driver.visibleAlerts().isEmpty());
    QVERIFY(qobject_cast<LoginViewController *>(m_driver.settledTopScreen()));
    QTRY_VERIFY(loginButtonEnabled());
}

void LoginJourney::goodCode()
{
    // logIn returns the main screen's controller, or null with the reason in lastFailure.
    MainViewController *main = logIn(m_driver, demoCode);
    QVERIFY2(main, qPrintable(m_driver.lastFailure()));
    QCOMPARE(main->mainView()->codeLabel()->text(), demoCode);
    QVERIFY(m_driver.window()->connectMenuItem()->isEnabled());
    QCOMPARE(m_driver.window()->connectMenuItem()->text(), localized(QStringLiteral("text_coonnect")));
    // The tray must list a server item whose id matches labServer's.
    QVERIFY(m_driver.serverItem(ClientDriver::serverNamed(labServer).value_or(ServerModel()).id));
    // The address and location the backend sees before any tunnel: the lab's client network.
    QVERIFY2(waitForShownAddress(m_driver, LabControl::setting("ULVEX_LAB_CLIENT_IP")),
             qPrintable(m_driver.lastFailure()));
    // No SA exists yet.
    QVERIFY(LabControl::clientSas().isEmpty());
}

// False whenever a screen other than the login screen is on top.
bool LoginJourney::loginButtonEnabled() const
{
    auto *login = qobject_cast<LoginViewController *>(m_driver.settledTopScreen());
    return login != nullptr && login->mainView()->loginButton()->isEnabled();
}

ULVEX_JOURNEY_MAIN(LoginJourney)
#include "tst_e2e_login.moc"
