#pragma once

#include <QObject>

// For the start-up benchmark (developer setting ULVEX_STARTUP_PROBE): once the watched window has
// been exposed and painted its first frame, prints "startup-probe first-frame-ms=<ms since the process
// started>" to standard output.
class StartupProbe final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupProbe)

public:
    // Watches the object (the main window's platform window) when the developer setting is on; otherwise does
    // nothing.
    static void watchIfRequested(QObject *window);

    // With the developer setting on, prints "startup-probe step <name> ms=<ms since the process
    // started>", so that the steps before the first frame can be timed one by one.
    static void markStep(const char *name);

    // Milliseconds since this process started, from the kernel's record of its start; -1 when unknown.
    static qint64 millisecondsSinceProcessStart();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit StartupProbe(QObject *parent);
    void report();
};
