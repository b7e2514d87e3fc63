#pragma once

#include <QFile>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <memory>

// The application's one log: time-stamped lines kept in memory, appended to one file per day of
// start and echoed to standard output. Safe to call from any thread; every line is appended,
// announced ("NewLog") and written as one step, so memory and file see whole lines in one order.
// A "NewLog" observer runs inside that step, on the logging thread.
class LogService final
{
    Q_DISABLE_COPY_MOVE(LogService)

public:
    struct BundleVersion
    {
        QString shortVersion;
        QString buildNumber;
    };

    // The version this build was made with.
    static BundleVersion buildVersion();

    // The process-wide log, writing into the per-user application data folder.
    static LogService &instance();

    LogService(QString directory, BundleVersion version);
    ~LogService();

    // Appends one line; returns it as written (time stamp, " => ", message, line feed).
    QString log(const QString &message);

    // Opens and loads the day's file, then logs the start line. Called once, early at launch.
    void logApplicationStart();

    QStringList logs() const;
    QString directory() const { return m_directory; }
    QString logFilePath() const;

private:
    void appendLine(const QString &line);
    void publishNewLog();
    void writeToFile(const QString &line);
    void openLogFile();
    QString versionText() const;

    const QString m_directory;
    const BundleVersion m_version;
    const QString m_fileExtension = QStringLiteral("log");
    // Recursive so that a "NewLog" observer may read the lines while it is being told of one.
    mutable QRecursiveMutex m_mutex;
    QStringList m_logs;
    std::unique_ptr<QFile> m_fileStream;
};

// Appends a message to the application log.
void log(const QString &message);
