/*
 * Exercises the shared progress panel against a fixed-size window that is registered as the main
 * window, with an AnimationClock that lets each test step through fades and timeouts by exact
 * amounts. init builds and exposes the window, registers it and puts the pointer at a known spot.
 * cleanup hides the panel at once and then drops the window and the clock. That order matters
 * because the panel is one shared instance for every test, so nothing may carry into the next one.
 * Tests read the panel's opacity, pending worker, label and view geometry to check timing,
 * placement and accessibility.
 */
#include "AnimationClock.h"
#include "CustomUI/VelActivityIndicator.h"
#include "CustomUI/VelProgressHUD.h"
#include "CustomUI/VelProgressHUDView.h"
#include "MainWindowTesting.h"
#include "WindowController/MainWindowRegistry.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using MainWindowTesting::addMainWindowLossRows;
using MainWindowTesting::loseMainWindow;

namespace {

// Tests split fades into two halves to catch the panel both part-way and fully faded.
constexpr int fade = VelProgressHUD::animationDuration;

// How long a message stays fully visible after its fade-in: its length in characters times the
// per-character time. For example, "Copied" gives 6 × messageTimePerCharacter.
int displayTime(const QString &text)
{
    return int(text.size()) * VelProgressHUD::messageTimePerCharacter;
}

// Something to show through the panel: a coloured bar, a headline and a paragraph.
std::unique_ptr<QMainWindow> makeWindow()
{
    // The size matches NavigationWindow::size. The placement tests depend on it: the right edge is
    // at x 386 and the bottom edge at y 655.
    auto window = std::make_unique<QMainWindow>();
    window->setFixedSize(387, 656);
    auto *content = new QWidget(window.get());
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 24);
    auto *bar = new QLabel(QStringLiteral("Ulvex VPN"), content);
    bar->setAlignment(Qt::AlignCenter);
    bar->setFixedHeight(64);
    bar->setStyleSheet(
        QStringLiteral("background: #2f6fde; color: white; font-size: 18px; font-weight: 600;"));
    auto *status = new QLabel(QStringLiteral("Not connected"), content);
    status->setAlignment(Qt::AlignCenter);
    status->setStyleSheet(QStringLiteral("color: #d64545; font-size: 22px; font-weight: 600;"));
    auto *hint =
        new QLabel(QStringLiteral("Choose a server and press connect to protect this computer."), content);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: #5b6270; font-size: 14px; padding: 0 32px;"));
    layout->addWidget(bar);
    layout->addStretch(2);
    layout->addWidget(status);
    layout->addWidget(hint);
    layout->addStretch(3);
    window->setCentralWidget(content);
    return window;
}

} // namespace

// Each slot runs between init and cleanup, against a new window and clock but the same panel
// instance.
class TestVelProgressHUD final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void messageFadesInStaysAndFadesOut();
    void secondMessageReplacesTheFirst();
    void messageIsPlacedAtThePointer_data();
    void messageIsPlacedAtThePointer();
    void longMessageWrapsInsideTheWindow_data();
    void longMessageWrapsInsideTheWindow();
    void eachTextIsAnnouncedAsAnAlert();
    void hintIsNarrowAndStaysUntilHidden();
    void animatedHideCancelsThePendingFadeOut();
    void showAfterAnAnimatedHideStays();
    void progressIsCentredAndReplacesAMessage();
    void nothingWithoutAMainWindow_data();
    void nothingWithoutAMainWindow();

private:
    void pointAt(QPoint point);
    void saveScreenshot(const QString &name);

    // Created before the window in each init, so the panel's animations in that test run on this
    // clock and advance only when a test moves it.
    std::unique_ptr<AnimationClock> m_clock;
    std::unique_ptr<QMainWindow> m_window;
    // Bound once to the process-wide panel, so its state outlives any single test unless cleanup
    // resets it.
    VelProgressHUD &m_hud = VelProgressHUD::shared();
};

void TestVelProgressHUD::init()
{
    m_clock = std::make_unique<AnimationClock>();
    m_window = makeWindow();
    m_window->show();
    // Geometry and global mapping are only reliable once the window is on screen; pointAt depends
    // on both.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Makes this window the one the panel is placed in. nothingWithoutAMainWindow takes it away
    // again.
    MainWindowRegistry::setWindow(m_window.get());
    // Default pointer position for tests that never call pointAt; it is near the window's middle.
    pointAt(QPoint(190, 300));
}

void TestVelProgressHUD::cleanup()
{
    // hide(false) ends any fade or timer at once rather than leaving an animation tied to a window
    // about to be destroyed.
    m_hud.hide(false);
    m_window.reset();
    m_clock.reset();
}

void TestVelProgressHUD::pointAt(QPoint point)
{
    QCursor::setPos(m_window->mapToGlobal(point));
    // Confirms the platform really moved the pointer. Otherwise every placement check after it
    // would be measured against the wrong point.
    QCOMPARE(m_window->mapFromGlobal(QCursor::pos()), point);
}

void TestVelProgressHUD::saveScreenshot(const QString &name)
{
    const QString directory = qEnvironmentVariable("ULVEX_SCREENSHOT_DIR");
    // Screenshots are written only when the directory variable is set; otherwise nothing is saved.
    if (!directory.isEmpty())
        QVERIFY(m_window->grab().save(directory + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void TestVelProgressHUD::messageFadesInStaysAndFadesOut()
{
    const QString text = QStringLiteral("Copied");
    m_hud.showMessage(text);
    QVERIFY(m_hud.isShowing());
    QCOMPARE(m_hud.messageLabel()->text(), text);
    // A message starts fully transparent and becomes visible only through the fade-in.
    QCOMPARE(m_hud.opacity(), 0.0);

    m_clock->advance(fade / 2);
    QVERIFY(m_hud.opacity() > 0.0 && m_hud.opacity() < 1.0);
    // The dismissal is not scheduled during the fade-in; it appears only once the fade-in has
    // finished (checked below).
    QVERIFY(!m_hud.hasPendingWorker());
    m_clock->advance(fade / 2);
    QCOMPARE(m_hud.opacity(), 1.0);
    saveScreenshot(QStringLiteral("hud-message"));

    // 6 characters: 0.48 s fully visible after the fade-in, then 0.2 s of fading.
    QVERIFY(m_hud.hasPendingWorker());
    // The fade-out starts at fade + displayTime. One unit before that, the panel is still fully
    // opaque.
    m_clock->advance(displayTime(text) - 1);
    QVERIFY(m_hud.isShowing());
    QCOMPARE(m_hud.opacity(), 1.0);
    // Two more units take the clock one unit past the start of the fade-out, so opacity has begun
    // to drop.
    m_clock->advance(2);
    QVERIFY(m_hud.opacity() < 1.0);
    m_clock->advance(fade / 2);
    QVERIFY(m_hud.isShowing());
    m_clock->advance(fade / 2);
    QVERIFY(!m_hud.isShowing());
    QVERIFY(!m_hud.hasPendingWorker());
    // When the fade-out ends, the panel is hidden, its worker is gone and the label text is
    // cleared.
    QVERIFY(m_hud.messageLabel()->text().isEmpty());
}

void TestVelProgressHUD::secondMessageReplacesTheFirst()
{
    const QString first = QStringLiteral("Address copied");
    const QString second = QStringLiteral("The code is incorrect or has expired, try again");
    m_hud.showMessage(first);
    m_clock->advance(fade);
    QVERIFY(m_hud.hasPendingWorker());

    // A new message cancels the first one's scheduled dismissal straight away.
    m_hud.showMessage(second);
    QVERIFY(!m_hud.hasPendingWorker());
    QCOMPARE(m_hud.messageLabel()->text(), second);
    m_clock->advance(fade);

    // Well past the first message's end: only the second one's own time counts.
    m_clock->advance(displayTime(first) + fade + 1);
    QVERIFY(m_hud.isShowing());
    QCOMPARE(m_hud.opacity(), 1.0);
    QCOMPARE(m_hud.messageLabel()->text(), second);
    // Since the second message became opaque, the clock has moved displayTime(first) + fade + 1.
    // This step brings the total to displayTime(second) - 1, just short of the second message's
    // own end.
    m_clock->advance(displayTime(second) - displayTime(first) - fade - 2);
    QCOMPARE(m_hud.opacity(), 1.0);
    // The total is now displayTime(second) + fade + 1: the fade-out has run to completion and the
    // panel is gone.
    m_clock->advance(fade + 2);
    QVERIFY(!m_hud.isShowing());
}

void TestVelProgressHUD::messageIsPlacedAtThePointer_data()
{
    // pointer is in window coordinates. hint picks showHint over showMessage. edge names the side
    // the panel is clamped to, is empty for a free placement, or is "centre" when the pointer is
    // outside the window.
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("hint");
    QTest::addColumn<QString>("edge");
    QTest::newRow("message in the middle") << QPoint(190, 300) << false << QString();
    QTest::newRow("hint in the middle") << QPoint(190, 300) << true << QString();
    // x 380 in a 387-wide window leaves no room for half the panel, so it is pushed against the
    // right edge.
    QTest::newRow("near the right edge") << QPoint(380, 300) << false << QStringLiteral("right");
    QTest::newRow("near the left edge") << QPoint(4, 300) << true << QStringLiteral("left");
    QTest::newRow("near the top edge") << QPoint(190, 2) << true << QStringLiteral("top");
    // y 640 leaves too little height below the pointer, so the panel's bottom is clamped to the
    // window's bottom row.
    QTest::newRow("near the bottom edge") << QPoint(190, 640) << false << QStringLiteral("bottom");
    // Enter in a field, or the tray: the pointer is elsewhere and the text is put where it is seen.
    QTest::newRow("pointer above the window") << QPoint(190, -40) << false << QStringLiteral("centre");
    QTest::newRow("pointer beside the window") << QPoint(500, 300) << true << QStringLiteral("centre");
}

void TestVelProgressHUD::messageIsPlacedAtThePointer()
{
    QFETCH(QPoint, pointer);
    QFETCH(bool, hint);
    QFETCH(QString, edge);
    pointAt(pointer);

    if (hint)
        m_hud.showHint(QStringLiteral("Favourite"));
    else
        m_hud.showMessage(QStringLiteral("Logs copied"));
    const QRect panel = m_hud.shareView()->geometry();
    // A hint sits 10 px below the pointer and a message at the pointer's own y. For example, the
    // "near the top edge" row expects top 12.
    const int top = pointer.y() + (hint ? 10 : 0);

    if (edge.isEmpty()) {
        // Allows one pixel because a panel of odd width cannot be centred exactly on the pointer.
        QVERIFY(qAbs(panel.center().x() - pointer.x()) <= 1);
        QCOMPARE(panel.top(), top);
    } else if (edge == QLatin1StringView("right")) {
        // QRect::right is inclusive, so the last column is width - 1, which is 386 here.
        QCOMPARE(panel.right(), m_window->width() - 1);
        QCOMPARE(panel.top(), top);
    } else if (edge == QLatin1StringView("left")) {
        QCOMPARE(panel.left(), 0);
    } else if (edge == QLatin1StringView("top")) {
        QCOMPARE(panel.top(), top);
        QVERIFY(qAbs(panel.center().x() - pointer.x()) <= 1);
    } else if (edge == QLatin1StringView("bottom")) {
        QCOMPARE(panel.bottom(), m_window->height() - 1);
    } else {
        QVERIFY(qAbs(panel.center().x() - m_window->rect().center().x()) <= 1);
        QVERIFY(qAbs(panel.center().y() - m_window->rect().center().y()) <= 1);
    }
    // Whatever the case, the whole panel stays inside the window.
    QVERIFY(m_window->rect().contains(panel));
    QCOMPARE(m_hud.messageLabel()->geometry().topLeft(), QPoint(10, 20));
    // The label is inset 10 px at the sides and 20 px at the top and bottom, and the panel is
    // exactly that much larger than the label.
    QCOMPARE(panel.size(), m_hud.messageLabel()->size() + QSize(20, 40));
}

void TestVelProgressHUD::longMessageWrapsInsideTheWindow_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::newRow("pointer at the right edge") << QPoint(380, 300);
    QTest::newRow("pointer at the left edge") << QPoint(3, 300);
    // A pointer outside the window (left of it and below it) still leads to a panel within the
    // window.
    QTest::newRow("pointer outside") << QPoint(-50, 900);
}

void TestVelProgressHUD::longMessageWrapsInsideTheWindow()
{
    QFETCH(QPoint, pointer);
    pointAt(pointer);
    const QString text = QStringLiteral("Diesen Zugangscode gibt es nicht. Bitte überprüfen Sie ihn und "
                                        "versuchen Sie es erneut.");
    m_hud.showMessage(text);
    const QRect panel = m_hud.shareView()->geometry();
    const int oneLine = m_hud.messageLabel()->fontMetrics().height();
    QVERIFY(m_hud.messageLabel()->height() > oneLine);
    // An over-long message takes the window's width less a 16 px margin on each side: 387 - 32 =
    // 355.
    QCOMPARE(panel.width(), m_window->width() - 2 * 16);
    QVERIFY(m_window->rect().contains(panel));
    // Every line of the text fits the label: none is cut at its right edge.
    QVERIFY(m_hud.messageLabel()->sizeHint().width() <= m_hud.messageLabel()->width());
    m_clock->advance(fade);
    saveScreenshot(QStringLiteral("hud-long-message"));
}

// What a screen reader finds for the panel: an alert that carries the text. (The alert event that
// makes it speak is only delivered while an assistive tool listens, which no test platform has.)
void TestVelProgressHUD::eachTextIsAnnouncedAsAnAlert()
{
    // The interface is queried afresh for each text, so each check reflects the panel as it is
    // after that show call.
    const auto checkAlert = [this](const QString &text) {
        QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(m_hud.shareView());
        QVERIFY(panel != nullptr);
        QCOMPARE(panel->role(), QAccessible::AlertMessage);
        QCOMPARE(panel->text(QAccessible::Name), text);
        QVERIFY(!panel->state().invisible);
    };
    m_hud.showMessage(QStringLiteral("Access code copied"));
    checkAlert(QStringLiteral("Access code copied"));
    m_hud.showHint(QStringLiteral("Remember the code"));
    checkAlert(QStringLiteral("Remember the code"));
    m_hud.showProgress();
    // The progress panel carries no text, so its alert name is empty.
    checkAlert(QString());
}

void TestVelProgressHUD::hintIsNarrowAndStaysUntilHidden()
{
    const QString text =
        QStringLiteral("Connect through the fastest server near you, picked from the latest ping run");
    pointAt(QPoint(190, 200));
    m_hud.showHint(text);
    const int oneLine = m_hud.messageLabel()->fontMetrics().height();
    QVERIFY(m_hud.messageLabel()->width() <= VelProgressHUD::hintMaximumWidth);
    QVERIFY(m_hud.messageLabel()->height() > oneLine);
    // With the pointer at y 200, the hint's top is 10 px lower, at 210.
    QCOMPARE(m_hud.shareView()->y(), 210);

    m_clock->advance(fade);
    saveScreenshot(QStringLiteral("hud-hint"));
    // Goes far past any message-style timeout, showing that a hint schedules no dismissal and
    // stays fully opaque.
    m_clock->advance(displayTime(text) + 10 * fade);
    QVERIFY(m_hud.isShowing());
    QVERIFY(!m_hud.hasPendingWorker());
    QCOMPARE(m_hud.opacity(), 1.0);

    m_hud.hide(false);
    QVERIFY(!m_hud.isShowing());
}

void TestVelProgressHUD::animatedHideCancelsThePendingFadeOut()
{
    m_hud.showMessage(QStringLiteral("Copied to the clipboard"));
    m_clock->advance(fade);
    QVERIFY(m_hud.hasPendingWorker());

    // An animated hide drops the pending dismissal and begins its fade-out from full opacity.
    m_hud.hide(true);
    QVERIFY(!m_hud.hasPendingWorker());
    QCOMPARE(m_hud.opacity(), 1.0);
    m_clock->advance(fade / 2);
    QVERIFY(m_hud.isShowing());
    QVERIFY(m_hud.opacity() < 1.0);
    // The extra unit makes sure the clock passes the whole fade even when fade is odd and the two
    // halves add up to fade - 1.
    m_clock->advance(fade / 2 + 1);
    QVERIFY(!m_hud.isShowing());
}

void TestVelProgressHUD::showAfterAnAnimatedHideStays()
{
    m_hud.showProgress();
    m_clock->advance(fade);
    m_hud.hide(true);
    // The hint is shown while the previous fade-out is still running. The check below shows that
    // the end of that fade-out does not hide the new hint.
    m_hud.showHint(QStringLiteral("Favourite"));

    m_clock->advance(2 * fade);
    QVERIFY(m_hud.isShowing());
    QCOMPARE(m_hud.messageLabel()->text(), QStringLiteral("Favourite"));
    QCOMPARE(m_hud.opacity(), 1.0);
}

void TestVelProgressHUD::progressIsCentredAndReplacesAMessage()
{
    m_hud.showMessage(QStringLiteral("Copied"));
    m_clock->advance(fade);

    m_hud.showProgress();
    // Progress replaces a showing message: the message's dismissal is cancelled and its label is
    // hidden.
    QVERIFY(!m_hud.hasPendingWorker());
    QVERIFY(m_hud.messageLabel()->isHidden());
    const QRect panel = m_hud.shareView()->geometry();
    QCOMPARE(panel.size(), QSize(100, 100));
    // The 100×100 panel is centred on the central widget, not at the pointer.
    QCOMPARE(panel.center(), m_window->centralWidget()->geometry().center());
    const QRect spinner = m_hud.shareProgressIndicator()->geometry();
    QCOMPARE(spinner.size(), QSize(30, 30));
    // The spinner's geometry is in panel coordinates, so it is compared with the centre of a
    // rectangle at the origin of the panel's size.
    QCOMPARE(spinner.center(), QRect(QPoint(), panel.size()).center());
    QVERIFY(m_hud.shareProgressIndicator()->isAnimating());

    // Progress has no timeout; five seconds after the fade-in it is still fully shown.
    m_clock->advance(fade + 5000);
    saveScreenshot(QStringLiteral("hud-progress"));
    QVERIFY(m_hud.isShowing());
    QCOMPARE(m_hud.opacity(), 1.0);

    m_hud.hide(false);
    QVERIFY(!m_hud.isShowing());
    // Hiding also stops the spinner's animation.
    QVERIFY(!m_hud.shareProgressIndicator()->isAnimating());
}

void TestVelProgressHUD::nothingWithoutAMainWindow_data()
{
    addMainWindowLossRows();
}

void TestVelProgressHUD::nothingWithoutAMainWindow()
{
    // Stops early if taking the window away failed, so later checks do not report misleading
    // results.
    loseMainWindow(m_window.get());
    if (QTest::currentTestFailed())
        return;

    // With no main window, progress shows nothing and schedules nothing.
    m_hud.showProgress();
    QVERIFY(!m_hud.isShowing());
    QVERIFY(!m_hud.hasPendingWorker());
    m_hud.showMessage(QStringLiteral("Copied"));
    // One unit past a full fade: a message asked for without a window has neither appeared nor
    // left a worker.
    m_clock->advance(fade + 1);
    QVERIFY(!m_hud.isShowing());
    QVERIFY(!m_hud.hasPendingWorker());
}

QTEST_MAIN(TestVelProgressHUD)
#include "tst_velprogresshud.moc"
