#pragma once

#include "diagnostics/AlertPresenter.h"

#include <QObject>

#include <optional>

class QMessageBox;
class QWidget;

// The application's alerts: window-modal message boxes (the sheets of the main window) that return
// at once and report the button through a handler when the user closes them. A plain alert's text
// is the box's only text; a confirmation has its title above an optional message. At most one
// connection-error alert is on screen at a time. Without a window nothing is shown and no handler
// runs. Lives on the main thread and is used only there.
class AlertHelper final : public QObject, public AlertPresenter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertHelper)

public:
    // The process-wide helper; created on first use and registered as the shared alert presenter.
    static AlertHelper &shared();

    AlertHelper() = default;
    ~AlertHelper() override = default;

    void showNetworkAlert(std::function<void()> completion) override;

    // On the main window.
    void showAlert(const QString &text, ResponseHandler handler) override;
    void showConfirmationAlert(const QString &title, const QString &message,
                               ResponseHandler handler) override;

    // On the given window; a null window shows nothing.
    void showAlert(QWidget *window, const QString &text, ResponseHandler handler);
    void showConfirmationAlert(QWidget *window, const QString &title, const QString &message,
                               ResponseHandler handler);

    bool isNetworkAlertIsShowed() const { return m_isNetworkAlertIsShowed; }

    // Answers the next alert that would be put on a window with this response instead of showing it;
    // the handler still runs later from the event loop, as after a real click. For tests.
    void setNextAnswer(AlertResponse response) { m_nextAnswer = response; }

private:
    struct Content
    {
        QString text;
        QString informativeText;
        QString firstButton;
        QString secondButton;
    };

    // Shows the alert on the window; returns it, or null when it was answered in advance or there
    // is no window.
    QMessageBox *present(QWidget *window, const Content &content, ResponseHandler handler);

    bool m_isNetworkAlertIsShowed = false;
    quint64 m_networkAlertSerial = 0;
    std::optional<AlertResponse> m_nextAnswer;
};
