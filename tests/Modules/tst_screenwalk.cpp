// Every screen in the interface language of this run (LANGUAGE): each control that takes the focus is
// named and has a role in the accessibility tree, Tab reaches each control, and a picture of the screen
// is saved for people to look at ($ULVEX_SCREENSHOT_DIR). CTest runs it once per shipped language.

#include "BackendScreenFixture.h"
#include "CustomUI/IconButton.h"
#include "CustomUI/SelectLocationButton.h"
#include "Modules/LaunchScreen/View/LaunchViewController.h"
#include "Modules/LoginScreen/View/LoginViewController.h"
#include "Modules/LogsScreen/LogsViewController.h"
#include "Modules/MainScreen/MainView/MainView.h"
#include "Modules/MainScreen/MainView/MainViewController.h"
#include "Modules/QRCodeScreen/View/QRCodeViewController.h"
#include "Modules/ServerListScreen/ServersViewController.h"
#include "Modules/SettingsScreen/SettingsViewController.h"
#include "ScreenFixtures.h"
#include "api/AuthService.h"
#include "resources/Localization.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString demoCode = u"ULVEX-DEMO-2026"_s;

// A text key that reached the screen untranslated ("action_back", "text_coonnect").
bool looksLikeKey(const QString &text)
{
    // Lower-case letters and digits in at least two parts joined by underscores: action_back and
    // text_coonnect match, while Back and a lone connect do not. The parts after the first may
    // also hold a plus.
    static const QRegularExpression key(u"^[a-z0-9]+(_[a-z0-9+]+)+$"_s);
    return key.match(text).hasMatch();
}

QString describe(const QObject *object)
{
    // Class name and object name, used in failure messages; an unnamed object gives the class name
    // and a trailing space.
    return QString::fromLatin1(object->metaObject()->className()) + u' ' + object->objectName();
}

// The interfaces of the tree below the node that are shown and can take the focus.
void collectFocusable(QAccessibleInterface *node, QList<QAccessibleInterface *> &found)
{
    // An invisible node ends the walk there, so nothing below a hidden node is collected.
    if (node == nullptr || node->state().invisible)
        return;
    if (node->state().focusable)
        found.append(node);
    // Recurses depth first, so found keeps tree order.
    for (int index = 0; index < node->childCount(); ++index)
        collectFocusable(node->child(index), found);
}

// The widgets of the window a keyboard user must be able to reach: shown, enabled and taking Tab.
QList<QWidget *> keyboardControls(QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // isVisibleTo judges visibility against the window, not the screen. Scroll bars that pass
        // the other checks are still left out.
        if (widget->isVisibleTo(window) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
            qobject_cast<QScrollBar *>(widget) == nullptr)
            controls.append(widget);
    }
    return controls;
}

bool isInsideList(const QWidget *widget)
{
    // Climbs every ancestor, not only the parent, because a control in a list sits at least one
    // level below the item view, inside its viewport.
    for (const QWidget *ancestor = widget->parentWidget(); ancestor != nullptr;
         ancestor = ancestor->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(ancestor) != nullptr)
            return true;
    }
    return false;
}

} // namespace

// m_window, startBackendWithFakeTunnels and closeWindow come from BackendScreenFixture.
class TestScreenWalk final : public QObject, private BackendScreenFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void everyControlIsNamedAndReachable_data();
    void everyControlIsNamedAndReachable();

private:
    // Shows the screen; returns the window to walk (the QR sheet is a window of its own).
    QWidget *show(const QString &screen);
    void waitForMainScreen(const MainViewController *screen);
    void checkAccessibilityTree(QWidget *window);
    void checkFocusWalk(QWidget *window);
    void saveScreenshot(QWidget *window, const QString &name);

    ScreenFixtures::PaintedFlags m_flags;
    // The QR sheet while the qr row runs; as a QPointer it turns null if the dialog goes on its
    // own.
    QPointer<QDialog> m_sheet;
};

void TestScreenWalk::initTestCase()
{
    // Mirrors the widgets when this run's language is written right to left.
    QGuiApplication::setLayoutDirection(Localization::instance().layoutDirection());
    startBackendWithFakeTunnels();
    ServersViewController::setDefaultImageSource(&m_flags);
    bool done = false;
    // Both callbacks set done, so the wait ends on success or failure alike. The refresh-token
    // check after the wait is what catches a failed login.
    AuthService::shared().loginWithCode(
        demoCode,
        [&done](const LoginResponseModel &reply) {
            UserDataManager::shared().storeTokens(reply.refreshToken, reply.accessToken);
            done = true;
        },
        [&done](const HttpClientError &) { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(UserDataManager::shared().refreshToken().has_value());
    UserDataManager::shared().storeCode(demoCode);
    CodeResponseModel record;
    record.key = demoCode;
    record.isActive = true;
    // Active for 29 days, 5 hours and 30 minutes from now: (29 * 24 + 5) * 3600 + 1800 seconds.
    record.activeTill = QDateTime::currentDateTime().addSecs((29 * 24 + 5) * 3600 + 1800);
    UserDataManager::shared().setCodeData(record);
}

void TestScreenWalk::cleanup()
{
    // Deleting a null QPointer does nothing, so rows that opened no sheet pass through here.
    delete m_sheet;
    closeWindow();
}

void TestScreenWalk::everyControlIsNamedAndReachable_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("controls");
    // The launch screen only shows the name and the pitch while it routes.
    QTest::newRow("launch") << u"launch"_s << false;
    // Every other screen must have at least one control a keyboard reaches.
    for (const char *screen : {"login", "main", "qr", "servers", "settings", "logs"})
        QTest::newRow(screen) << QString::fromLatin1(screen) << true;
}

void TestScreenWalk::everyControlIsNamedAndReachable()
{
    QFETCH(QString, screen);
    QFETCH(bool, controls);
    QWidget *window = show(screen);
    QVERIFY(window != nullptr);
    // A failure inside a helper such as waitForMainScreen returns only from that helper, so the
    // test checks for it here before going on.
    if (QTest::currentTestFailed())
        return;
    saveScreenshot(window, screen);
    // The launch row expects no control that takes Tab; every other row expects at least one.
    QCOMPARE(!keyboardControls(window).isEmpty(), controls);
    if (!controls)
        return;
    checkAccessibilityTree(window);
    // The focus walk is skipped once the tree check has failed.
    if (QTest::currentTestFailed())
        return;
    checkFocusWalk(window);
}

QWidget *TestScreenWalk::show(const QString &screen)
{
    // Factory for the login screen, handed to every ScreenTestWindow and, twice, to
    // LaunchViewController.
    const auto login = [] {
        return Screens::makeLoginScreen();
    };
    if (screen == u"launch"_s) {
        // Routing would leave the screen after its delay: the screenshot is taken before that.
        m_window =
            std::make_unique<ScreenTestWindow>(std::make_unique<LaunchViewController>(login, login), login);
    } else if (screen == u"login"_s) {
        m_window = std::make_unique<ScreenTestWindow>(Screens::makeLoginScreen(), login);
    } else if (screen == u"main"_s || screen == u"qr"_s) {
        auto main = std::make_unique<MainViewController>();
        // Taken before ownership of the screen moves into the window, so the screen can still be
        // reached afterwards.
        const QPointer<MainViewController> shown = main.get();
        m_window = std::make_unique<ScreenTestWindow>(std::move(main), login);
        // A null return makes the caller's QVERIFY fail.
        if (!m_window->exposed())
            return nullptr;
        waitForMainScreen(shown);
        if (screen == u"qr"_s) {
            shown->mainView()->qrCodeButton()->click();
            // The sheet is looked up as a QDialog child of the test window after the click.
            m_sheet = m_window->window.findChild<QDialog *>();
            if (m_sheet == nullptr || !QTest::qWaitForWindowExposed(m_sheet))
                return nullptr;
            return m_sheet;
        }
    } else if (screen == u"servers"_s) {
        // All rows run in one process, so the service is configured only when it has no helper
        // yet, and later rows reuse it.
        if (GlobalVPNService::shared().vpnHelper() == nullptr)
            GlobalVPNService::shared().configure(nullptr);
        // Waits up to 10000 ms for a server list; without one the row fails through a null window.
        if (!QTest::qWaitFor([] { return !GlobalVPNService::shared().servers().isEmpty(); }, 10000))
            return nullptr;
        m_window = std::make_unique<ScreenTestWindow>(Screens::makeServersScreen(), login);
    } else if (screen == u"settings"_s) {
        m_window = std::make_unique<ScreenTestWindow>(Screens::makeSettingsScreen(), login);
    } else {
        m_window = std::make_unique<ScreenTestWindow>(Screens::makeLogsScreen(), login);
    }
    if (!m_window->exposed())
        return nullptr;
    // Runs pending events before the caller grabs and walks the window.
    QCoreApplication::processEvents();
    return &m_window->window;
}

void TestScreenWalk::waitForMainScreen(const MainViewController *screen)
{
    // The waits end when the main screen has settled: a server chosen, an address shown, the QR
    // pixmap loaded and the progress HUD hidden. The first two wait up to 10000 ms, the last two
    // use the QTRY default.
    QTRY_VERIFY_WITH_TIMEOUT(screen->mainView()->selectLocationButton()->serverModel().has_value(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->mainView()->ipAddressLabel()->text().isEmpty(), 10000);
    QTRY_VERIFY(!screen->mainView()->qrCodeButton()->pixmap().isNull());
    QTRY_VERIFY(!VelProgressHUD::shared().isShowing());
}

void TestScreenWalk::checkAccessibilityTree(QWidget *window)
{
    QList<QAccessibleInterface *> focusable;
    // Starts at the window's own interface and gathers the shown, focusable interfaces below it.
    collectFocusable(QAccessible::queryAccessibleInterface(window), focusable);
    QVERIFY(!focusable.isEmpty());
    // A table lists its rows, not the controls inside them (the servers' stars): a screen reader meets
    // those when they take the focus.
    for (QWidget *control : keyboardControls(window)) {
        // Adds each keyboard control the tree walk did not reach, without duplicates.
        if (QAccessibleInterface *own = QAccessible::queryAccessibleInterface(control);
            !focusable.contains(own))
            focusable.append(own);
    }
    for (QAccessibleInterface *control : std::as_const(focusable)) {
        // An interface with no QObject, such as a table row, is reported as (item).
        const QString where = control->object() != nullptr ? describe(control->object()) : u"(item)"_s;
        const QString name = control->text(QAccessible::Name).trimmed();
        // Client is the role a plain widget gets, so it counts as no role here.
        QVERIFY2(control->role() != QAccessible::NoRole && control->role() != QAccessible::Client,
                 qPrintable(where + u" has no role"_s));
        QVERIFY2(!name.isEmpty(), qPrintable(where + u" has no name"_s));
        QVERIFY2(!looksLikeKey(name), qPrintable(where + u" is named by the untranslated key "_s + name));
        // Logs each control's role and name, so the output lists what a screen reader would read
        // out.
        qInfo().noquote() << control->role() << name;
    }
}

void TestScreenWalk::checkFocusWalk(QWidget *window)
{
    const QList<QWidget *> controls = keyboardControls(window);
    QVERIFY(!controls.isEmpty());
    // Whole inside the window: a text too long for its row pushes a control out of it.
    for (QWidget *control : controls) {
        if (isInsideList(control))
            continue; // rows of a list scroll into view
        // The control's rectangle in window coordinates, which must lie wholly inside
        // window->rect().
        const QRect area(control->mapTo(window, QPoint()), control->size());
        QVERIFY2(window->rect().contains(area),
                 qPrintable(describe(control) + u" reaches out of the window"_s));
    }
    // Key presses reach the focus widget only in the active window, so the walk waits for
    // activation first.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    controls.first()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), controls.first());

    QSet<QWidget *> reached;
    // For n controls there are 2n + 2 presses; for example, 5 controls give 12. Any control still
    // missing from reached afterwards was never focused by Tab.
    for (int step = 0; step < 2 * controls.size() + 2; ++step) {
        QWidget *focused = QApplication::focusWidget();
        // A press that moves the focus to another window, or to none, fails at once.
        QVERIFY2(focused != nullptr && focused->window() == window, "Tab left the window");
        reached.insert(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    for (QWidget *control : controls)
        QVERIFY2(reached.contains(control), qPrintable(describe(control) + u" is never reached by Tab"_s));
}

void TestScreenWalk::saveScreenshot(QWidget *window, const QString &name)
{
    // Unlike the screenshot test, a missing folder skips only the picture, not the checks.
    const QString directory = qEnvironmentVariable("ULVEX_SCREENSHOT_DIR");
    if (directory.isEmpty())
        return;
    QVERIFY(QDir().mkpath(directory));
    QVERIFY(window->grab().save(directory + u'/' + name + u".png"_s));
}

QTEST_MAIN(TestScreenWalk)
#include "tst_screenwalk.moc"
