// The launch screen: where the start-up routing leads for each state of the stored code and the
// backend's answer, what it stores, and how the pitch fits its label.

#include "Modules/LaunchScreen/View/AttributedLabel.h"
#include "Modules/LaunchScreen/View/LaunchView.h"
#include "Modules/LaunchScreen/View/LaunchViewController.h"
#include "NavigationController/VelNavigationController.h"
#include "NavigationController/VelViewController.h"
#include "SandboxBackend.h"
#include "TestSupport.h"
#include "api/AuthService.h"
#include "diagnostics/LogService.h"
#include "resources/FontBook.h"
#include "resources/NamedColors.h"
#include "storage/UserDataManager.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

// Same size as the main window used for the other screen tests.
constexpr QSize windowSize(387, 656);
// Bound for every wait on routing; it has to exceed the backend delays and the store bounds used
// below, which go up to 5000 ms.
constexpr int routingBoundMs = 15000;

// codeRequests counts requests whose path starts with this prefix; faults add the code and
// "/retrieve/" to it to match one code's check.
const QString retrievePrefix = QStringLiteral("/api/v2/keys/");

// A bare screen whose only distinguishing feature is its object name, which topName reads to tell
// which factory ran.
std::unique_ptr<VelViewController> namedScreen(const QString &name)
{
    auto screen = std::make_unique<VelViewController>();
    screen->setObjectName(name);
    return screen;
}

// A window with the launch screen as its root, routing to screens named "login" and "main".
struct LaunchWindow
{
    // Defaults to the shared session; routingWaitsForTheStoredSession passes its own instance,
    // which must outlive the window.
    explicit LaunchWindow(UserDataManager &session = UserDataManager::shared())
    {
        // The two factories are called when the launch screen routes, and each builds a fresh
        // screen named after where it leads.
        auto launch = std::make_unique<LaunchViewController>(
            session, [] { return namedScreen(QStringLiteral("login")); },
            [] { return namedScreen(QStringLiteral("main")); });
        // A raw pointer kept before ownership moves to the navigation controller; it stays valid
        // only while the launch screen is in the stack.
        launchScreen = launch.get();
        navigation = std::make_unique<VelNavigationController>(std::move(launch),
                                                               VelNavigationController::ScreenFactory());
        navigation->resize(windowSize);
        navigation->show();
    }

    // back() is the top of the stack and is undefined on an empty stack; the tests wait for a
    // depth first.
    QString topName() const { return navigation->stackViewControllers().back()->objectName(); }
    // 1 while the launch screen is alone, and 2 once it has pushed the login or main screen on
    // top.
    qsizetype depth() const { return static_cast<qsizetype>(navigation->stackViewControllers().size()); }

    std::unique_ptr<VelNavigationController> navigation;
    LaunchViewController *launchScreen = nullptr;
};

// Counts only code checks among the requests the sandbox recorded; token requests and any other
// paths are ignored.
int codeRequests(SandboxBackend &backend)
{
    int count = 0;
    for (const QJsonValue &request : backend.requests()) {
        if (request.toObject().value(QStringLiteral("path")).toString().startsWith(retrievePrefix))
            ++count;
    }
    return count;
}

} // namespace

class TestLaunchScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void routing_data();
    void routing();
    void replacedLaunchScreenRoutesNowhere();
    void routingWaitsForTheStoredSession_data();
    void routingWaitsForTheStoredSession();
    void pitchColoursItsWord();
    void pitchWithoutItsWordStaysBlack();
    void fittingPitchSize_data();
    void fittingPitchSize();
    void screenshot();

private:
    SandboxBackend m_backend;
};

void TestLaunchScreen::initTestCase()
{
    // Keeps the test's settings and session files apart from the user's.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_backend.start());
    // Called only after start() succeeded, so the client is pointed at a running sandbox.
    m_backend.exportClientEnvironment();
}

void TestLaunchScreen::init()
{
    // Runs before each test, so codeRequests counts only that test's requests.
    QVERIFY(m_backend.reset());
    // Both the tokens and the stored code record are cleared, so the routing starts from nothing.
    UserDataManager::shared().clearSession();
    UserDataManager::shared().setCodeData(std::nullopt);
}

void TestLaunchScreen::cleanup()
{
    UserDataManager::shared().clearSession();
}

void TestLaunchScreen::routing_data()
{
    // A null string means nothing is stored, while an empty non-null one stores an empty code.
    QTest::addColumn<QString>("storedCode");
    QTest::addColumn<bool>("backendDrops");
    QTest::addColumn<QString>("expectedScreen");
    QTest::addColumn<int>("expectedRequests");

    QTest::newRow("no code: login without a request") << QString() << false << "login" << 0;
    // Empty but not null, so routing() calls storeCode with it, unlike the row above; both rows
    // must still send no request.
    QTest::newRow("empty code: login without a request")
        << QString(QLatin1StringView("")) << false << "login" << 0;
    QTest::newRow("inactive code: login") << "ULVEX-INACTIVE" << false << "login" << 1;
    QTest::newRow("expired code: login") << "ULVEX-EXPIRED" << false << "login" << 1;
    QTest::newRow("rejected code: login") << "NO-SUCH-CODE" << false << "login" << 1;
    // The drop fault leaves the check without an answer; routing must still end on login rather
    // than hang on the launch screen.
    QTest::newRow("no answer: login") << "ULVEX-DEMO-2026" << true << "login" << 1;
    // The only row whose answer leads to main, and so the only one that keeps a stored record.
    QTest::newRow("active code: main") << "ULVEX-DEMO-2026" << false << "main" << 1;
}

void TestLaunchScreen::routing()
{
    QFETCH(QString, storedCode);
    QFETCH(bool, backendDrops);
    QFETCH(QString, expectedScreen);
    QFETCH(int, expectedRequests);

    // A null code skips storeCode entirely, while an empty one is still stored.
    if (!storedCode.isNull())
        UserDataManager::shared().storeCode(storedCode);
    if (backendDrops) {
        // The fault matches this code's exact retrieval path, so only its check gets no answer.
        QVERIFY(m_backend.addFault(QJsonObject{
            {QStringLiteral("path"), QString(retrievePrefix + storedCode + QStringLiteral("/retrieve/"))},
            {QStringLiteral("drop"), true}}));
    }

    LaunchWindow window;
    // Before any event has been processed, only the launch screen is on the stack.
    QCOMPARE(window.depth(), 1);
    // Polls with events processed, which lets the check and the push finish.
    QTRY_COMPARE_WITH_TIMEOUT(window.depth(), 2, routingBoundMs);
    QCOMPARE(window.topName(), expectedScreen);
    // The launch screen stays at the bottom.
    QCOMPARE(window.navigation->stackViewControllers().front(), window.launchScreen);
    // 0 for a missing or empty code: no request is sent for either.
    QCOMPARE(codeRequests(m_backend), expectedRequests);

    // Why the stored code led to the login screen, never the code itself.
    if (expectedRequests > 0 && expectedScreen == QLatin1StringView("login"))
        QVERIFY(TestSupport::logsContain(QStringLiteral("stored access code check at start failed - ")));
    // Every line logged so far in the process is scanned; empty codes are skipped, because every
    // line contains the empty string.
    for (const QString &line : LogService::instance().logs())
        QVERIFY2(storedCode.isEmpty() || !line.contains(storedCode), qPrintable(line));

    // A record is kept only after an active code has been confirmed.
    const std::optional<CodeResponseModel> record = UserDataManager::shared().codeData();
    if (expectedScreen == QLatin1StringView("main")) {
        QVERIFY(record);
        QVERIFY(record->isActive);
        QCOMPARE(record->key, storedCode);
    } else {
        // A failed, rejected or missing check leaves no record behind, since init cleared it.
        QVERIFY(!record);
    }
}

// A logout or an expired session replaces the launch screen while its code check runs: the answer
// then leads nowhere.
void TestLaunchScreen::replacedLaunchScreenRoutesNowhere()
{
    const QString code = QStringLiteral("ULVEX-DEMO-2026");
    UserDataManager::shared().storeCode(code);
    // The screen's check and the test's own one below both wait a while for their answers.
    QVERIFY(m_backend.addFault(
        QJsonObject{{QStringLiteral("path"), QString(retrievePrefix + code + QStringLiteral("/retrieve/"))},
                    {QStringLiteral("delay_ms"), 1000},
                    {QStringLiteral("count"), 2}}));
    LaunchWindow window;
    // Waits until the screen's check has reached the backend, so the replacement happens while its
    // answer is still pending.
    QTRY_COMPARE_WITH_TIMEOUT(codeRequests(m_backend), 1, routingBoundMs);
    // Replacing the root takes the launch screen out of the stack while its request is still open.
    window.navigation->setRoot(namedScreen(QStringLiteral("login")));
    QTRY_COMPARE(window.depth(), 1);
    // Runs deleteLater now, so the launch screen is destroyed before its delayed answer arrives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A check sent after the screen's answers after it: once it is in, so is the screen's.
    bool answered = false;
    // Both callbacks set the flag, so the wait ends whichever way the check goes.
    AuthService::shared().verifyCode(
        code, [&answered](const CodeResponseModel &) { answered = true; },
        [&answered](const CodeCheckFailure &) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, routingBoundMs);
    // Lets any queued handling of the screen's own answer run before the checks below.
    QCoreApplication::processEvents();
    QCOMPARE(window.depth(), 1);
    QCOMPARE(window.topName(), QStringLiteral("login"));
    // The answer that arrived after the replacement stored no record.
    QVERIFY(!UserDataManager::shared().codeData());
}

// The launch screen stays until the keyring has been read: a code found there is checked; a
// keyring that does not answer in the store's bound, or none at all, leads to the login screen
// without a request.
void TestLaunchScreen::routingWaitsForTheStoredSession_data()
{
    QTest::addColumn<QString>("keyring");
    QTest::addColumn<QString>("expectedScreen");
    QTest::addColumn<int>("expectedRequests");

    QTest::newRow("stored code read: main") << "running"
                                            << "main" << 1;
    QTest::newRow("keyring silent: login") << "stopped"
                                           << "login" << 0;
    QTest::newRow("no keyring: login") << "none"
                                       << "login" << 0;
}

void TestLaunchScreen::routingWaitsForTheStoredSession()
{
    QFETCH(QString, keyring);
    QFETCH(QString, expectedScreen);
    QFETCH(int, expectedRequests);
    // 0 when the variable is unset, which skips only the stopped row.
    const auto keyringPid = static_cast<pid_t>(qEnvironmentVariableIntValue("WITH_KEYRING_PID"));
    if (keyring == QLatin1StringView("stopped") && keyringPid <= 0)
        QSKIP("needs the keyring's process id from with-keyring");

    const QString code = QStringLiteral("ULVEX-DEMO-2026");
    UserDataManager::shared().storeCode(code);
    // Waits for the shared store's pending writes, so the separate instance below can read the
    // code back.
    UserDataManager::shared().finishWrites();
    const QString settingsFile = QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
                                     .filePath(QStringLiteral("launch-session.conf"));
    // Stopped before the session is built, so that session's keyring read gets no answer.
    if (keyring == QLatin1StringView("stopped"))
        QVERIFY(::kill(keyringPid, SIGSTOP) == 0);
    // With no keychain at all for "none". The bound is 1500 ms for the stopped keyring, so the
    // store gives up well within routingBoundMs, and 5000 ms otherwise.
    UserDataManager session(
        settingsFile, keyring == QLatin1StringView("none") ? nullptr : UserDataManager::makeSessionKeychain(),
        std::chrono::milliseconds(keyring == QLatin1StringView("stopped") ? 1500 : 5000));
    // Earlier tests' log lines are skipped by starting the search at this mark.
    const qsizetype logMark = LogService::instance().logs().size();
    LaunchWindow window(session);
    QTRY_COMPARE_WITH_TIMEOUT(window.depth(), 2, routingBoundMs);
    // Read right after routing and before the keyring resumes, which shows that the screen routed
    // only once loading had ended.
    const bool loadedFirst = session.isLoaded();
    // Resumed before the checks below, so a failing comparison there does not leave the keyring
    // stopped for later tests.
    if (keyring == QLatin1StringView("stopped"))
        QVERIFY(::kill(keyringPid, SIGCONT) == 0);

    QVERIFY(loadedFirst);
    QCOMPARE(window.topName(), expectedScreen);
    QCOMPARE(codeRequests(m_backend), expectedRequests);
    // Only a keyring that answers makes the session persistent.
    QCOMPARE(session.isPersistent(), keyring == QLatin1StringView("running"));
    if (expectedScreen == QLatin1StringView("login")) {
        // Joining with no separator still finds the message, since it lies within one line.
        QVERIFY(LogService::instance().logs().mid(logMark).join(QString()).contains(
            QStringLiteral("no stored access code - showing the login screen")));
    }
}

void TestLaunchScreen::pitchColoursItsWord()
{
    const LaunchView view;
    const AttributedLabel *pitch = view.webSecurelyLabel();
    const qsizetype word = pitch->text().indexOf(QStringLiteral("securely"));
    // Greater than 0 rather than at least 0, so that index 0 lies outside the word and can be
    // checked against black below.
    QVERIFY(word > 0);
    QCOMPARE(pitch->colorAt(word), NamedColors::color(u"FontBlue"));
    QCOMPARE(pitch->colorAt(0), NamedColors::color(u"FontBlack"));
}

void TestLaunchScreen::pitchWithoutItsWordStaysBlack()
{
    // A text that lacks the emphasized word: every one of its characters must keep the base
    // colour.
    AttributedLabel label;
    label.setText(QStringLiteral("Sicher surfen"), QFont(), Qt::black);
    label.emphasize(QStringLiteral("securely"), QFont(), Qt::blue);
    for (qsizetype i = 0; i < label.text().size(); ++i)
        QCOMPARE(label.colorAt(i), QColor(Qt::black));
}

void TestLaunchScreen::fittingPitchSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("labelSize");
    QTest::addColumn<int>("expected");

    // Every row uses the same text, and only the label size varies.
    const QString pitch = QStringLiteral("Surf the web securely");
    QTest::newRow("short text, wide label: largest") << pitch << QSize(387, 60) << 24;
    QTest::newRow("one line, a little narrow: shrunk to fit") << pitch << QSize(200, 30) << 20;
    QTest::newRow("too low for one line: smallest") << pitch << QSize(387, 5) << 16;
    QTest::newRow("narrow label: smallest") << pitch << QSize(20, 30) << 16;
}

void TestLaunchScreen::fittingPitchSize()
{
    QFETCH(QString, text);
    QFETCH(QSize, labelSize);
    QFETCH(int, expected);
    const QFont font = FontBook::shared().font(QStringLiteral("Lato-Bold"), 24);
    QCOMPARE(LaunchView::fittingPitchSize(text, font, labelSize), expected);

    // The chosen size is the last one whose spread fits: the next one up does not.
    if (expected > LaunchView::smallestPitchSize && expected < LaunchView::largestPitchSize) {
        QFont next = font;
        next.setPixelSize(expected + 1);
        const QFontMetricsF metrics(next);
        // Whole lines that fit in the height at the next size; for example, a 30 px label with 18
        // px lines holds 1 line.
        const int lines = static_cast<int>(labelSize.height() / metrics.height());
        // Zero lines means the height alone rules the size out; otherwise the text spread evenly
        // over the lines is wider than the label, for example 230 px on one line against 200.
        QVERIFY(lines == 0 || metrics.horizontalAdvance(text) / lines > labelSize.width());
    }
}

void TestLaunchScreen::screenshot()
{
    // A different variable from the one ScreenTestWindow reads.
    const QString folder = qEnvironmentVariable("ULVEX_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("ULVEX_SCREENSHOTS names no folder");
    QDir().mkpath(folder);
    LaunchViewController screen({}, {});
    // Shown on its own, outside any navigation controller, at the main window's size.
    screen.resize(windowSize);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // grab renders the widget itself, so the image does not depend on what is on screen around it.
    QVERIFY(screen.grab().save(QDir(folder).filePath(QStringLiteral("launch-screen.png"))));
}

QTEST_MAIN(TestLaunchScreen)
#include "tst_launchscreen.moc"
