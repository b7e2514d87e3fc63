/*
 * Shows the app's message boxes over the main window and reports which button closed them. Every
 * call ends in present. present either opens a window-modal box that deletes itself on close, or,
 * when an answer is stored in m_nextAnswer, skips the box and delivers that answer from the event
 * loop. The network alert is limited to one at a time by a flag. Closing the box clears the flag,
 * and so does destroying it along with its window.
 */
#include "AlertHelper.h"

#include "WindowController/MainWindowRegistry.h"
#include "resources/Localization.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

AlertHelper &AlertHelper::shared()
{
    static AlertHelper helper;
    // The comma operator runs setShared once, on first use, while the static is initialized.
    static const bool registered = (AlertPresenter::setShared(&helper), true);
    Q_UNUSED(registered)
    return helper;
}

void AlertHelper::showNetworkAlert(std::function<void()> completion)
{
    QWidget *window = MainWindowRegistry::mainWindow();
    // Nothing shows without a main window. While a network alert is up, later calls are dropped
    // along with their completion.
    if (!window || m_isNetworkAlertIsShowed)
        return;

    m_isNetworkAlertIsShowed = true;
    // Each network alert gets a new serial, so only the latest one's destruction can clear the
    // flag.
    const quint64 serial = ++m_networkAlertSerial;
    auto dismissed = [this, completion = std::move(completion)](AlertResponse) {
        m_isNetworkAlertIsShowed = false;
        if (completion)
            completion();
    };
    QMessageBox *alert = present(
        window, {localized(QStringLiteral("connection_error")), QString(), QStringLiteral("Ok"), QString()},
        std::move(dismissed));
    // Null when a stored answer was used; the dismissed handler still runs from the event loop and
    // clears the flag.
    if (!alert)
        return;
    // A window destroyed under its alert takes the alert along without an answer; the next loss of
    // the network must still be able to show one.
    connect(alert, &QObject::destroyed, this, [this, serial] {
        // Suppose alert 1 is closed and alert 2 is up. When alert 1 is finally destroyed, 1 is
        // compared with 2 and alert 2's flag stays set.
        if (serial == m_networkAlertSerial)
            m_isNetworkAlertIsShowed = false;
    });
}

void AlertHelper::showAlert(const QString &text, ResponseHandler handler)
{
    showAlert(MainWindowRegistry::mainWindow(), text, std::move(handler));
}

void AlertHelper::showConfirmationAlert(const QString &title, const QString &message, ResponseHandler handler)
{
    showConfirmationAlert(MainWindowRegistry::mainWindow(), title, message, std::move(handler));
}

void AlertHelper::showAlert(QWidget *window, const QString &text, ResponseHandler handler)
{
    present(window, {text, QString(), QStringLiteral("Ok"), QString()}, std::move(handler));
}

void AlertHelper::showConfirmationAlert(QWidget *window, const QString &title, const QString &message,
                                        ResponseHandler handler)
{
    present(window,
            {title, message, localized(QStringLiteral("aler_cancel")), localized(QStringLiteral("quit"))},
            std::move(handler));
}

QMessageBox *AlertHelper::present(QWidget *window, const Content &content, ResponseHandler handler)
{
    if (!window)
        return nullptr;

    if (m_nextAnswer) {
        // A stored answer serves one call and is cleared here.
        const AlertResponse answer = *std::exchange(m_nextAnswer, std::nullopt);
        // Queued, so the handler never runs inside the caller's own call.
        QMetaObject::invokeMethod(
            this,
            [handler = std::move(handler), answer] {
                if (handler)
                    handler(answer);
            },
            Qt::QueuedConnection);
        return nullptr;
    }

    auto *alert = new QMessageBox(window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setWindowTitle(localized(QStringLiteral("app_name")));
    alert->setIcon(QMessageBox::Information);
    // Texts may come from the backend: never let markup in them render.
    alert->setTextFormat(Qt::PlainText);
    alert->setText(content.text);
    alert->setInformativeText(content.informativeText);

    // A second label makes the box a confirmation: the first button then rejects and the second
    // accepts.
    const bool confirmation = !content.secondButton.isEmpty();
    QPushButton *first = alert->addButton(content.firstButton,
                                          confirmation ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    if (confirmation)
        alert->addButton(content.secondButton, QMessageBox::AcceptRole);
    // Return and Escape both take the first button, so a stray key press never confirms quitting.
    alert->setDefaultButton(first);
    alert->setEscapeButton(first);

    connect(alert, &QMessageBox::finished, this, [alert, first, handler = std::move(handler)] {
        const QAbstractButton *clicked = alert->clickedButton();
        const AlertResponse response =
            (!clicked || clicked == first) ? AlertResponse::firstButton : AlertResponse::secondButton;
        if (handler)
            handler(response);
    });
    // open returns at once; the answer arrives only through finished.
    alert->open();
    return alert;
}
