/*
 * Tests AlertHelper, the shared alert presenter, against a real QMainWindow registered with
 * MainWindowRegistry. Each request should show one QMessageBox on that window and report the
 * pressed button to its handler as an AlertResponse; when no main window is usable, it should show
 * nothing and call nothing. A connection alert is tracked by isNetworkAlertIsShowed, and a second
 * one requested while it is up is dropped. setNextAnswer prepares one answer that takes the place
 * of the next alert that can be shown and is delivered later through the event loop, hence QTRY
 * and settle.
 */
#include "MainWindowTesting.h"
#include "WindowController/AlertHelper.h"
#include "WindowController/MainWindowRegistry.h"
#include "resources/Localization.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

using MainWindowTesting::addMainWindowLossRows;
using MainWindowTesting::loseMainWindow;
using MainWindowTesting::visibleAlerts;

namespace {

// Texts in the order buttons() returns them, which need not be the order on screen.
QStringList buttonTexts(const QMessageBox *alert)
{
    QStringList texts;
    for (const QAbstractButton *button : alert->buttons())
        texts.append(button->text());
    return texts;
}

// Returns the first button whose text matches exactly, or null when there is none.
QAbstractButton *button(const QMessageBox *alert, const QString &text)
{
    for (QAbstractButton *candidate : alert->buttons()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

void saveScreenshot(QWidget *widget, const QString &name)
{
    const QString directory = qEnvironmentVariable("ULVEX_SCREENSHOT_DIR");
    if (!directory.isEmpty())
        QVERIFY(widget->grab().save(directory + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Lets queued handlers run, so a test can tell that one did not.
void settle()
{
    // Three passes let handlers that queue further events run, and the deferred deletes then
    // destroy closed message boxes before the next check.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestAlertHelper final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void connectionAlertIsShownOnceAtATime();
    void plainAlertHasOneOkButton();
    void confirmationReportsTheButton_data();
    void confirmationReportsTheButton();
    void preparedAnswerReplacesTheNextAlert();
    void nothingWithoutAWindow_data();
    void nothingWithoutAWindow();
    void windowClosedUnderTheConnectionAlert();
    void coreRequestsReachTheRegisteredHelper();

private:
    std::unique_ptr<QMainWindow> m_window;
    // A reference to the singleton, so its state carries from test to test; cleanup checks that no
    // connection alert is left marked as showing.
    AlertHelper &m_alerts = AlertHelper::shared();
};

void TestAlertHelper::init()
{
    m_window = std::make_unique<QMainWindow>();
    m_window->setFixedSize(387, 656);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Registered so that requests with no explicit parent find this window.
    MainWindowRegistry::setWindow(m_window.get());
}

void TestAlertHelper::cleanup()
{
    // Destroying the window can take a still-open alert with it; settle then lets that teardown
    // finish before the flag is checked.
    m_window.reset();
    settle();
    // coreRequestsReachTheRegisteredHelper sets the shared presenter to null, so it is put back
    // before the next test.
    AlertPresenter::setShared(&m_alerts);
    QVERIFY(!m_alerts.isNetworkAlertIsShowed());
}

void TestAlertHelper::connectionAlertIsShownOnceAtATime()
{
    int firstCompletions = 0;
    int secondCompletions = 0;
    m_alerts.showNetworkAlert([&] { ++firstCompletions; });
    QVERIFY(m_alerts.isNetworkAlertIsShowed());
    QCOMPARE(visibleAlerts(m_window.get()).size(), 1);
    QMessageBox *alert = visibleAlerts(m_window.get()).front();
    QCOMPARE(alert->text(), localized(QStringLiteral("connection_error")));
    QVERIFY(alert->informativeText().isEmpty());
    QCOMPARE(buttonTexts(alert), QStringList{QStringLiteral("Ok")});
    QCOMPARE(alert->icon(), QMessageBox::Information);
    // The alert is window-modal on the registered window and parented to it.
    QCOMPARE(alert->windowModality(), Qt::WindowModal);
    QCOMPARE(alert->parentWidget(), m_window.get());
    saveScreenshot(alert, QStringLiteral("alert-connection-error"));

    // The login screen asking again while it is up: dropped, completion and all.
    m_alerts.showNetworkAlert([&] { ++secondCompletions; });
    QCOMPARE(visibleAlerts(m_window.get()).size(), 1);

    button(alert, QStringLiteral("Ok"))->click();
    // Clicking runs the first completion right away and clears the showing flag.
    QCOMPARE(firstCompletions, 1);
    QVERIFY(!m_alerts.isNetworkAlertIsShowed());
    settle();
    QVERIFY(visibleAlerts(m_window.get()).isEmpty());
    // The dropped request's completion never runs, even after the first alert has closed.
    QCOMPARE(secondCompletions, 0);

    m_alerts.showNetworkAlert([&] { ++secondCompletions; });
    QCOMPARE(visibleAlerts(m_window.get()).size(), 1);
    // Escape also closes the alert and runs its completion, exactly once.
    QTest::keyClick(visibleAlerts(m_window.get()).front(), Qt::Key_Escape);
    QCOMPARE(secondCompletions, 1);
    QCOMPARE(firstCompletions, 1);
}

void TestAlertHelper::plainAlertHasOneOkButton()
{
    std::optional<AlertResponse> response;
    m_alerts.showAlert(m_window.get(), QStringLiteral("Key expired"),
                       [&](AlertResponse answer) { response = answer; });
    QCOMPARE(visibleAlerts(m_window.get()).size(), 1);
    QMessageBox *alert = visibleAlerts(m_window.get()).front();
    QCOMPARE(alert->text(), QStringLiteral("Key expired"));
    QVERIFY(alert->informativeText().isEmpty());
    QCOMPARE(buttonTexts(alert), QStringList{QStringLiteral("Ok")});
    QCOMPARE(alert->icon(), QMessageBox::Information);
    QVERIFY(!response);

    // Plain text format, so the message is shown literally and never read as markup.
    QCOMPARE(alert->textFormat(), Qt::PlainText);

    // Return presses the only button, which is reported as firstButton.
    QTest::keyClick(alert, Qt::Key_Return);
    QCOMPARE(response, std::optional(AlertResponse::firstButton));
}

void TestAlertHelper::confirmationReportsTheButton_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<AlertResponse>("expected");
    // Cancel is reported as firstButton and quit as secondButton, whatever order the style puts
    // them in.
    QTest::newRow("cancel") << localized(QStringLiteral("aler_cancel")) << AlertResponse::firstButton;
    QTest::newRow("quit") << localized(QStringLiteral("quit")) << AlertResponse::secondButton;
}

void TestAlertHelper::confirmationReportsTheButton()
{
    QFETCH(QString, pressed);
    QFETCH(AlertResponse, expected);
    std::optional<AlertResponse> response;
    m_alerts.showConfirmationAlert(localized(QStringLiteral("alert_leave")),
                                   QStringLiteral("The tunnel stays up."),
                                   [&](AlertResponse answer) { response = answer; });
    QCOMPARE(visibleAlerts(m_window.get()).size(), 1);
    QMessageBox *alert = visibleAlerts(m_window.get()).front();
    QCOMPARE(alert->text(), localized(QStringLiteral("alert_leave")));
    QCOMPARE(alert->informativeText(), QStringLiteral("The tunnel stays up."));
    // The desktop's style orders the buttons on screen; their roles say which is which.
    QCOMPARE(alert->buttons().size(), 2);
    QAbstractButton *cancel = button(alert, localized(QStringLiteral("aler_cancel")));
    QAbstractButton *quit = button(alert, localized(QStringLiteral("quit")));
    QVERIFY(cancel && quit);
    QCOMPARE(alert->buttonRole(cancel), QMessageBox::RejectRole);
    QCOMPARE(alert->buttonRole(quit), QMessageBox::AcceptRole);
    // Cancel is the default button, so Return on this alert cancels.
    QCOMPARE(static_cast<QAbstractButton *>(alert->defaultButton()), cancel);
    saveScreenshot(alert, QStringLiteral("alert-confirmation"));

    button(alert, pressed)->click();
    QCOMPARE(response, std::optional(expected));
}

void TestAlertHelper::preparedAnswerReplacesTheNextAlert()
{
    std::optional<AlertResponse> response;
    m_alerts.setNextAnswer(AlertResponse::secondButton);
    m_alerts.showConfirmationAlert(m_window.get(), QStringLiteral("Leave?"), QStringLiteral("For now"),
                                   [&](AlertResponse answer) { response = answer; });
    // No box appears, and the prepared answer is not delivered during the call; QTRY waits for the
    // event loop to bring it.
    QVERIFY(visibleAlerts(m_window.get()).isEmpty());
    QVERIFY(!response);
    QTRY_COMPARE(response, std::optional(AlertResponse::secondButton));

    // Used once: the next alert is shown again.
    m_alerts.showAlert(m_window.get(), QStringLiteral("Key expired"), {});
    QCOMPARE(visibleAlerts(m_window.get()).size(), 1);
    visibleAlerts(m_window.get()).front()->buttons().front()->click();

    // A connection alert answered in advance still counts as showing until its answer arrives.
    int completions = 0;
    m_alerts.setNextAnswer(AlertResponse::firstButton);
    m_alerts.showNetworkAlert([&] { ++completions; });
    // The prepared alert counts as showing, so the second request is dropped and completions ends
    // at 1, not 11.
    QVERIFY(m_alerts.isNetworkAlertIsShowed());
    m_alerts.showNetworkAlert([&] { completions += 10; });
    QTRY_COMPARE(completions, 1);
    QVERIFY(!m_alerts.isNetworkAlertIsShowed());
}

void TestAlertHelper::nothingWithoutAWindow_data()
{
    addMainWindowLossRows();
}

void TestAlertHelper::nothingWithoutAWindow()
{
    // addMainWindowLossRows gives one row per way of losing the window, and loseMainWindow applies
    // it; if that fails, the test ends there.
    loseMainWindow(m_window.get());
    if (QTest::currentTestFailed())
        return;

    int calls = 0;
    auto handler = [&](AlertResponse) {
        ++calls;
    };
    m_alerts.showNetworkAlert([&] { ++calls; });
    QVERIFY(!m_alerts.isNetworkAlertIsShowed());
    m_alerts.showAlert(QStringLiteral("Key expired"), handler);
    m_alerts.showConfirmationAlert(QStringLiteral("Leave?"), QString(), handler);
    // An explicit null parent also shows nothing, even with a main window.
    m_alerts.showAlert(nullptr, QStringLiteral("Key expired"), handler);
    // Even an answer prepared in advance does not reach a handler without a window.
    m_alerts.setNextAnswer(AlertResponse::secondButton);
    m_alerts.showConfirmationAlert(QStringLiteral("Leave?"), QString(), handler);
    settle();

    QCOMPARE(calls, 0);
    QVERIFY(m_window->findChildren<QMessageBox *>().isEmpty());

    MainWindowRegistry::setWindow(m_window.get());
    // Registering and showing the window again; QTRY waits until the registry reports it usable.
    m_window->showNormal();
    QTRY_VERIFY(MainWindowRegistry::mainWindow());
    // The prepared answer is still waiting for an alert that can be shown.
    m_alerts.showAlert(QStringLiteral("Key expired"), handler);
    QTRY_COMPARE(calls, 1);
}

void TestAlertHelper::windowClosedUnderTheConnectionAlert()
{
    int completions = 0;
    m_alerts.showNetworkAlert([&] { ++completions; });
    QVERIFY(m_alerts.isNetworkAlertIsShowed());

    // Destroying the window under the connection alert clears the flag but does not run the
    // completion.
    m_window.reset();
    settle();
    QVERIFY(!m_alerts.isNetworkAlertIsShowed());
    QCOMPARE(completions, 0);

    // Running init again proves the helper can show a new connection alert afterwards.
    init();
    m_alerts.showNetworkAlert({});
    QCOMPARE(visibleAlerts(m_window.get()).size(), 1);
    visibleAlerts(m_window.get()).front()->buttons().front()->click();
}

void TestAlertHelper::coreRequestsReachTheRegisteredHelper()
{
    // The free showAlert and showNetworkAlert calls below go through AlertPresenter::shared, which
    // is the helper here.
    QCOMPARE(AlertPresenter::shared(), static_cast<AlertPresenter *>(&m_alerts));
    std::optional<AlertResponse> response;
    showAlert(QStringLiteral("No data for this server"), [&](AlertResponse answer) { response = answer; });
    QCOMPARE(visibleAlerts(m_window.get()).size(), 1);
    visibleAlerts(m_window.get()).front()->buttons().front()->click();
    QCOMPARE(response, std::optional(AlertResponse::firstButton));

    showNetworkAlert();
    QVERIFY(m_alerts.isNetworkAlertIsShowed());
    visibleAlerts(m_window.get()).front()->buttons().front()->click();

    // Without a registered presenter a core request shows nothing and answers nothing.
    AlertPresenter::setShared(nullptr);
    response.reset();
    showAlert(QStringLiteral("No data for this server"), [&](AlertResponse answer) { response = answer; });
    showNetworkAlert();
    settle();
    QVERIFY(visibleAlerts(m_window.get()).isEmpty());
    QVERIFY(!response);
}

QTEST_MAIN(TestAlertHelper)
#include "tst_alerthelper.moc"
