/*
 * Drives the login screen: it wires the view's controls, fills in a remembered code once the
 * session store has loaded, and runs login attempts. An attempt trims and checks the code, locks
 * the button and field, shows progress and asks the backend to verify the code; for an active code
 * it then logs in. A 200 reply stores the code, the tokens and the remembered code and pushes the
 * main screen. Every failure path unlocks the controls and shows a message or an alert. Each
 * backend callback holds only a guarded pointer, so an answer that arrives after the screen is
 * gone does nothing.
 */
#include "LoginViewController.h"

#include "CustomUI/EditableTextField.h"
#include "CustomUI/VelButton.h"
#include "CustomUI/VelProgressHUD.h"
#include "CustomUI/VelRadioButton.h"
#include "Modules/LoginScreen/View/LoginView.h"
#include "Modules/Screens.h"
#include "NavigationController/VelNavigationController.h"
#include "WindowController/AlertHelper.h"
#include "api/AuthService.h"
#include "app/LoginItem.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"
#include "storage/UserDataManager.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Matched against each error's reason in a 400 login reply, to tell the connection limit apart
// from an unknown code.
const QString connectionsLimitReason = QStringLiteral("connections_limit");

// Whether this run has said that the login will not be kept: once is enough.
bool toldLoginIsNotKept = false;

// A code as pasted: white space around it is no part of it.
QString cleanedCode(const QString &typed)
{
    return typed.trimmed();
}

// Control characters cannot be typed into a code and would be sent as they are.
bool hasControlCharacters(const QString &code)
{
    return std::any_of(code.cbegin(), code.cend(),
                       [](QChar character) { return character.category() == QChar::Other_Control; });
}

// No reply reached the client: the transport failed, or a renewal ended without one.
bool isNoReply(const HttpClientError &error)
{
    // Either condition is enough; any other error means a reply came back, and it is handled as a
    // plain failure.
    return error.kind == HttpClientError::Kind::sessionTaskFailed ||
           error.retryApiError == BackendError::responseIsNil;
}

} // namespace

std::unique_ptr<VelViewController> Screens::makeLoginScreen()
{
    return std::make_unique<LoginViewController>();
}

// Uses the shared session store and a new login item owned by this screen.
LoginViewController::LoginViewController()
    : LoginViewController(UserDataManager::shared(), std::make_unique<LoginItem>())
{}

LoginViewController::LoginViewController(UserDataManager &session, std::unique_ptr<LoginItem> loginItem)
    : m_session(session)
    , m_loginItem(std::move(loginItem))
    , m_mainView(new LoginView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mainView);
    viewDidLoad();
}

LoginViewController::~LoginViewController() = default;

void LoginViewController::viewDidLoad()
{
    connect(m_mainView->loginButton(), &VelButton::triggered, this,
            &LoginViewController::didLoginButtonTapped);
    connect(m_mainView->rememberRadioButton(), &VelRadioButton::triggered, this,
            &LoginViewController::didRememberButtonTapped);
    connect(m_mainView->autorunRadioButton(), &VelRadioButton::triggered, this,
            &LoginViewController::didAutorunButtonTapped);
    connect(m_mainView->buyVpnButton(), &VelButton::triggered, this,
            &LoginViewController::didBuyButtonTapped);
    // Enter in the code field logs in, as the button does.
    connect(m_mainView->codeTextField(), &QLineEdit::returnPressed, this, [this] {
        // The button is disabled while an attempt runs, so Enter cannot start a second one.
        if (m_mainView->loginButton()->isEnabled())
            didLoginButtonTapped();
    });
    // The option starts from the stored setting, not from the login item.
    m_mainView->autorunRadioButton()->setSelected(m_session.autorun());
    // The launch routing waits for the stored session; a screen made sooner catches up with it.
    m_session.whenLoaded(this, [this] { didLoadSession(); });
}

void LoginViewController::didLoadSession()
{
    // A remembered code only fills an empty field, so anything typed before the store loaded is
    // kept.
    if (const std::optional<QString> remembered = m_session.rememberedCode();
        remembered && m_mainView->codeTextField()->text().isEmpty())
        m_mainView->codeTextField()->setText(*remembered);
    if (!m_session.isPersistent())
        loginWillNotBeKept();
}

// Without a keyring nothing outlives the run: the option could not keep its promise.
void LoginViewController::loginWillNotBeKept()
{
    // The option is cleared on every such screen, even when the message is not shown again.
    m_mainView->rememberRadioButton()->setSelected(false);
    // std::exchange returns the old value: the first call sees false and goes on, and later calls
    // see true and stop.
    if (std::exchange(toldLoginIsNotKept, true))
        return;
    // After the screen is in place, so that the message lands on it.
    const QPointer<LoginViewController> screen(this);
    QMetaObject::invokeMethod(
        this,
        [screen] {
            if (screen)
                screen->showMessage(QStringLiteral("text_login_not_kept"));
        },
        Qt::QueuedConnection);
}

void LoginViewController::didLoginButtonTapped()
{
    const QString code = cleanedCode(m_mainView->codeTextField()->text());
    // Example: a field holding only spaces trims to an empty code and gets the empty-code message,
    // with no request sent.
    if (code.isEmpty()) {
        showMessage(QStringLiteral("code_is_empty"));
        return;
    }
    if (hasControlCharacters(code)) {
        showMessage(QStringLiteral("text_code_control_characters"));
        return;
    }
    // The field shows what is sent, and the token request and the remembered code read it again.
    m_mainView->codeTextField()->setText(code);
    setAttemptRunning(true);
    VelProgressHUD::shared().showProgress();
    // The callbacks hold a guarded pointer; the success callback also keeps the code as sent, to
    // be stored after a successful login.
    const QPointer<LoginViewController> screen(this);
    AuthService::shared().verifyCode(
        code,
        [screen, code](const CodeResponseModel &record) {
            if (screen)
                screen->didVerifyCode(record, code);
        },
        [screen](const CodeCheckFailure &failure) {
            if (screen)
                screen->didFailVerifyingCode(failure);
        });
}

void LoginViewController::didFailVerifyingCode(const CodeCheckFailure &failure)
{
    setAttemptRunning(false);
    log(QStringLiteral("code check failed - ") + failure.logLine());
    // Every listed kind returns from its own case, and the alerts hide the progress when they
    // close; endFailedAttempt is reached only for a kind not listed here.
    switch (failure.kind) {
    case CodeCheckFailure::Kind::noNetwork:
        AlertHelper::shared().showNetworkAlert([] { VelProgressHUD::shared().hide(true); });
        return;
    case CodeCheckFailure::Kind::codeRefused:
        showMessage(QStringLiteral("SettingsController-The-code-is-incorrect-or-has-ex"));
        return;
    case CodeCheckFailure::Kind::serviceFailing:
        showMessage(QStringLiteral("alert_service_failing"));
        return;
    case CodeCheckFailure::Kind::certificateRefused:
        AlertHelper::shared().showAlert(window(),
                                        localized(QStringLiteral("alert_service_certificate_refused")),
                                        [](AlertResponse) { VelProgressHUD::shared().hide(true); });
        return;
    }
    endFailedAttempt();
}

void LoginViewController::didVerifyCode(const CodeResponseModel &record, const QString &typedCode)
{
    if (!record.isActive) {
        setAttemptRunning(false);
        showMessage(QStringLiteral("text_enter_code"));
        return;
    }
    const QPointer<LoginViewController> screen(this);
    // The field is read-only during the attempt and was set to the cleaned code, so its text here
    // equals typedCode.
    AuthService::shared().loginWithCode(
        m_mainView->codeTextField()->text(),
        [screen, typedCode](const LoginResponseModel &reply) {
            if (screen)
                screen->didReceiveLoginReply(reply, typedCode);
        },
        [screen](const HttpClientError &error) {
            if (screen)
                screen->didFailLogin(error);
        });
    // The record becomes the session's code data as soon as the login request is sent, before any
    // answer.
    m_session.setCodeData(record);
}

void LoginViewController::didFailLogin(const HttpClientError &error)
{
    setAttemptRunning(false);
    // With no reply, the network alert hides the progress when it closes; any other error hides it
    // at once.
    if (isNoReply(error)) {
        AlertHelper::shared().showNetworkAlert([] { VelProgressHUD::shared().hide(true); });
        return;
    }
    endFailedAttempt();
}

void LoginViewController::didReceiveLoginReply(const LoginResponseModel &reply, const QString &typedCode)
{
    // Example: 200 stores the session; a 400 with a connections_limit error shows the backend's
    // own message; other 400s and every other code show a localized message and unlock the
    // controls.
    switch (reply.base.code) {
    case 200:
        storeSession(reply, typedCode);
        return;
    case 400: {
        const QList<ApiErrorModel> errors = reply.base.errors.value_or(QList<ApiErrorModel>());
        const auto limit = std::find_if(errors.cbegin(), errors.cend(), [](const ApiErrorModel &e) {
            return e.reason == connectionsLimitReason;
        });
        if (limit != errors.cend()) {
            // The controls unlock and the progress is hidden before the alert with the backend's
            // message appears.
            endFailedAttempt();
            AlertHelper::shared().showAlert(window(), limit->message, [](AlertResponse response) {
                // The alert's answer is only written to standard output and flushed; it changes
                // nothing else.
                std::printf("AlertResponse -> %d\n", int(response));
                std::fflush(stdout);
            });
            return;
        }
        setAttemptRunning(false);
        showMessage(QStringLiteral("text_no_such_key_exists"));
        return;
    }
    default:
        setAttemptRunning(false);
        showMessage(QStringLiteral("text_enter_code"));
        return;
    }
}

void LoginViewController::storeSession(const LoginResponseModel &reply, const QString &typedCode)
{
    const QString fieldText = m_mainView->codeTextField()->text();
    // The remembered code is the field's text, which during the attempt equals typedCode; an
    // unselected option passes none.
    m_session.setRememberedCode(m_mainView->rememberRadioButton()->isSelected() ? std::optional(fieldText)
                                                                                : std::nullopt);
    m_session.storeCode(typedCode);
    m_session.setRefreshToken(reply.refreshToken);
    m_session.setAccessToken(reply.accessToken);
    // The progress is hidden before the push, and the controls stay locked until the push's
    // callback runs, so no second login starts during it.
    VelProgressHUD::shared().hide(true);
    VelNavigationController *navigation = navigationController();
    if (navigation == nullptr) {
        // Without a navigation controller the session is still stored, but the screen stays and is
        // unlocked.
        setAttemptRunning(false);
        return;
    }
    const QPointer<LoginViewController> screen(this);
    navigation->push(Screens::makeMainScreen(), [screen] {
        if (screen)
            screen->setAttemptRunning(false);
    });
}

void LoginViewController::didRememberButtonTapped()
{
    VelRadioButton *option = m_mainView->rememberRadioButton();
    option->setSelected(!option->isSelected());
}

void LoginViewController::didAutorunButtonTapped()
{
    VelRadioButton *option = m_mainView->autorunRadioButton();
    const bool enabled = !option->isSelected();
    option->setSelected(enabled);
    // The option is flipped first, and the stored setting is written only when registering the
    // login item succeeds.
    if (m_loginItem->setEnabled(enabled)) {
        log(QStringLiteral("successfully registered launcher application"));
        m_session.setAutorun(enabled);
        return;
    }
    log(QStringLiteral("failed to register launcher application"));
    // The option shows what the next login will do, which has not changed.
    option->setSelected(!enabled);
    VelProgressHUD::shared().showMessage(
        localized(QStringLiteral("text_autorun_failed")).arg(LoginItem::userAutostartDirectory()));
}

void LoginViewController::didBuyButtonTapped()
{
    const QUrl url(localized(QStringLiteral("subscription_url")), QUrl::StrictMode);
    // The link comes from the localized strings and is parsed strictly; an invalid link, or one
    // without a scheme, opens nothing.
    if (url.isValid() && !url.scheme().isEmpty())
        QDesktopServices::openUrl(url);
}

void LoginViewController::endFailedAttempt()
{
    setAttemptRunning(false);
    VelProgressHUD::shared().hide(true);
}

// While the backend checks a code, neither the button nor the code can change: the code stored after
// a success is the one the tokens were issued for.
void LoginViewController::setAttemptRunning(bool running)
{
    m_mainView->loginButton()->setEnabled(!running);
    m_mainView->codeTextField()->setReadOnly(running);
}

void LoginViewController::showMessage(const QString &key)
{
    VelProgressHUD::shared().showMessage(localized(key));
}
