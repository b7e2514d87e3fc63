/*
 * Starts the client through its normal runApplication path and, inside the callback that receives
 * the delegate, runs a journey object's QtTest functions against a ClientDriver built on that
 * delegate before quitting the client.
 */
#include "JourneyRunner.h"

#include "ClientDriver.h"
#include "WindowController/MainWindowController.h"
#include "app/ApplicationMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QStringList>
#include <QTest>

namespace {

void quitAsTheUserDoes(const MainWindowController *window)
{
    // Triggers the window action bound to the standard Quit shortcut; with no window or no such
    // action it falls back to QCoreApplication::quit.
    for (QAction *action : window ? window->actions() : QList<QAction *>()) {
        if (action->shortcut() == QKeySequence(QKeySequence::Quit)) {
            action->trigger();
            return;
        }
    }
    QCoreApplication::quit();
}

} // namespace

int runJourney(int argc, char *argv[],
               const std::function<std::unique_ptr<QObject>(ClientDriver &)> &makeJourney)
{
    // Before the application object takes the options meant for Qt itself.
    QStringList testArguments;
    for (int index = 0; index < argc; ++index)
        testArguments.append(QString::fromLocal8Bit(argv[index]));
    // Stays 1 if the callback never runs, so that run counts as a failure.
    int failures = 1;
    const int status = runApplication(argc, argv, [&](AppDelegate &delegate) {
        ClientDriver driver(delegate);
        const std::unique_ptr<QObject> journey = makeJourney(driver);
        failures = QTest::qExec(journey.get(), testArguments);
        quitAsTheUserDoes(driver.window());
    });
    // A non-zero exit status of the client itself takes precedence over the test count.
    return status != 0 ? status : failures;
}
