/*
 * Tests LogService through its public calls against a temporary folder: the shape of a logged
 * line, creating and reloading the day's file on logApplicationStart, the version text, newLog
 * notifications, the echo on standard output, and what happens when the file can't be opened,
 * isn't UTF-8 or is written from many threads. Each test builds its own service on m_dir, and
 * cleanup empties and recreates that folder, so no day's file carries over into the next test.
 * StdoutCapture redirects descriptor 1 to a file, so the echoed text can be compared byte for
 * byte.
 */
#include "TestSupport.h"
#include "base/NotificationCenter.h"
#include "diagnostics/LogService.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Version given to every service except the data-driven one; its parts appear as "v1.2 b34" in the
// start line checked below.
const LogService::BundleVersion testVersion{QStringLiteral("1.2"), QStringLiteral("34")};

QString todaysFileName()
{
    // File name the service is expected to use for the day: today's local date as two-digit day,
    // two-digit month and four-digit year joined by dashes, followed by .log.
    return QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".log");
}

// Points standard output at a temporary file for the lifetime of the object.
class StdoutCapture final
{
public:
    // The file must be opened before handle() is valid. C stdio is flushed first so that text
    // buffered before the switch still reaches the real stdout. A duplicate of descriptor 1 is
    // then kept for restore, and descriptor 1 is pointed at the file.
    StdoutCapture()
    {
        m_file.open();
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutCapture() { restore(); }

    // Restores stdout before reading, so that buffered output is flushed into the file first;
    // later calls just reread the file because restore does nothing the second time.
    QByteArray text()
    {
        restore();
        return TestSupport::readFile(m_file.fileName());
    }

private:
    // An m_saved of -1 marks stdout as already restored, so the destructor after text() neither
    // calls dup2 again nor closes a stale descriptor.
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

class TestLogService final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // m_dir lives as long as the test object, so init only checks that it was created.
    void init() { QVERIFY(m_dir.isValid()); }
    // Removing and recreating the same path gives each test an empty folder while m_dir keeps its
    // path.
    void cleanup()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void lineHasTimeStampArrowMessageAndOneLineFeed()
    {
        LogService service(m_dir.path(), testVersion);
        const QString line = service.log(QStringLiteral("message text"));

        // Expects a run of non-space characters, a comma, a date as dd/dd/dddd, a time as
        // dd:dd:dd, the arrow, the message, and exactly one line feed at the very end.
        static const QRegularExpression shape(
            QStringLiteral(R"(^\S+, \d\d/\d\d/\d{4} \d\d:\d\d:\d\d => message text\n$)"));
        QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
        QCOMPARE(service.logs(), QStringList{line});
    }

    void firstStartCreatesTheDaysFileWithOnlyTheStartLine()
    {
        // The folder is three levels deep and does not exist yet, so the service has to create the
        // path when it first writes the day's file.
        LogService service(m_dir.path() + QStringLiteral("/not/yet/there"), testVersion);
        service.logApplicationStart();

        const QString path = m_dir.path() + QStringLiteral("/not/yet/there/") + todaysFileName();
        QCOMPARE(service.logFilePath(), path);
        QCOMPARE(service.logs().size(), 1);
        QVERIFY(service.logs().constFirst().endsWith(
            QStringLiteral(" => Application Ulvex VPN v1.2 b34 started\n")));
        // The file holds only the start line, as UTF-8.
        QCOMPARE(TestSupport::readFile(path), service.logs().constFirst().toUtf8());
    }

    void secondStartLoadsEarlierLinesThenAppends()
    {
        const QString path = m_dir.filePath(todaysFileName());
        // Five raw lines become three entries: empty lines are dropped on load, and a last line
        // without a line feed gains one.
        QVERIFY(TestSupport::writeFile(path, "first line\n\n\nsecond line\nno final feed"));

        LogService service(m_dir.path(), testVersion);
        service.logApplicationStart();

        const QStringList logs = service.logs();
        QCOMPARE(logs.size(), 4);
        QCOMPARE(logs.mid(0, 3), (QStringList{QStringLiteral("first line\n"), QStringLiteral("second line\n"),
                                              QStringLiteral("no final feed\n")}));
        QVERIFY(logs.at(3).endsWith(QStringLiteral(" started\n")));
        QVERIFY(TestSupport::readFile(path).endsWith(logs.at(3).toUtf8()));
    }

    void missingVersionPartsReadUnknown_data()
    {
        QTest::addColumn<QString>("shortVersion");
        QTest::addColumn<QString>("buildNumber");
        QTest::addColumn<QString>("versionText");
        QTest::newRow("no short version")
            << QString() << QStringLiteral("7") << QStringLiteral("vUnknown b7");
        QTest::newRow("no build number")
            << QStringLiteral("2.0") << QString() << QStringLiteral("v2.0 bUnknown");
        QTest::newRow("neither") << QString() << QString() << QStringLiteral("vUnknown bUnknown");
    }

    void missingVersionPartsReadUnknown()
    {
        QFETCH(QString, shortVersion);
        QFETCH(QString, buildNumber);
        QFETCH(QString, versionText);
        // Builds BundleVersion from the row's parts; each empty QString must come out as Unknown.
        LogService service(m_dir.path(), {shortVersion, buildNumber});
        service.logApplicationStart();
        QVERIFY(service.logs().constLast().endsWith(QStringLiteral(" Ulvex VPN ") + versionText +
                                                    QStringLiteral(" started\n")));
    }

    void buildVersionComesFromTheProject()
    {
        // The version built into the project must be three dot-separated numbers with a non-empty
        // build number.
        const LogService::BundleVersion version = LogService::buildVersion();
        QVERIFY(
            QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d+$)")).match(version.shortVersion).hasMatch());
        QVERIFY(!version.buildNumber.isEmpty());
    }

    void eachLineIsAnnouncedAndEchoedFollowedByAnEmptyLine()
    {
        LogService service(m_dir.path(), testVersion);
        int announced = 0;
        // Declared after service, so it is destroyed first and the lambda, which captures service
        // by reference, never outlives it.
        QObject observer;
        NotificationCenter::observe(&NotificationCenter::newLog, &observer, [&] {
            ++announced;
            // The newest line is already in place when the observer is told.
            QVERIFY(service.logs().constLast().contains(QStringLiteral("hello")));
        });

        // The capture starts after the observer is set, so only this line's echo is recorded: the
        // line plus one more line feed, that is, an empty line after it.
        StdoutCapture capture;
        const QString line = service.log(QStringLiteral("hello"));
        QCOMPARE(capture.text(), (line + QLatin1Char('\n')).toUtf8());
        QCOMPARE(announced, 1);
    }

    void loadingTheDaysFileIsAnnouncedToo()
    {
        QVERIFY(TestSupport::writeFile(m_dir.filePath(todaysFileName()), "earlier\n"));
        LogService service(m_dir.path(), testVersion);
        int announced = 0;
        QObject observer;
        // Observing starts after construction, so only logApplicationStart's notifications are
        // counted: one for loading the earlier line and one for the start line.
        NotificationCenter::observe(&NotificationCenter::newLog, &observer, [&] { ++announced; });

        service.logApplicationStart();
        QCOMPARE(announced, 2);
    }

    void unopenableFileKeepsLoggingInMemoryAndOnStandardOutput()
    {
        // A folder where the day's file should be makes opening it fail.
        QVERIFY(QDir(m_dir.path()).mkpath(todaysFileName()));
        LogService service(m_dir.path(), testVersion);
        service.logApplicationStart();

        StdoutCapture capture;
        const QString line = service.log(QStringLiteral("kept in memory"));
        QVERIFY(capture.text().contains(line.toUtf8()));
        QCOMPARE(service.logs().size(), 2);
        // No regular file exists, because the folder still holds the day's name, yet memory has
        // both the start line and this one.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList());
    }

    void nonUtf8FileLeavesMemoryAloneButKeepsAppending()
    {
        const QString path = m_dir.filePath(todaysFileName());
        // A byte that is not valid UTF-8 follows "caf".
        const QByteArray garbage("caf\xe9 au lait\n");
        QVERIFY(TestSupport::writeFile(path, garbage));
        LogService service(m_dir.path(), testVersion);
        // A line logged before logApplicationStart is in memory first; the load done on start must
        // neither replace it nor add the unreadable file, so memory ends up with just this line
        // and the start line.
        const QString early = service.log(QStringLiteral("before start"));
        service.logApplicationStart();

        QCOMPARE(service.logs().size(), 2);
        QCOMPARE(service.logs().constFirst(), early);
        // The unreadable content stays in the file untouched, and the start line is appended after
        // it.
        QVERIFY(TestSupport::readFile(path).startsWith(garbage));
        QVERIFY(TestSupport::readFile(path).endsWith(service.logs().constLast().toUtf8()));
    }

    void concurrentLoggingKeepsWholeLinesInOneOrder()
    {
        LogService service(m_dir.path(), testVersion);
        service.logApplicationStart();

        // 8 × 400 = 3200 lines, plus the start line, gives the 3201 entries expected below.
        constexpr int threadCount = 8;
        constexpr int linesPerThread = 400;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back(QThread::create([&service, t] {
                for (int i = 0; i < linesPerThread; ++i)
                    service.log(QStringLiteral("thread %1 line %2").arg(t).arg(i));
            }));
        }
        {
            // Swallows 3200 echoes so they don't flood the test output; its scope ends so stdout
            // is back before the checks.
            StdoutCapture quiet;
            for (const auto &thread : threads)
                thread->start();
            for (const auto &thread : threads)
                QVERIFY(thread->wait(60'000));
        }

        const QStringList logs = service.logs();
        QCOMPARE(logs.size(), 1 + threadCount * linesPerThread);
        // File and memory hold the same lines in the same order, whatever order the threads' lines
        // came in.
        QCOMPARE(QString::fromUtf8(TestSupport::readFile(service.logFilePath())), logs.join(QString()));

        static const QRegularExpression entry(QStringLiteral(R"( => thread (\d+) line (\d+)\n$)"));
        std::vector<int> nextLine(threadCount, 0);
        for (const QString &line : logs.mid(1)) {
            // Exactly one line feed rules out two lines run together or one line split.
            QCOMPARE(line.count(QLatin1Char('\n')), 1);
            const auto match = entry.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            const int thread = match.captured(1).toInt();
            QCOMPARE(match.captured(2).toInt(), nextLine[thread]++);
        }
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestLogService)
#include "tst_logservice.moc"
