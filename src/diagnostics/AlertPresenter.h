#pragma once

#include <QString>

#include <functional>

// Which button closed an alert: the first one added (the only "Ok" of a plain alert, the cancel
// button of a confirmation) or the second one.
enum class AlertResponse { firstButton, secondButton };

// What the parts below the interface need from the application's alerts, all on the main window and
// all called on the main thread. The interface library's AlertHelper implements it and is made the
// shared presenter at start-up; until then (headless tools, core tests) nothing is shown and no
// handler or completion runs, exactly as when there is no main window.
class AlertPresenter
{
public:
    using ResponseHandler = std::function<void(AlertResponse)>;

    virtual ~AlertPresenter() = default;

    // The connection-error alert; at most one is on screen. The completion runs when the user
    // dismisses it, and never when the request was dropped.
    virtual void showNetworkAlert(std::function<void()> completion) = 0;

    // An informational alert with the text and one "Ok" button.
    virtual void showAlert(const QString &text, ResponseHandler handler) = 0;

    // A two-button confirmation: cancel first, quit second.
    virtual void showConfirmationAlert(const QString &title, const QString &message,
                                       ResponseHandler handler) = 0;

    // The presenter the free functions below use; null until the interface registers one.
    static AlertPresenter *shared();
    static void setShared(AlertPresenter *presenter);

protected:
    AlertPresenter() = default;
    AlertPresenter(const AlertPresenter &) = default;
    AlertPresenter &operator=(const AlertPresenter &) = default;
};

// The alerts every part may ask for; without a registered presenter they do nothing.
void showNetworkAlert(std::function<void()> completion = {});
void showAlert(const QString &text, AlertPresenter::ResponseHandler handler = {});
void showConfirmationAlert(const QString &title, const QString &message,
                           AlertPresenter::ResponseHandler handler);
