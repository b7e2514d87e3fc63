/*
 * Keeps one process-wide pointer to the alert presenter and sends the free alert functions to it.
 * While no presenter is registered, each call does nothing, so no handler or completion ever runs.
 */
#include "AlertPresenter.h"

#include <atomic>

namespace {

// The atomic lets any thread read or replace the pointer without racing. Nothing here deletes the
// presenter.
std::atomic<AlertPresenter *> sharedPresenter{nullptr};

} // namespace

AlertPresenter *AlertPresenter::shared()
{
    return sharedPresenter.load();
}

void AlertPresenter::setShared(AlertPresenter *presenter)
{
    sharedPresenter.store(presenter);
}

void showNetworkAlert(std::function<void()> completion)
{
    // The pointer is loaded once, so the presenter checked for null is the same one that gets
    // called.
    if (AlertPresenter *presenter = AlertPresenter::shared())
        presenter->showNetworkAlert(std::move(completion));
}

void showAlert(const QString &text, AlertPresenter::ResponseHandler handler)
{
    if (AlertPresenter *presenter = AlertPresenter::shared())
        presenter->showAlert(text, std::move(handler));
}

void showConfirmationAlert(const QString &title, const QString &message,
                           AlertPresenter::ResponseHandler handler)
{
    if (AlertPresenter *presenter = AlertPresenter::shared())
        presenter->showConfirmationAlert(title, message, std::move(handler));
}
