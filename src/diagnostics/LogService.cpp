/*
 * Keeps the application log as an in-memory list of lines, appends each line to a file named for
 * the day and echoes it to standard output. logApplicationStart opens the file and loads its
 * earlier lines before the first line is logged. After that, log stamps each message and
 * appendLine stores, announces and writes it as one step under a recursive lock.
 */
#include "LogService.h"

#include "BuildInfo.h"
#include "base/NotificationCenter.h"
#include "base/NotificationNames.h"
#include "resources/Localization.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cstdio>

namespace {

QString timeStamp()
{
    // The system locale is used, so the day name follows the user's language.
    return QLocale::system().toString(QDateTime::currentDateTime(),
                                      QStringLiteral("ddd, dd/MM/yyyy HH:mm:ss"));
}

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("Unknown") : text;
}

void echo(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Standard output is flushed after each line so the echo appears at once.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace

LogService::BundleVersion LogService::buildVersion()
{
    return {QStringLiteral(ULVEX_SHORT_VERSION), QStringLiteral(ULVEX_BUILD_NUMBER)};
}

LogService &LogService::instance()
{
    // A function-local static is built once, on the first call, and C++ makes that first
    // construction thread-safe.
    static LogService service(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                              buildVersion());
    return service;
}

LogService::LogService(QString directory, BundleVersion version)
    : m_directory(std::move(directory))
    , m_version(std::move(version))
{}

LogService::~LogService() = default;

QString LogService::log(const QString &message)
{
    // For the message "x" the line is the stamp, then " => x" and a final line feed.
    const QString line = timeStamp() + QStringLiteral(" => ") + message + QLatin1Char('\n');
    appendLine(line);
    return line;
}

void LogService::appendLine(const QString &line)
{
    // The lock is held across append, notification and file write, so lines logged from several
    // threads keep one order everywhere.
    const QMutexLocker locker(&m_mutex);
    m_logs.append(line);
    publishNewLog();
    writeToFile(line);
}

void LogService::publishNewLog()
{
    NotificationCenter::instance().post(NotificationName::newLog);
    // Each echo adds a further line feed to a line that already ends in one. After a file is
    // loaded, only its last line is echoed.
    if (!m_logs.isEmpty())
        echo(m_logs.constLast() + QLatin1Char('\n'));
}

void LogService::writeToFile(const QString &line)
{
    // Until openLogFile succeeds, lines are kept only in memory and on standard output.
    if (!m_fileStream)
        return;
    // The file is opened ReadWrite and not Append, so each write first seeks to the end.
    if (!m_fileStream->seek(m_fileStream->size()))
        return;
    m_fileStream->write(line.toUtf8());
    m_fileStream->flush();
}

QStringList LogService::logs() const
{
    const QMutexLocker locker(&m_mutex);
    return m_logs;
}

QString LogService::logFilePath() const
{
    // The date is read at every call. Because the file is opened only once, writing stays in the
    // file of the start day even when this later returns another day's name.
    return m_directory + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) +
           QLatin1Char('.') + m_fileExtension;
}

QString LogService::versionText() const
{
    // Missing parts become "Unknown", giving for example "v1.2 bUnknown".
    return QStringLiteral("v") + orUnknown(m_version.shortVersion) + QStringLiteral(" b") +
           orUnknown(m_version.buildNumber);
}

void LogService::logApplicationStart()
{
    const QString message = QStringLiteral("Application ") + localized(QStringLiteral("app_name")) +
                            QLatin1Char(' ') + versionText() + QStringLiteral(" started");
    openLogFile();
    log(message);
}

void LogService::openLogFile()
{
    QDir().mkpath(m_directory);
    auto file = std::make_unique<QFile>(logFilePath());
    // When the file cannot be opened, logging carries on with no file.
    if (!file->open(QIODevice::ReadWrite))
        return;

    const QMutexLocker locker(&m_mutex);
    m_fileStream = std::move(file);
    const QByteArray content = m_fileStream->readAll();
    // On a read error or invalid UTF-8, the file is still used for appending, but its earlier
    // lines are not loaded.
    if (m_fileStream->error() != QFileDevice::NoError)
        return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(content);
    if (decoder.hasError())
        return;

    QStringList lines;
    // Empty lines are dropped, and each piece gets its line feed back so loaded entries match
    // lines made by log.
    for (const QString &piece : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.append(piece + QLatin1Char('\n'));
    // This replaces whatever was already in memory, so the start line logged after this call
    // follows the loaded lines.
    m_logs = lines;
    publishNewLog();
}

void log(const QString &message)
{
    // The line that log returns is discarded here.
    LogService::instance().log(message);
}
