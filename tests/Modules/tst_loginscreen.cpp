/*
 * Drives the login screen against the sandbox backend. Each test opens the screen in a
 * ScreenTestWindow through open(), enters a code and clicks the login button through typeAndLogIn.
 * It then checks the progress overlay, the alerts, the navigation stack, the stored session and
 * the requests that were sent. Faults queued on the sandbox before opening shape the answers to
 * the code check and to the token request that follows it. init resets the backend and the shared
 * session, and cleanup closes the window and removes the autostart entry, so each test starts with
 * no tokens, no remembered code and autorun off.
 */
#include "BackendScreenFixture.h"
#include "CustomUI/EditableTextField.h"
#include "CustomUI/VelActivityIndicator.h"
#include "CustomUI/VelButton.h"
#include "CustomUI/VelProgressHUD.h"
#include "CustomUI/VelProgressHUDView.h"
#include "CustomUI/VelRadioButton.h"
#include "FakeTunnelManager.h"
#include "Modules/LoginScreen/View/LoginView.h"
#include "Modules/LoginScreen/View/LoginViewController.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "SandboxBackend.h"
#include "ScreenTestWindow.h"
#include "TestSupport.h"
#include "WindowController/AlertHelper.h"
#include "app/GlobalVPNService.h"
#include "app/LoginItem.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"
#include "storage/UserDataManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The code the sandbox treats as active; rows use it to get past the code check and reach the
// token request.
const QString demoCode = u"ULVEX-DEMO-2026"_s;
// Only requested once the code check has passed, which is why rows that fault it expect 2
// requests.
const QString tokenPath = u"/api/v2/token/obtain/key/"_s;

// For example, "ABC" gives "/api/v2/keys/ABC/retrieve/"; the code is inserted as given.
QString retrievePath(const QString &code)
{
    return u"/api/v2/keys/"_s + code + u"/retrieve/"_s;
}

// The sandbox gives no reply at all for this path.
QJsonObject dropFault(const QString &path)
{
    return {{u"path"_s, path}, {u"drop"_s, true}};
}

// Replaces the reply for this path with this status and a compact JSON body.
QJsonObject replyFault(const QString &path, int status, const QJsonObject &body)
{
    return {{u"path"_s, path},
            {u"status"_s, status},
            {u"content_type"_s, u"application/json"_s},
            {u"body"_s, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))}};
}

// An error reply: a numeric code, a message and empty data, with an errors list only when one is
// given.
QJsonObject errorReply(int code, const QJsonArray &errors)
{
    QJsonObject body{{u"code"_s, code}, {u"message"_s, u"rejected"_s}, {u"data"_s, QJsonObject()}};
    if (!errors.isEmpty())
        body.insert(u"errors"_s, errors);
    return body;
}

QJsonObject apiError(const QString &reason, const QString &message)
{
    return {{u"reason"_s, reason}, {u"message"_s, message}};
}

// Returns the first visible message box among the window's descendants, or null; hidden leftovers
// are skipped.
QMessageBox *visibleAlert(const QWidget &window)
{
    for (QMessageBox *alert : window.findChildren<QMessageBox *>()) {
        if (alert->isVisible())
            return alert;
    }
    return nullptr;
}

// True only when the overlay is shown and its spinner exists and is visible.
bool spinnerShowing()
{
    const VelActivityIndicator *spinner = VelProgressHUD::shared().shareProgressIndicator();
    return VelProgressHUD::shared().isShowing() && spinner != nullptr && spinner->isVisible();
}

// Empty while the overlay is hidden or has no visible message, so a QTRY_COMPARE against a message
// waits until it appears.
QString hudMessage()
{
    const QLabel *label = VelProgressHUD::shared().messageLabel();
    return VelProgressHUD::shared().isShowing() && label != nullptr && label->isVisible() ? label->text()
                                                                                          : QString();
}

// Set by the test's own registration, whose process does not trust the sandbox's test CA.
bool serviceUntrusted()
{
    return qEnvironmentVariableIsSet("ULVEX_TEST_UNTRUSTED_SERVICE");
}

// After trimming, a line counts only if it ends with " => " followed by the message; the message
// appearing elsewhere in a line is not enough.
qsizetype logCount(const QString &message)
{
    qsizetype count = 0;
    for (const QString &line : LogService::instance().logs()) {
        if (line.trimmed().endsWith(u" => "_s + message))
            ++count;
    }
    return count;
}

} // namespace

class TestLoginScreen final : public QObject, private BackendScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void failureShowsItsOutcome_data();
    void failureShowsItsOutcome();
    void networkFailureShowsTheConnectionAlert_data();
    void networkFailureShowsTheConnectionAlert();
    void refusedServiceCertificateIsToldAndNothingIsSent();
    void connectionsLimitShowsTheServersMessage_data();
    void connectionsLimitShowsTheServersMessage();
    void successStoresTheSessionAndShowsTheMainScreen_data();
    void successStoresTheSessionAndShowsTheMainScreen();
    void withoutKeyringTheLoginIsNotKeptAndTheUserIsToldOnce();
    void autorunToggledTwiceWritesThenRemovesTheEntry();
    void autorunFailureFlipsBackAndSaysWhy();

private:
    // The default LoginItem is built without a launcher path; the autorun tests pass their own.
    LoginViewController *open(std::unique_ptr<LoginItem> loginItem = std::make_unique<LoginItem>());
    void typeAndLogIn(const QString &code);
    LoginView *view() const { return m_screen->mainView(); }

    // Holds the launcher files the autorun tests write, for the whole test case.
    QTemporaryDir m_launcherDirectory;
    // Becomes null once the window destroys the screen, so stale use is visible.
    QPointer<LoginViewController> m_screen;
};

void TestLoginScreen::initTestCase()
{
    // In the process started without the sandbox's CA, only system CAs are trusted, so the
    // service's certificate is refused.
    startBackendWithFakeTunnels(serviceUntrusted() ? SandboxBackend::Trust::systemOnly
                                                   : SandboxBackend::Trust::testCa);
}

void TestLoginScreen::init()
{
    // Each test starts with no tokens, no remembered code and autorun off, whatever the previous
    // test left.
    QVERIFY(m_backend.reset());
    UserDataManager::shared().clearSession();
    UserDataManager::shared().setRememberedCode(std::nullopt);
    UserDataManager::shared().setAutorun(false);
}

void TestLoginScreen::cleanup()
{
    closeWindow();
    // Removes any autostart entry an autorun test wrote, even when that test stopped early.
    QFile::remove(LoginItem::entryPath());
}

LoginViewController *TestLoginScreen::open(std::unique_ptr<LoginItem> loginItem)
{
    // The window takes ownership of the screen, while m_screen keeps watching it.
    auto screen = std::make_unique<LoginViewController>(UserDataManager::shared(), std::move(loginItem));
    m_screen = screen.get();
    m_window =
        std::make_unique<ScreenTestWindow>(std::move(screen), [] { return Screens::makeLoginScreen(); });
    // Null when the window never got exposed, which fails the caller's QVERIFY.
    return m_window->exposed() ? m_screen.data() : nullptr;
}

void TestLoginScreen::typeAndLogIn(const QString &code)
{
    // Sets the text directly, without key events.
    view()->codeTextField()->setText(code);
    // The overlay's messages appear at the pointer, which a user has on the button.
    VelButton *button = view()->loginButton();
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    // Clicks through mouse events, so the button's ordinary click path runs.
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestLoginScreen::failureShowsItsOutcome_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QJsonArray>("faults");
    QTest::addColumn<QString>("messageKey");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("logged"); // the start of the code check's log line, if any

    // The localized key for a refused or unknown code, shared by several rows.
    const QString incorrect = u"SettingsController-The-code-is-incorrect-or-has-ex"_s;
    const QString refusedLine = u"code check failed - the service refused the code - "_s;
    const QString failingLine = u"code check failed - the service is failing - "_s;
    // An empty code sends nothing and writes no log line.
    QTest::newRow("empty code") << QString() << QJsonArray() << u"code_is_empty"_s << 0 << QString();
    // White space around a pasted code is no part of it.
    QTest::newRow("white space only is empty")
        << u" \t\n"_s << QJsonArray() << u"code_is_empty"_s << 0 << QString();
    // The sent path uses the trimmed code, and the sandbox's 404 for an unknown code is logged as
    // a refusal.
    QTest::newRow("pasted with white space is trimmed")
        << u" \tNO-SUCH-CODE\n"_s << QJsonArray() << incorrect << 1 << refusedLine + u"status 404"_s;
    // BEL is a control character, so the code is refused before any request.
    QTest::newRow("control character refused")
        << u"ULVEX\u0007DEMO"_s << QJsonArray() << u"text_code_control_characters"_s << 0 << QString();
    QTest::newRow("line break inside refused")
        << u"ULVEX\nDEMO"_s << QJsonArray() << u"text_code_control_characters"_s << 0 << QString();
    // Only the start of the line is matched, so the status is not checked here.
    QTest::newRow("code check not 200") << u"NO-SUCH-CODE"_s << QJsonArray() << incorrect << 1 << refusedLine;
    // Refused without being sent, yet the field still turns read-only during the check.
    QTest::newRow("code that cannot be a path") << u".."_s << QJsonArray() << incorrect << 0 << refusedLine;
    // 401 counts as a refusal of the code, unlike the 5xx rows below.
    QTest::newRow("code check 401 refuses the code")
        << demoCode << QJsonArray{replyFault(retrievePath(demoCode), 401, QJsonObject())} << incorrect << 1
        << refusedLine + u"status 401"_s;
    QTest::newRow("code check 500 is the service")
        << demoCode << QJsonArray{replyFault(retrievePath(demoCode), 500, QJsonObject())}
        << u"alert_service_failing"_s << 1 << failingLine + u"status 500"_s;
    // The body is not JSON; the 502 status alone makes it a service failure.
    QTest::newRow("code check 502 is the service")
        << demoCode
        << QJsonArray{QJsonObject{
               {u"path"_s, retrievePath(demoCode)}, {u"status"_s, 502}, {u"body"_s, u"<html>bad gateway"_s}}}
        << u"alert_service_failing"_s << 1 << failingLine + u"status 502"_s;
    // A 200 whose body does not parse as a code record still counts as a service failure.
    QTest::newRow("unreadable code record is the service")
        << demoCode
        << QJsonArray{QJsonObject{
               {u"path"_s, retrievePath(demoCode)}, {u"status"_s, 200}, {u"body"_s, u"<html>"_s}}}
        << u"alert_service_failing"_s << 1 << failingLine + u"status 200"_s;
    // The sandbox's inactive code; no log line is checked for this row.
    QTest::newRow("code inactive") << u"ULVEX-INACTIVE"_s << QJsonArray() << u"text_enter_code"_s << 1
                                   << QString();
    // Two requests: the check passed and then the token request was refused.
    QTest::newRow("400 without connections_limit")
        << demoCode
        << QJsonArray{replyFault(tokenPath, 400,
                                 errorReply(400, {apiError(u"key_inactive"_s, u"The key is not active"_s)}))}
        << u"text_no_such_key_exists"_s << 2 << QString();
    QTest::newRow("400 without errors")
        << demoCode << QJsonArray{replyFault(tokenPath, 400, errorReply(400, {}))}
        << u"text_no_such_key_exists"_s << 2 << QString();
    QTest::newRow("403 reply") << demoCode << QJsonArray{replyFault(tokenPath, 403, errorReply(403, {}))}
                               << u"text_enter_code"_s << 2 << QString();
    // The code in the body decides, even under HTTP 200.
    QTest::newRow("reply code 500 with status 200")
        << demoCode << QJsonArray{replyFault(tokenPath, 200, errorReply(500, {}))} << u"text_enter_code"_s
        << 2 << QString();
    // A body that does not decode: nothing to say beyond ending the attempt.
    QTest::newRow("undecodable token reply")
        << demoCode
        << QJsonArray{QJsonObject{
               {u"path"_s, tokenPath}, {u"status"_s, 502}, {u"body"_s, u"<html>bad gateway"_s}}}
        << QString() << 2 << QString();
}

void TestLoginScreen::failureShowsItsOutcome()
{
    QFETCH(QString, code);
    QFETCH(QJsonArray, faults);
    QFETCH(QString, messageKey);
    QFETCH(int, requests);
    QFETCH(QString, logged);
    QVERIFY(m_backend.addFaults(faults));
    // Lines logged before this mark are skipped in the search below.
    const qsizetype linesBefore = LogService::instance().logs().size();
    QVERIFY(open());
    // Only the empty-code row takes this screenshot; the white-space row is not empty.
    if (code.isEmpty())
        m_window->screenshot(u"login-empty"_s);

    typeAndLogIn(code);
    // While the code is being checked, it cannot change under it (".." is checked, but not sent).
    QCOMPARE(view()->codeTextField()->isReadOnly(), requests > 0 || code == u".."_s);

    if (messageKey.isEmpty()) {
        // No message is expected: the test waits for the spinner to go and then checks that
        // nothing is shown.
        QTRY_VERIFY(!spinnerShowing());
        QCOMPARE(hudMessage(), QString());
    } else {
        QTRY_COMPARE(hudMessage(), localized(messageKey));
    }
    // After every outcome the button works again and the field can be edited.
    QTRY_VERIFY(view()->loginButton()->isEnabled());
    QVERIFY(!view()->codeTextField()->isReadOnly());
    QVERIFY(!spinnerShowing());
    if (!messageKey.isEmpty()) // wrapped if need be, and whole inside the window
        QVERIFY(m_window->window.rect().contains(VelProgressHUD::shared().shareView()->geometry()));
    const QJsonArray sent = m_backend.requests();
    QCOMPARE(sent.size(), requests);
    if (requests > 0) // the code as trimmed, nothing else
        QCOMPARE(sent.first().toObject().value(u"path"_s).toString(), retrievePath(code.trimmed()));
    if (!logged.isEmpty()) {
        const QStringList lines = LogService::instance().logs().mid(linesBefore);
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [&logged](const QString &line) { return line.contains(u" => "_s + logged); }),
                 qPrintable(lines.join(u'\n')));
    }
    // A failed attempt stays on the login screen and stores nothing.
    QCOMPARE(m_window->navigation->stackViewControllers().size(), 1U);
    QVERIFY(!UserDataManager::shared().hasTokens());
    QCOMPARE(UserDataManager::shared().storedCode(), std::nullopt);
    if (code == u"NO-SUCH-CODE"_s) {
        // Waits for the overlay to reach full opacity before taking the screenshot.
        QTRY_COMPARE(VelProgressHUD::shared().opacity(), 1.0);
        m_window->screenshot(u"login-error"_s);
    }
}

void TestLoginScreen::networkFailureShowsTheConnectionAlert_data()
{
    QTest::addColumn<QJsonObject>("fault");
    // Either request left without a reply must lead to the same connection alert.
    QTest::newRow("code check without reply") << dropFault(retrievePath(demoCode));
    QTest::newRow("token request without reply") << dropFault(tokenPath);
}

void TestLoginScreen::networkFailureShowsTheConnectionAlert()
{
    QFETCH(QJsonObject, fault);
    QVERIFY(m_backend.addFault(fault));
    QVERIFY(open());

    typeAndLogIn(demoCode);

    // The alert appears while the spinner is still up.
    QTRY_VERIFY(visibleAlert(m_window->window));
    QVERIFY(view()->loginButton()->isEnabled());
    // The spinner stays under the alert until the user has read it.
    QVERIFY(spinnerShowing());
    QMessageBox *alert = visibleAlert(m_window->window);
    // Dismisses the alert with its first button.
    alert->buttons().constFirst()->click();
    // The overlay goes only after the alert has been dismissed.
    QTRY_VERIFY(!VelProgressHUD::shared().isShowing());
    QVERIFY(!UserDataManager::shared().hasTokens());
}

// The trusted CAs are read once per process: this runs in a process of its own, which does not
// trust the sandbox's test CA, as a client would see an intercepting proxy.
void TestLoginScreen::refusedServiceCertificateIsToldAndNothingIsSent()
{
    // Skipped in the normal run, where the sandbox's CA is trusted.
    if (!serviceUntrusted())
        QSKIP("runs in its own process, without the sandbox's CA (ULVEX_TEST_UNTRUSTED_SERVICE)");
    const qsizetype linesBefore = LogService::instance().logs().size();
    QVERIFY(open());

    typeAndLogIn(demoCode);

    QTRY_VERIFY(visibleAlert(m_window->window));
    QMessageBox *alert = visibleAlert(m_window->window);
    QCOMPARE(alert->text(), localized(u"alert_service_certificate_refused"_s));
    // Not mistaken for a missing network or a refused code.
    QCOMPARE(hudMessage(), QString());
    const QStringList lines = LogService::instance().logs().mid(linesBefore);
    // Exactly one such line is expected, not one per retry.
    const auto certificateLines = std::count_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.contains(u" => code check failed - the service's certificate was refused - "_s);
    });
    QVERIFY2(certificateLines == 1, qPrintable(lines.join(u'\n')));
    // The Qt error name must appear somewhere in the new lines.
    QVERIFY2(lines.join(u'\n').contains(u"SslHandshakeFailedError"_s), qPrintable(lines.join(u'\n')));
    // The handshake failed before any request: the code never reached the service.
    QCOMPARE(m_backend.requests(), QJsonArray());

    alert->buttons().constFirst()->click();
    // After dismissal everything is as before the attempt: the login screen is editable and
    // nothing is stored.
    QTRY_VERIFY(!VelProgressHUD::shared().isShowing());
    QVERIFY(view()->loginButton()->isEnabled());
    QVERIFY(!view()->codeTextField()->isReadOnly());
    QCOMPARE(m_window->navigation->stackViewControllers().size(), 1U);
    QVERIFY(!UserDataManager::shared().hasTokens());
    QCOMPARE(UserDataManager::shared().storedCode(), std::nullopt);
}

void TestLoginScreen::connectionsLimitShowsTheServersMessage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QJsonArray>("faults");
    QTest::addColumn<QString>("message");

    // The sandbox's own answer for a code whose device limit is reached; its text is the server's.
    QTest::newRow("device limit reached") << u"ULVEX-FULL"_s << QJsonArray() << QString();
    // The limit is found at any position in the errors list, here the second, and its message is
    // shown verbatim.
    QTest::newRow("second error is the limit")
        << demoCode
        << QJsonArray{replyFault(
               tokenPath, 400,
               errorReply(400, {apiError(u"invalid_body"_s, u"First error"_s),
                                apiError(u"connections_limit"_s, u"Only 2 devices, <b>sorry</b>"_s)}))}
        << u"Only 2 devices, <b>sorry</b>"_s;
}

void TestLoginScreen::connectionsLimitShowsTheServersMessage()
{
    QFETCH(QString, code);
    QFETCH(QJsonArray, faults);
    QFETCH(QString, message);
    QVERIFY(m_backend.addFaults(faults));
    QVERIFY(open());

    typeAndLogIn(code);

    QTRY_VERIFY(visibleAlert(m_window->window));
    QMessageBox *alert = visibleAlert(m_window->window);
    QVERIFY(!alert->text().isEmpty());
    if (!message.isEmpty())
        QCOMPARE(alert->text(), message);
    // Plain text, so markup in the server's message is shown literally rather than rendered.
    QCOMPARE(alert->textFormat(), Qt::PlainText);
    // Decided: the attempt is over, so the spinner goes and the button works again.
    QVERIFY(view()->loginButton()->isEnabled());
    // QTRY, because the spinner hides a little after the alert appears.
    QTRY_VERIFY(!spinnerShowing());
    alert->buttons().constFirst()->click();
    QTRY_VERIFY(!visibleAlert(m_window->window));
    QCOMPARE(m_window->navigation->stackViewControllers().size(), 1U);
    QVERIFY(!UserDataManager::shared().hasTokens());
}

void TestLoginScreen::successStoresTheSessionAndShowsTheMainScreen_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("remember on") << true;
    QTest::newRow("remember off") << false;
}

void TestLoginScreen::successStoresTheSessionAndShowsTheMainScreen()
{
    QFETCH(bool, remember);
    // Set before opening, so the screen starts with this code filled in and remember selected.
    UserDataManager::shared().setRememberedCode(u"OLD-REMEMBERED"_s);
    QVERIFY(open());
    QCOMPARE(view()->codeTextField()->text(), u"OLD-REMEMBERED"_s);
    QVERIFY(view()->rememberRadioButton()->isSelected());
    if (!remember) {
        // One click turns remember off.
        view()->rememberRadioButton()->click();
        QVERIFY(!view()->rememberRadioButton()->isSelected());
    }
    m_window->screenshot(remember ? u"login-remembered"_s : u"login-remember-off"_s);

    typeAndLogIn(demoCode);

    // On success the main screen is pushed on top of the login screen.
    QTRY_COMPARE(m_window->navigation->stackViewControllers().size(), 2U);
    QVERIFY(qobject_cast<MainViewController *>(m_window->top()));
    QVERIFY(view()->loginButton()->isEnabled());
    UserDataManager &session = UserDataManager::shared();
    QCOMPARE(session.storedCode(), demoCode);
    QVERIFY(session.refreshToken().has_value());
    QVERIFY(session.accessToken().has_value());
    QVERIFY(session.codeData().has_value());
    QCOMPARE(session.codeData()->key, demoCode);
    // A code is remembered only when remember was on.
    QCOMPARE(session.rememberedCode(), remember ? std::optional(demoCode) : std::nullopt);

    // A restart reads the stored secrets afresh; its login screen starts with what was remembered.
    // Quitting finishes the keyring writes still under way.
    m_window.reset();
    UserDataManager::shared().finishWrites();
    // A separate store reading the same keyring, as a restart would.
    UserDataManager restarted(QString(), UserDataManager::makeSessionKeychain());
    QVERIFY(TestSupport::waitUntilLoaded(restarted));
    QCOMPARE(restarted.rememberedCode(), remember ? std::optional(demoCode) : std::nullopt);
    QCOMPARE(restarted.storedCode(), demoCode);
    // A new login screen is filled in only when the code was remembered.
    LoginViewController nextLogin(restarted, std::make_unique<LoginItem>());
    QCOMPARE(nextLogin.mainView()->codeTextField()->text(), remember ? demoCode : QString());
}

void TestLoginScreen::withoutKeyringTheLoginIsNotKeptAndTheUserIsToldOnce()
{
    // Without a keychain nothing is persistent.
    UserDataManager memoryOnly(QString(), nullptr);
    QVERIFY(!memoryOnly.isPersistent());
    for (int visit = 0; visit < 2; ++visit) {
        // The overlay is hidden before each visit, so a message from the first visit cannot pass
        // for the second's.
        VelProgressHUD::shared().hide(false);
        m_window = std::make_unique<ScreenTestWindow>(
            std::make_unique<LoginViewController>(memoryOnly, std::make_unique<LoginItem>()),
            [] { return Screens::makeLoginScreen(); });
        QVERIFY(m_window->exposed());
        // The static cast holds because the root is the LoginViewController just created.
        auto *screen = static_cast<LoginViewController *>(m_window->navigation->topScreen());
        // Remember starts off, since nothing can be kept.
        QVERIFY(!screen->mainView()->rememberRadioButton()->isSelected());
        if (visit == 0) {
            QTRY_COMPARE(hudMessage(), localized(u"text_login_not_kept"_s));
            QTRY_COMPARE(VelProgressHUD::shared().opacity(), 1.0);
            m_window->screenshot(u"login-not-kept"_s);
        } else {
            // The same memory-only store is used on both visits, so the notice must appear on the
            // first visit only.
            QCoreApplication::processEvents();
            QCOMPARE(hudMessage(), QString());
        }
    }
}

void TestLoginScreen::autorunToggledTwiceWritesThenRemovesTheEntry()
{
    QVERIFY(m_launcherDirectory.isValid());
    // An executable script that exits at once, used as the launcher.
    const QString launcher = m_launcherDirectory.filePath(u"ulvex-vpn-launcher"_s);
    QVERIFY(TestSupport::writeFile(launcher, "#!/bin/sh\nexit 0\n"));
    QVERIFY(QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(open(std::make_unique<LoginItem>(launcher)));
    QVERIFY(!view()->autorunRadioButton()->isSelected());
    // The same success line is expected after both clicks, once for writing the entry and once for
    // removing it.
    const qsizetype successLines = logCount(u"successfully registered launcher application"_s);

    view()->autorunRadioButton()->click();
    QVERIFY(view()->autorunRadioButton()->isSelected());
    QVERIFY(QFile::exists(LoginItem::entryPath()));
    QVERIFY(TestSupport::readFile(LoginItem::entryPath()).contains(launcher.toUtf8()));
    QVERIFY(UserDataManager::shared().autorun());
    QCOMPARE(logCount(u"successfully registered launcher application"_s), successLines + 1);
    // The next login screen shows the stored setting.
    LoginViewController another(UserDataManager::shared(), std::make_unique<LoginItem>(launcher));
    QVERIFY(another.mainView()->autorunRadioButton()->isSelected());

    view()->autorunRadioButton()->click();
    QVERIFY(!view()->autorunRadioButton()->isSelected());
    QVERIFY(!QFile::exists(LoginItem::entryPath()));
    QVERIFY(!UserDataManager::shared().autorun());
    QCOMPARE(logCount(u"successfully registered launcher application"_s), successLines + 2);
}

void TestLoginScreen::autorunFailureFlipsBackAndSaysWhy()
{
    QVERIFY(m_launcherDirectory.isValid());
    // Not made executable here, unlike the launcher in the test above.
    const QString notExecutable = m_launcherDirectory.filePath(u"not-a-launcher"_s);
    QVERIFY(TestSupport::writeFile(notExecutable, "data"));
    QVERIFY(open(std::make_unique<LoginItem>(notExecutable)));
    const qsizetype failureLines = logCount(u"failed to register launcher application"_s);

    view()->autorunRadioButton()->click();

    // The option shows what the next login will do: nothing has changed.
    QVERIFY(!view()->autorunRadioButton()->isSelected());
    QVERIFY(!UserDataManager::shared().autorun());
    QVERIFY(!QFile::exists(LoginItem::entryPath()));
    QCOMPARE(logCount(u"failed to register launcher application"_s), failureLines + 1);
    // The message names the user's autostart directory.
    QCOMPARE(hudMessage(), localized(u"text_autorun_failed"_s).arg(LoginItem::userAutostartDirectory()));
}

QTEST_MAIN(TestLoginScreen)
#include "tst_loginscreen.moc"
