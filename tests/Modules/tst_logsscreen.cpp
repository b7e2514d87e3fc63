/*
 * Tests the log screen against a real LogService that writes into a new temporary folder for each
 * test. init creates the folder and the service. openScreen builds the controller from that
 * service, shows it at a fixed size and registers it as the main window. cleanup unregisters the
 * window and then destroys the screen, the service and the folder, in that order. The cases cover
 * what an opened screen shows, lines logged from other threads, keeping the view scrolled to the
 * end, screens created and destroyed while another thread logs, and the copy and share buttons.
 */
#include "CustomUI/IconButton.h"
#include "CustomUI/VelProgressHUD.h"
#include "Modules/LogsScreen/LogsViewController.h"
#include "Modules/LogsScreen/View/LogsView.h"
#include "NavigationController/VelNavigationController.h"
#include "WindowController/MainWindowRegistry.h"
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "diagnostics/LogService.h"
#include "resources/Localization.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The screen is resized to this before showing; the narrow width makes the long lines of
// staysScrolledToTheEnd wrap, so the scroll bar gets a range.
constexpr QSize windowSize{387, 656};

} // namespace

// Stands in for the desktop's file manager: records the addresses it is asked to open.
class FileManager final : public QObject
{
    Q_OBJECT

public:
    // URLs in the order they arrived; the share test expects exactly one entry.
    QList<QUrl> opened;

public Q_SLOTS:
    // Passed to QDesktopServices::setUrlHandler by name, so it must stay a slot that takes a
    // single const QUrl &.
    void showFolder(const QUrl &url) { opened.append(url); }
};

class TestLogsScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void emptyLogShowsNothingAndNewLogWithoutLinesAddsNothing();
    void showsTheWholeLogInOrder();
    void linesLoggedFromOtherThreadsAppearOnceInOrder();
    void staysScrolledToTheEnd();
    void screensComeAndGoWhileAnotherThreadLogs();
    void copyTakesTheTextAsShownAndSaysSo();
    void shareShowsTheLogFolder();

private:
    LogsViewController *openScreen();
    static void logFromThreads(LogService &log, const QStringList &messages);

    // Reset last in cleanup, after the service that writes into it.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<LogService> m_log;
    // Built from *m_log, so cleanup resets it before the service so that it never outlives the
    // service it was built from.
    std::unique_ptr<LogsViewController> m_screen;
};

void TestLogsScreen::initTestCase()
{
    // Points QStandardPaths at test locations so the run does not touch the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
}

void TestLogsScreen::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_log = std::make_unique<LogService>(m_folder->path(), LogService::BundleVersion{});
}

void TestLogsScreen::cleanup()
{
    // Unregistered first, so the registry never holds the screen while it is being destroyed.
    MainWindowRegistry::setWindow(nullptr);
    m_screen.reset();
    m_log.reset();
    m_folder.reset();
}

LogsViewController *TestLogsScreen::openScreen()
{
    m_screen = std::make_unique<LogsViewController>(*m_log);
    m_screen->resize(windowSize);
    m_screen->show();
    // The screen's window is the one the progress overlay shows its messages on.
    MainWindowRegistry::setWindow(m_screen.get());
    // Returns null if the window is never exposed, which lets every caller write
    // QVERIFY(openScreen()).
    return QTest::qWaitForWindowExposed(m_screen.get()) ? m_screen.get() : nullptr;
}

void TestLogsScreen::logFromThreads(LogService &log, const QStringList &messages)
{
    // One thread per line, each started after the previous one has logged.
    for (const QString &message : messages) {
        // The message is captured by value, and each thread is joined before the next starts, so
        // the lines land in the order given.
        std::unique_ptr<QThread> thread(QThread::create([&log, message] { log.log(message); }));
        thread->start();
        QVERIFY(thread->wait(QDeadlineTimer(10000)));
    }
}

void TestLogsScreen::emptyLogShowsNothingAndNewLogWithoutLinesAddsNothing()
{
    QVERIFY(openScreen());
    QVERIFY(m_screen->text().isEmpty());
    // A newLog announcement with no new lines in the service must leave the text empty.
    NotificationCenter::instance().post(NotificationName::newLog);
    QCoreApplication::processEvents();
    QVERIFY(m_screen->text().isEmpty());
}

void TestLogsScreen::showsTheWholeLogInOrder()
{
    // log returns the formatted line, so the expected screen text is the exact concatenation of
    // the returned lines, with no separators.
    const QString first = m_log->log(QStringLiteral("first"));
    const QString second = m_log->log(QStringLiteral("second"));
    QVERIFY(openScreen());
    QCOMPARE(m_screen->text(), first + second);
    QVERIFY(first.endsWith(QStringLiteral(" => first\n")));
    QVERIFY(m_screen->mainView()->scrollableTextView()->isReadOnly());
}

void TestLogsScreen::linesLoggedFromOtherThreadsAppearOnceInOrder()
{
    const QString before = m_log->log(QStringLiteral("before the screen"));
    QVERIFY(openScreen());
    logFromThreads(*m_log, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    // Four lines: the one logged before opening plus the three from the threads.
    const QStringList lines = m_log->logs();
    QCOMPARE(lines.size(), 4);
    const QString expected = lines.join(QString());
    // QTRY because lines from other threads reach the screen through the event loop.
    QTRY_COMPARE(m_screen->text(), expected);
    // Nothing arrives twice later.
    QCoreApplication::processEvents();
    QCOMPARE(m_screen->text(), expected);
    QVERIFY(lines.at(3).endsWith(QStringLiteral(" => three\n")));
}

void TestLogsScreen::staysScrolledToTheEnd()
{
    // Two hundred wrapped lines, far more than the window shows, so the scroll bar has a nonzero
    // maximum.
    for (int i = 0; i < 200; ++i)
        m_log->log(
            QStringLiteral("line %1 of a long log that wraps on the narrow window of the client").arg(i));
    QVERIFY(openScreen());
    QScrollBar *scroller = m_screen->mainView()->scrollableTextView()->verticalScrollBar();
    QVERIFY(scroller->maximum() > 0);
    // Layout can finish after exposure, so this waits until the view reaches the bottom.
    QTRY_COMPARE(scroller->value(), scroller->maximum());

    const int maximumBefore = scroller->maximum();
    logFromThreads(*m_log, {QStringLiteral("appended while open")});
    QTRY_VERIFY(m_screen->text().endsWith(QStringLiteral(" => appended while open\n")));
    // Once the appended line has grown the range, the value must have followed the new maximum
    // rather than stayed at the old one.
    QTRY_VERIFY(scroller->maximum() > maximumBefore);
    QCOMPARE(scroller->value(), scroller->maximum());
}

void TestLogsScreen::screensComeAndGoWhileAnotherThreadLogs()
{
    constexpr int lines = 3000;
    std::unique_ptr<QThread> logger(QThread::create([this] {
        for (int i = 0; i < lines; ++i)
            m_log->log(QStringLiteral("busy %1").arg(i));
    }));
    logger->start();
    // Each screen subscribes, fills and goes again while lines are being announced on the other thread.
    int screens = 0;
    // At least three screens, and more until the logger finishes; each screen is a local, so it is
    // destroyed at the end of its iteration while lines are still being logged.
    while (!logger->isFinished() || screens < 3) {
        LogsViewController screen(*m_log);
        QCoreApplication::processEvents();
        const QString shown = screen.text();
        // A screen may show nothing yet, but never a partial line.
        QVERIFY(shown.isEmpty() || shown.endsWith(QLatin1Char('\n')));
        ++screens;
    }
    QVERIFY(logger->wait(QDeadlineTimer(30000)));
    QCOMPARE(m_log->logs().size(), lines);

    // A screen opened now shows every line once, and nothing late arrives after.
    QVERIFY(openScreen());
    QCoreApplication::processEvents();
    // The text must match the service exactly, so a line announced during the earlier screens must
    // not turn up twice or late.
    QCOMPARE(m_screen->text(), m_log->logs().join(QString()));
}

void TestLogsScreen::copyTakesTheTextAsShownAndSaysSo()
{
    m_log->log(QStringLiteral("shown at opening"));
    QVERIFY(openScreen());
    logFromThreads(*m_log, {QStringLiteral("appended while open")});
    QTRY_VERIFY(m_screen->text().endsWith(QStringLiteral(" => appended while open\n")));
    // The clipboard is seeded with other text, so a copy that did nothing would fail the
    // comparison below.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));

    QTest::mouseClick(m_screen->mainView()->copyButton(), Qt::LeftButton);

    QCOMPARE(QGuiApplication::clipboard()->text(), m_log->logs().join(QString()));
    QCOMPARE(QGuiApplication::clipboard()->text(), m_screen->text());
    QVERIFY(VelProgressHUD::shared().messageLabel());
    // The HUD must show the localized logs_copied message.
    QCOMPARE(VelProgressHUD::shared().messageLabel()->text(), localized(QStringLiteral("logs_copied")));
}

void TestLogsScreen::shareShowsTheLogFolder()
{
    FileManager fileManager;
    // Routes file URLs to the recorder instead of the desktop; the handler is removed before the
    // check so that later tests are not affected.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &fileManager, "showFolder");
    QVERIFY(openScreen());
    QTest::mouseClick(m_screen->mainView()->shareButton(), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Share must open exactly one URL: the local-file URL of the service's folder.
    QCOMPARE(fileManager.opened, (QList<QUrl>{QUrl::fromLocalFile(m_folder->path())}));
}

QTEST_MAIN(TestLogsScreen)
#include "tst_logsscreen.moc"
