#pragma once

#include "NavigationController/VelViewController.h"

#include <chrono>
#include <functional>
#include <memory>

struct CodeCheckFailure;
struct CodeResponseModel;
class LaunchView;
class UserDataManager;

// The first screen: the logo and the pitch while the client decides where to go. Half a second
// after it is first shown, and once the session store has read the stored session (the keyring may
// take a while), a stored access code that the backend confirms as active leads to the
// main screen (the record becomes the session's code data); no code, an inactive or rejected code,
// or no answer leads to the login screen. The launch screen stays at the bottom of the stack.
class LaunchViewController final : public VelViewController
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LaunchViewController)

public:
    using ScreenBuilder = std::function<std::unique_ptr<VelViewController>()>;

    static constexpr std::chrono::milliseconds routingDelay{500};

    // Routes to the application's login and main screens.
    LaunchViewController();
    // Routes to the screens the builders make.
    LaunchViewController(ScreenBuilder loginScreenBuilder, ScreenBuilder mainScreenBuilder,
                         QWidget *parent = nullptr);
    // The same, with the given session store.
    LaunchViewController(UserDataManager &session, ScreenBuilder loginScreenBuilder,
                         ScreenBuilder mainScreenBuilder, QWidget *parent = nullptr);
    ~LaunchViewController() override;

    LaunchView *mainView() const { return m_mainView; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void route();
    void didRetrieveCode(const CodeResponseModel &record);
    void didFailRetrievingCode(const CodeCheckFailure &failure);
    void showScreen(const ScreenBuilder &builder);

    UserDataManager &m_session;
    LaunchView *const m_mainView;
    const ScreenBuilder m_loginScreenBuilder;
    const ScreenBuilder m_mainScreenBuilder;
    bool m_routingStarted = false;
};
