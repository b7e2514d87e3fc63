/*
 * Writes a crash report when the process dies from a fatal signal, and logs it at a later start.
 * install prepares everything the handler needs in advance: it copies the report path and header
 * into static buffers, loads the unwinder and sets an alternate stack, then registers
 * handleFatalSignal for five signals. The handler uses only open, write and backtrace calls, then
 * raises the signal again. logPreviousReport reads the report from the same log directory, renames
 * it after its time, and logs its text as one line.
 */
#include "CrashHandler.h"

#include "diagnostics/LogService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Only these signals get a report; all others keep their default action.
constexpr std::array fatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int maximumFrames = 64;

// Everything the handler needs, prepared before any crash: it may not allocate or format.
char g_reportPath[4096];
char g_header[512];
// Room to run the handler when the crash is a stack overflow.
alignas(16) char g_alternateStack[64 * 1024];

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// write may write only part of the text, so it loops, giving up on an error or a zero-byte write.
void writeText(int fd, const char *text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void writeNumber(int fd, int value)
{
    char digits[16];
    int length = 0;
    // Formatting is done by hand because printf is not allowed in a handler. The digits are
    // produced least significant first and then reversed, so -42 gives "24" and then "-42".
    // Negation in unsigned arithmetic also works for INT_MIN.
    unsigned magnitude = value < 0 ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && length < 15);
    char text[18];
    int position = 0;
    if (value < 0)
        text[position++] = '-';
    while (length > 0)
        text[position++] = digits[--length];
    text[position] = '\0';
    writeText(fd, text);
}

void handleFatalSignal(int signal)
{
    // O_TRUNC makes a report hold one crash only, and 0600 limits it to the owner. If open fails
    // there is no report, but the signal still ends the process.
    const int fd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, g_header);
        writeText(fd, "signal: ");
        writeNumber(fd, signal);
        writeText(fd, " (");
        writeText(fd, signalName(signal));
        writeText(fd, ")\nbacktrace:\n");
        void *frames[maximumFrames];
        // backtrace_symbols_fd writes straight to the file without allocating, unlike
        // backtrace_symbols.
        const int count = ::backtrace(frames, maximumFrames);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // SA_RESETHAND restored the default action: raising again ends the process as the signal would.
    ::raise(signal);
}

void copyInto(char *target, size_t size, const QByteArray &text)
{
    // At most size-1 bytes are copied and the text is always terminated, so an overlong path or
    // header is cut short.
    const size_t length = std::min(size - 1, static_cast<size_t>(text.size()));
    std::memcpy(target, text.constData(), length);
    target[length] = '\0';
}

} // namespace

namespace CrashHandler {

QString reportPath(const QString &logDirectory)
{
    return QDir(logDirectory).filePath(QStringLiteral("crash-report.txt"));
}

void install(const QString &logDirectory, const QString &version)
{
    // The directory is created now because the handler cannot create it.
    QDir().mkpath(logDirectory);
    copyInto(g_reportPath, sizeof g_reportPath, QFile::encodeName(reportPath(logDirectory)));
    copyInto(g_header, sizeof g_header,
             QStringLiteral("Ulvex VPN crash report\nversion: %1\npid: %2\n")
                 .arg(version)
                 .arg(QCoreApplication::applicationPid())
                 .toUtf8());

    // The first backtrace() loads the unwinder, which must not happen inside the handler.
    void *warmUp[1];
    ::backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action
    {
    };
    action.sa_handler = handleFatalSignal;
    // SA_RESETHAND makes the re-raise take the default action, SA_ONSTACK runs the handler on the
    // alternate stack, and the mask is left empty.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : fatalSignals)
        ::sigaction(signal, &action, nullptr);
}

bool logPreviousReport(const QString &logDirectory)
{
    // It returns false when there is no readable report, which means no crash was recorded.
    const QString path = reportPath(logDirectory);
    QFile report(path);
    if (!report.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(report.readAll()).trimmed();
    report.close();

    // The report's modification time is the time it was written, so the kept name uses the pattern
    // yyyy-MM-dd-HHmmss.
    const QDateTime crashTime = QFileInfo(path).lastModified();
    const QString kept =
        QDir(logDirectory)
            .filePath(
                QStringLiteral("crash-%1.txt").arg(crashTime.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
    // rename does not overwrite an existing file, so any same-named file is removed first. If
    // rename still fails, the report is deleted so it is not logged again at every start.
    QFile::remove(kept);
    if (!QFile::rename(path, kept))
        QFile::remove(path);
    // Newlines become " | " so the whole report fits on one log line.
    log(QStringLiteral("the previous run crashed, report kept as %1 - %2")
            .arg(QFileInfo(kept).fileName(),
                 QString(text).replace(QLatin1Char('\n'), QStringLiteral(" | "))));
    return true;
}

} // namespace CrashHandler
