/*
 * Times start-up against the kernel's record of the process start: markStep prints named
 * checkpoints, and watchIfRequested installs a one-shot event filter that prints the first-frame
 * time after the first Expose and then deletes itself. Nothing is printed unless
 * ULVEX_STARTUP_PROBE is non-empty.
 */
#include "StartupProbe.h"

#include <QEvent>
#include <QFile>

#include <cstdio>
#include <ctime>
#include <unistd.h>

void StartupProbe::watchIfRequested(QObject *window)
{
    if (!window || qEnvironmentVariableIsEmpty("ULVEX_STARTUP_PROBE"))
        return;
    // The probe is the window's child, so it is also freed with the window if no Expose ever
    // comes.
    window->installEventFilter(new StartupProbe(window));
}

StartupProbe::StartupProbe(QObject *parent)
    : QObject(parent)
{}

void StartupProbe::markStep(const char *name)
{
    // Read once; later changes to the variable do not affect markStep.
    static const bool requested = !qEnvironmentVariableIsEmpty("ULVEX_STARTUP_PROBE");
    if (!requested)
        return;
    std::printf("startup-probe step %s ms=%lld\n", name,
                static_cast<long long>(millisecondsSinceProcessStart()));
    std::fflush(stdout);
}

qint64 StartupProbe::millisecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Field 22 (start time in clock ticks since boot) counts from the end of the command name.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int startTimeField = 22 - 3;
    if (fields.size() <= startTimeField)
        return -1;
    // Ticks divided by ticks per second: 250 ticks at 100 per second is 2.5 s after boot.
    const double startSeconds =
        fields.at(startTimeField).toDouble() / static_cast<double>(::sysconf(_SC_CLK_TCK));
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowSeconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    return static_cast<qint64>((nowSeconds - startSeconds) * 1000.0);
}

bool StartupProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose) {
        // Removed at the first exposure, so only one report is queued.
        watched->removeEventFilter(this);
        // The first exposure paints the window and flushes it to the screen before this runs.
        QMetaObject::invokeMethod(this, &StartupProbe::report, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void StartupProbe::report()
{
    std::printf("startup-probe first-frame-ms=%lld\n",
                static_cast<long long>(millisecondsSinceProcessStart()));
    std::fflush(stdout);
    // The probe frees itself once the report is printed.
    deleteLater();
}
