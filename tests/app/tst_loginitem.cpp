/*
 * Tests LoginItem, which writes, hides or removes a desktop autostart entry that starts a launcher
 * program at login. Each test runs in a new temporary directory, with XDG_CONFIG_HOME,
 * XDG_CONFIG_DIRS and ULVEX_TEST_MARKER pointed inside it by ScopedEnvironment objects that init()
 * creates and cleanup() drops. An enabled entry is checked twice: desktop-file-validate must
 * accept it, and DesktopEntry::launch must run it, which the script from writeMarkerProgram proves
 * by creating the marker file. The other tests cover disabling, refused launchers, and how the
 * user and system autostart folders are derived from the environment.
 */
#include "DesktopEntry.h"
#include "TestSupport.h"
#include "app/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Sets an environment variable for the lifetime of the object, then puts the old value back.
class ScopedEnvironment final
{
    // Each object restores its variable once, on destruction; a copy would restore it a second
    // time, possibly over a value set later.
    Q_DISABLE_COPY_MOVE(ScopedEnvironment)

public:
    // Records whether the variable existed and its old value before overwriting it, so the
    // destructor can tell an unset variable from one set to an empty string.
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        // An empty value leaves the variable set but empty, which is the case the "empty" data
        // rows below exercise.
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // A variable that was unset is unset again, rather than left behind as an empty string.
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char *m_name;
    const bool m_wasSet;
    const QByteArray m_old;
};

// A stand-in launcher that records that it ran in the file named by ULVEX_TEST_MARKER.
bool writeMarkerProgram(const QString &path)
{
    return TestSupport::writeFile(path, "#!/bin/sh\necho started > \"$ULVEX_TEST_MARKER\"\n") &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TestLoginItem final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() before each test function, so every test starts with an empty root and
    // its own environment.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // The config folder itself is not created here; enabling has to make config/autostart on
        // its own.
        m_configHome =
            std::make_unique<ScopedEnvironment>("XDG_CONFIG_HOME", m_root->filePath(u"config"_s).toUtf8());
        m_configDirs =
            std::make_unique<ScopedEnvironment>("XDG_CONFIG_DIRS", m_root->filePath(u"xdg"_s).toUtf8());
        // The marker file does not exist until the launcher script runs.
        m_marker =
            std::make_unique<ScopedEnvironment>("ULVEX_TEST_MARKER", m_root->filePath(u"marker"_s).toUtf8());
    }

    // Undone in the reverse order of init(): the variables get their old values back before the
    // folder they pointed into is deleted.
    void cleanup()
    {
        m_marker.reset();
        m_configDirs.reset();
        m_configHome.reset();
        m_root.reset();
    }

    // The entry written for the launcher starts it when the session reads it, whatever characters
    // its install path holds.
    void enabledEntryStartsTheLauncher_data()
    {
        // Each row puts a character that is special to the shell or to desktop entries into the
        // install folder, so the test passes only if the written entry carries it through to the
        // path that is run.
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << u"libexec"_s;
        QTest::newRow("space") << u"my programs"_s;
        QTest::newRow("dollar") << u"a$HOME b"_s;
        QTest::newRow("quote") << u"say \"hi\""_s;
        QTest::newRow("backquote") << u"a`id`b"_s;
        QTest::newRow("backslash") << u"back\\slash"_s;
        QTest::newRow("non-ASCII") << u"Программы"_s;
    }

    void enabledEntryStartsTheLauncher()
    {
        QFETCH(QString, folder);
        const QString directory = m_root->filePath(folder);
        QVERIFY(QDir().mkpath(directory));
        const QString launcher = directory + u"/ulvex-vpn-launcher"_s;
        QVERIFY(writeMarkerProgram(launcher));

        // A temporary LoginItem is enough; the entry it writes stays on disk after it is
        // destroyed.
        QVERIFY(LoginItem(launcher).setEnabled(true));

        // Because init() set XDG_CONFIG_HOME to root/config, the user entry has to land in
        // root/config/autostart.
        const QString entry = m_root->filePath(u"config/autostart/com.ulvex.vpn.launcher.desktop"_s);
        QCOMPARE(LoginItem::entryPath(), entry);
        QVERIFY(QFileInfo::exists(entry));
        verifyValidEntry(entry);
        QString error;
        QVERIFY2(DesktopEntry::launch(entry, &error), qPrintable(error));
        // The launched script runs separately, so the marker is polled for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_root->filePath(u"marker"_s)), 10000);
    }

    void disablingRemovesTheEntry()
    {
        const QString launcher = m_root->filePath(u"ulvex-vpn-launcher"_s);
        QVERIFY(writeMarkerProgram(launcher));
        const LoginItem item(launcher);

        QVERIFY(item.setEnabled(true));
        QVERIFY(QFileInfo::exists(LoginItem::entryPath()));
        // No system-wide entry exists in this test, so disabling simply deletes the user file.
        QVERIFY(item.setEnabled(false));
        QVERIFY(!QFileInfo::exists(LoginItem::entryPath()));
        // Already off: still what was asked.
        QVERIFY(item.setEnabled(false));
    }

    // An administrator may have installed the entry for every user; removing the user's file would
    // leave the launcher starting, so disabling hides the system entry instead.
    void disablingHidesASystemWideEntry()
    {
        // XDG_CONFIG_DIRS points at root/xdg, so this folder is the system autostart folder.
        const QString systemDirectory = m_root->filePath(u"xdg/autostart"_s);
        QVERIFY(QDir().mkpath(systemDirectory));
        QVERIFY(
            TestSupport::writeFile(systemDirectory + u"/com.ulvex.vpn.launcher.desktop"_s,
                                   "[Desktop Entry]\nType=Application\nName=Ulvex VPN\nExec=/bin/true\n"));

        // The launcher path "absent" is never created: disabling does not need a working launcher.
        QVERIFY(LoginItem(m_root->filePath(u"absent"_s)).setEnabled(false));

        // The user entry now exists only to hide the system one, and it must still be a valid
        // entry.
        QVERIFY(QFileInfo::exists(LoginItem::entryPath()));
        QVERIFY(DesktopEntry::isHidden(LoginItem::entryPath()));
        verifyValidEntry(LoginItem::entryPath());
    }

    // Start at login reports failure rather than writing an entry that cannot start anything.
    void enablingRefusesAMissingOrUnusableLauncher_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("executable");
        // An empty content means no file is written: "missing" points at nothing, and "." resolves
        // to the temporary root folder itself.
        QTest::newRow("missing") << u"missing"_s << QByteArray() << false;
        QTest::newRow("not executable") << u"plain-file"_s << QByteArrayLiteral("#!/bin/sh\n") << false;
        QTest::newRow("newline in path") << u"line\nbreak"_s << QByteArrayLiteral("#!/bin/sh\n") << true;
        QTest::newRow("folder") << u"."_s << QByteArray() << false;
        // GLib-based sessions cannot start a program whose path holds '%'.
        QTest::newRow("percent in path") << u"100%u"_s << QByteArrayLiteral("#!/bin/sh\n") << true;
    }

    void enablingRefusesAMissingOrUnusableLauncher()
    {
        QFETCH(QString, launcher);
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        const QString path = m_root->filePath(launcher);
        if (!content.isEmpty())
            QVERIFY(TestSupport::writeFile(path, content));
        // Rows marked executable get read and execute permission only after their file is written.
        if (executable)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));

        QVERIFY(!LoginItem(path).setEnabled(true));
        // A refused enable must leave no entry behind.
        QVERIFY(!QFileInfo::exists(LoginItem::entryPath()));
    }

    void enablingRefusesARelativeLauncherPath()
    {
        QVERIFY(writeMarkerProgram(m_root->filePath(u"ulvex-vpn-launcher"_s)));
        // The script exists in the new current folder, so a relative path would resolve to it; a
        // refusal can only come from the path being relative.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_root->path()));
        const bool enabled = LoginItem(u"ulvex-vpn-launcher"_s).setEnabled(true);
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the process in the temporary folder.
        QDir::setCurrent(previous);
        QVERIFY(!enabled);
        QVERIFY(!QFileInfo::exists(LoginItem::entryPath()));
    }

    void enablingFailsWhenTheAutostartFolderCannotBeMade()
    {
        // A file where the configuration folder should be: no user, root included, can write there.
        QVERIFY(TestSupport::writeFile(m_root->filePath(u"config"_s), "not a folder"));
        const QString launcher = m_root->filePath(u"ulvex-vpn-launcher"_s);
        QVERIFY(writeMarkerProgram(launcher));

        QVERIFY(!LoginItem(launcher).setEnabled(true));
    }

    void autostartFolderFollowsTheBaseDirectoryRules_data()
    {
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QByteArrayLiteral("/custom/config") << u"/custom/config/autostart"_s;
        // An empty or relative XDG_CONFIG_HOME is ignored and the folder falls back to
        // ~/.config/autostart.
        QTest::newRow("empty") << QByteArray() << QDir::homePath() + u"/.config/autostart"_s;
        QTest::newRow("relative") << QByteArrayLiteral("config")
                                  << QDir::homePath() + u"/.config/autostart"_s;
    }

    void autostartFolderFollowsTheBaseDirectoryRules()
    {
        QFETCH(QByteArray, configHome);
        QFETCH(QString, expected);
        // Overrides the value from init() for this test only; it is restored at the end of the
        // function, before cleanup() restores the original.
        const ScopedEnvironment environment("XDG_CONFIG_HOME", configHome);
        QCOMPARE(LoginItem::userAutostartDirectory(), expected);
    }

    void systemFoldersFollowTheBaseDirectoryRules_data()
    {
        QTest::addColumn<QByteArray>("configDirs");
        QTest::addColumn<QStringList>("expected");
        // The value is a colon-separated list, each entry gaining /autostart; relative entries are
        // dropped, and an empty value falls back to /etc/xdg.
        QTest::newRow("two") << QByteArrayLiteral("/a:/b")
                             << QStringList{u"/a/autostart"_s, u"/b/autostart"_s};
        QTest::newRow("relative skipped") << QByteArrayLiteral("rel:/b") << QStringList{u"/b/autostart"_s};
        QTest::newRow("empty") << QByteArray() << QStringList{u"/etc/xdg/autostart"_s};
    }

    void systemFoldersFollowTheBaseDirectoryRules()
    {
        QFETCH(QByteArray, configDirs);
        QFETCH(QStringList, expected);
        const ScopedEnvironment environment("XDG_CONFIG_DIRS", configDirs);
        QCOMPARE(LoginItem::systemAutostartDirectories(), expected);
    }

private:
    // desktop-file-validate (desktop-file-utils) holds the entry to the Desktop Entry rules.
    static void verifyValidEntry(const QString &entry)
    {
        // findExecutable searches PATH; a missing validator fails the test instead of skipping it.
        const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is not installed");
        QProcess process;
        process.start(validator, {entry});
        QVERIFY(process.waitForFinished(30000));
        QVERIFY2(process.exitCode() == 0, process.readAll().constData());
        QCOMPARE(process.readAll(), QByteArray());
    }

    // Every field is created in init() and destroyed in cleanup(), so none of them carries over
    // from one test to the next.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<ScopedEnvironment> m_configHome;
    std::unique_ptr<ScopedEnvironment> m_configDirs;
    std::unique_ptr<ScopedEnvironment> m_marker;
};

QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_loginitem.moc"
