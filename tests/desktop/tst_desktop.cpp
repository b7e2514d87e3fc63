// The real client on a real desktop (tests/desktop/run-desktop): natively on weston's Wayland
// compositor, with and without a StatusNotifierItem host on the session bus, and on X11 beside a
// panel with a tray. The window opens on start; the tray item is there exactly when a host is;
// login and main screens as the compositor shows them (screenshots); an alert, the QR sheet and the
// progress overlay; a second start brings the hidden window back; closing the window keeps the
// client running only while a tray can bring it back, and quits otherwise.

#include "ClientDriver.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/ImageView.h"
#include "CustomUI/VelProgressHUD.h"
#include "CustomUI/VelProgressHUDView.h"
#include "JourneyRunner.h"
#include "JourneySteps.h"
#include "Modules/LoginScreen/View/LoginViewController.h"
#include "Modules/MainScreen/MainView/MainView.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "Modules/QRCodeScreen/View/QRCodeView.h"
#include "Modules/QRCodeScreen/View/QRCodeViewController.h"
#include "WindowController/AlertHelper.h"
#include "WindowController/MainWindowController.h"
#include "base/AppConstants.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace JourneySteps;

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// Swallows the application's quit request, so that a journey can see it and still finish.
class QuitRecorder final : public QObject
{
public:
    bool requested = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::Quit) {
            requested = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// A picture is a screen's when it holds many colours, not a blank or single-coloured surface.
int colourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

} // namespace

class DesktopJourney final : public QObject
{
    Q_OBJECT

public:
    explicit DesktopJourney(ClientDriver &driver)
        : m_driver(driver)
    {}

private Q_SLOTS:
    void initTestCase();
    void windowOpensOnStart();
    void trayItemExactlyWithAHost();
    void loginScreenOnTheDesktop();
    void mainScreenOnTheDesktop();
    void alertOverTheWindow();
    void qrSheet();
    void overlayInsideTheWindow();
    void secondStartBringsTheWindowBack();
    void closingQuitsOnlyWithoutTray();

private:
    bool expectsTray() const { return m_mode.endsWith(QLatin1StringView("-tray")); }
    bool onWayland() const { return m_mode.startsWith(QLatin1StringView("wayland")); }
    // A picture of what the compositor (or the X server) shows, saved under the name; null on failure.
    QImage takeScreenshot(const QString &name);
    bool runToTheEnd(QProcess &process, const QString &what);

    ClientDriver &m_driver;
    QString m_mode;
    QDir m_shots;
    MainViewController *m_main = nullptr;
};

void DesktopJourney::initTestCase()
{
    m_mode = qEnvironmentVariable("ULVEX_DESKTOP_MODE");
    QVERIFY2(!m_mode.isEmpty(), "run it with tests/desktop/run-desktop");
    m_shots.setPath(qEnvironmentVariable("ULVEX_DESKTOP_SHOTS"));
    QVERIFY(m_shots.exists());
    QCOMPARE(QGuiApplication::platformName(),
             onWayland() ? QStringLiteral("wayland") : QStringLiteral("xcb"));
}

void DesktopJourney::windowOpensOnStart()
{
    QVERIFY2(m_driver.waitFor(
                 QStringLiteral("the window on screen"),
                 [this] { return m_driver.window()->isVisibleOnScreen(); }, screenBound),
             qPrintable(m_driver.lastFailure()));
}

void DesktopJourney::trayItemExactlyWithAHost()
{
    QCOMPARE(m_driver.window()->hasTray(), expectsTray());
    if (!expectsTray())
        return;
    // The host lists the item under the bus connection Qt opened for it, one of this process's.
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const uint self = uint(QCoreApplication::applicationPid());
    QStringList items;
    const bool registered = m_driver.waitFor(
        QStringLiteral("the tray item at the panel"),
        [&items, bus, self] {
            const QDBusMessage call =
                QDBusMessage::createMethodCall(watcherService, QStringLiteral("/StatusNotifierWatcher"),
                                               QStringLiteral("org.freedesktop.DBus.Properties"),
                                               QStringLiteral("Get"))
                << watcherService << QStringLiteral("RegisteredStatusNotifierItems");
            const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, 5000);
            items = reply.arguments().value(0).value<QDBusVariant>().variant().toStringList();
            return std::any_of(items.cbegin(), items.cend(), [bus, self](const QString &item) {
                return bus->servicePid(item.section(u'/', 0, 0)).value() == self;
            });
        },
        screenBound);
    QVERIFY2(registered, qPrintable(items.join(u',')));
    // What the panel draws: its own display, beside the Wayland compositor or the client.
    QProcess panelShot;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("ULVEX_DESKTOP_PANEL_DISPLAY"));
    panelShot.setProcessEnvironment(environment);
    panelShot.start(QStringLiteral("import"),
                    {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                     QStringLiteral("1024x40+0+0"), m_shots.filePath(m_mode + QStringLiteral("-panel.png"))});
    QVERIFY(runToTheEnd(panelShot, QStringLiteral("the panel's screenshot")));
}

void DesktopJourney::loginScreenOnTheDesktop()
{
    QVERIFY2(m_driver.typeCode(QString(), screenBound), qPrintable(m_driver.lastFailure()));
    const QImage picture = takeScreenshot(QStringLiteral("login"));
    QVERIFY(!picture.isNull());
    QVERIFY2(colourCount(picture) > 100, qPrintable(QString::number(colourCount(picture))));
}

void DesktopJourney::mainScreenOnTheDesktop()
{
    m_main = logIn(m_driver);
    QVERIFY2(m_main, qPrintable(m_driver.lastFailure()));
    QVERIFY(m_driver.window()->isVisibleOnScreen());
    const QImage picture = takeScreenshot(QStringLiteral("main"));
    QVERIFY(!picture.isNull());
    QVERIFY(colourCount(picture) > 100);
}

// A sheet over the window: its own surface on Wayland, shown and answered there.
void DesktopJourney::alertOverTheWindow()
{
    bool answered = false;
    AlertHelper::shared().showAlert(QStringLiteral("alert on the desktop"),
                                    [&answered](AlertResponse) { answered = true; });
    QTRY_COMPARE(m_driver.visibleAlerts().size(), 1);
    QMessageBox *alert = m_driver.visibleAlerts().constFirst();
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    QCOMPARE(alert->windowHandle()->transientParent(), m_driver.window()->windowHandle());
    QVERIFY(!takeScreenshot(QStringLiteral("alert")).isNull());
    QVERIFY(ClientDriver::answerAlert(alert, QStringLiteral("Ok")));
    QTRY_VERIFY(answered);
}

void DesktopJourney::qrSheet()
{
    QVERIFY(m_main);
    ClientDriver::click(m_main->mainView()->qrCodeButton());
    QRCodeViewController *sheet = nullptr;
    QVERIFY2(m_driver.waitFor(
                 QStringLiteral("the QR code sheet"),
                 [this, &sheet] {
                     sheet = m_driver.window()->findChild<QRCodeViewController *>();
                     return sheet != nullptr && sheet->isVisible() && sheet->windowHandle() &&
                            sheet->windowHandle()->isExposed() &&
                            !sheet->mainView()->QRImageView()->pixmap().isNull();
                 },
                 screenBound),
             qPrintable(m_driver.lastFailure()));
    // On Wayland the compositor places the sheet; what the client can do is name its parent.
    QCOMPARE(sheet->windowHandle()->transientParent(), m_driver.window()->windowHandle());
    QVERIFY(!takeScreenshot(QStringLiteral("qr-sheet")).isNull());
    const QPointer<QRCodeViewController> shown(sheet);
    ClientDriver::click(sheet->mainView()->closeButton());
    QTRY_VERIFY(!shown || !shown->isVisible());
}

// Wayland gives no client the pointer's place on the screen, only over its own surfaces: with the
// pointer elsewhere the overlay still lies wholly inside the window.
void DesktopJourney::overlayInsideTheWindow()
{
    VelProgressHUD::shared().showMessage(QStringLiteral("overlay on the desktop"));
    const VelProgressHUDView *panel = VelProgressHUD::shared().shareView();
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    const QRect inWindow(panel->mapTo(m_driver.window(), QPoint()), panel->size());
    QVERIFY2(m_driver.window()->rect().contains(inWindow), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                          .arg(inWindow.x())
                                                                          .arg(inWindow.y())
                                                                          .arg(inWindow.width())
                                                                          .arg(inWindow.height())));
    VelProgressHUD::shared().hide(false);
}

void DesktopJourney::secondStartBringsTheWindowBack()
{
    MainWindowController *window = m_driver.window();
    window->hideWindow();
    QTRY_VERIFY(!window->isVisibleOnScreen());
    // With a tray the window was closed to it; without one it is only minimised.
    QCOMPARE(window->isVisible(), !expectsTray());

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(ULVEX_CLIENT_PATH), QStringList());
    QVERIFY(runToTheEnd(second, QStringLiteral("the second start")));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(m_driver.waitFor(
                 QStringLiteral("the window back on screen"),
                 [window] { return window->isVisibleOnScreen(); }, screenBound),
             qPrintable(m_driver.lastFailure()));
}

void DesktopJourney::closingQuitsOnlyWithoutTray()
{
    QuitRecorder quit;
    qApp->installEventFilter(&quit);
    m_driver.window()->close();
    if (expectsTray()) {
        QVERIFY(!m_driver.window()->isVisible());
        // Nothing asks to quit (the request would be a queued call, delivered by now); the client
        // still owns its name and its tray item.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!quit.requested);
        QVERIFY(
            QDBusConnection::sessionBus().interface()->isServiceRegistered(AppConstants::bundleIdentifier));
    } else {
        QVERIFY2(m_driver.waitFor(
                     QStringLiteral("the quit request"), [&quit] { return quit.requested; }, screenBound),
                 qPrintable(m_driver.lastFailure()));
    }
    qApp->removeEventFilter(&quit);
}

QImage DesktopJourney::takeScreenshot(const QString &name)
{
    // weston-screenshooter writes into its working folder under a name of its own; import (X11)
    // writes where it is told.
    QTemporaryDir work;
    QProcess shooter;
    shooter.setWorkingDirectory(work.path());
    if (onWayland())
        shooter.start(QStringLiteral("weston-screenshooter"), QStringList());
    else
        shooter.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 work.filePath(QStringLiteral("shot.png"))});
    if (!runToTheEnd(shooter, QStringLiteral("the screenshot")) || shooter.exitCode() != 0)
        return {};
    const QStringList taken = QDir(work.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (taken.isEmpty())
        return {};
    const QString target = m_shots.filePath(m_mode + u'-' + name + QStringLiteral(".png"));
    QFile::remove(target);
    if (!QFile::copy(work.filePath(taken.constFirst()), target))
        return {};
    return QImage(target);
}

// Runs with the client's events going on (the process may call back into this client).
bool DesktopJourney::runToTheEnd(QProcess &process, const QString &what)
{
    return process.waitForStarted(10'000) &&
           m_driver.waitFor(
               what, [&process] { return process.state() == QProcess::NotRunning; }, screenBound) &&
           process.exitStatus() == QProcess::NormalExit;
}

ULVEX_JOURNEY_MAIN(DesktopJourney)
#include "tst_desktop.moc"
