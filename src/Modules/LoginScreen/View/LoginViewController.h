#pragma once

#include "NavigationController/VelViewController.h"
#include "api/CodeCheckFailure.h"
#include "api/HttpClientError.h"
#include "api/models/CodeResponseModel.h"
#include "api/models/LoginResponseModel.h"

#include <memory>

class LoginItem;
class LoginView;
class UserDataManager;

// The screen where a user without a session enters the access code: it checks the code with the
// backend, exchanges it for the bearer tokens, stores the session and moves on to the main screen.
// It also holds the remember and start-at-login options and the purchase button.
class LoginViewController final : public VelViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginViewController)

public:
    // On the application's session store and the installed launcher.
    LoginViewController();
    // On the given session store and start-at-login entry (tests).
    LoginViewController(UserDataManager &session, std::unique_ptr<LoginItem> loginItem);
    ~LoginViewController() override;

    LoginView *mainView() const { return m_mainView; }

    void didLoginButtonTapped();
    void didRememberButtonTapped();
    void didAutorunButtonTapped();
    void didBuyButtonTapped();

private:
    void viewDidLoad();
    void didLoadSession();
    // typedCode: the field's text when the button was pressed, the code stored after a success.
    void didVerifyCode(const CodeResponseModel &record, const QString &typedCode);
    void didFailVerifyingCode(const CodeCheckFailure &failure);
    void loginWillNotBeKept();
    void didReceiveLoginReply(const LoginResponseModel &reply, const QString &typedCode);
    void didFailLogin(const HttpClientError &error);
    void storeSession(const LoginResponseModel &reply, const QString &typedCode);
    // Ends an attempt that failed: the spinner goes and the button can be pressed again.
    void endFailedAttempt();
    void setAttemptRunning(bool running);
    void showMessage(const QString &key);

    UserDataManager &m_session;
    const std::unique_ptr<LoginItem> m_loginItem;
    LoginView *const m_mainView;
};
