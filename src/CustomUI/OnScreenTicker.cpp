/*
 * Drives a QTimer that emits advanced with a phase of the cycle only while the animation is on and
 * the widget can be seen. Any event that may change visibility leads to recheck: show, hide,
 * state, parent and expose events on the widget, its top-level and its native window, and the
 * stacking watch's signal. recheck refreshes the watched objects, then starts or stops the timer.
 * The phase is computed from steady-clock time since the last start plus the phase held then, so a
 * pause resumes at the same point and a late tick loses no ground.
 */
#include "OnScreenTicker.h"

#include "WindowController/WindowOcclusion.h"
#include "WindowController/WindowStackingWatch.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>

OnScreenTicker::OnScreenTicker(QWidget *widget, std::chrono::milliseconds period,
                               std::chrono::milliseconds frame)
    : QObject(widget)
    , m_widget(widget)
    , m_period(period)
    , m_frames(this)
{
    m_frames.setInterval(frame);
    // Tick spacing only sets how smooth the animation looks, since each phase comes from elapsed
    // time and not from a count of ticks.
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &OnScreenTicker::tick);
    // While the animation is off the timer stays stopped anyway, so stacking changes are ignored.
    connect(&WindowStackingWatch::shared(), &WindowStackingWatch::mayHaveChanged, this, [this] {
        if (m_running)
            recheck();
    });
    // Only the widget is filtered here; watchWindow adds the filters on the top-level and the
    // native window.
    m_widget->installEventFilter(this);
}

void OnScreenTicker::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    // Only switching off rewinds the phase; a pause for being hidden keeps it.
    if (!running)
        m_phase = 0;
    recheck();
}

void OnScreenTicker::recheck()
{
    // This runs first so that isSeen and later events look at the window the widget is in now.
    watchWindow();
    const bool tick = m_running && isSeen();
    // When nothing changes, a running timer is not restarted and m_startedAt keeps its time.
    if (tick == m_frames.isActive())
        return;
    if (tick) {
        m_startPhase = m_phase;
        m_startedAt = std::chrono::steady_clock::now();
        m_frames.start();
    } else {
        m_frames.stop();
    }
}

bool OnScreenTicker::isSeen() const
{
    const QWidget *topLevel = m_widget->window();
    const QWindow *window = topLevel->windowHandle();
    // The null check on the native window comes before isExposed is called on it.
    return m_widget->isVisible() && !topLevel->isMinimized() && window != nullptr && window->isExposed() &&
           !WindowOcclusion::isCovered(topLevel);
}

// The window may change under the widget (reparenting, a native window created late): follow the one
// it is in now.
void OnScreenTicker::watchWindow()
{
    QWidget *topLevel = m_widget->window();
    if (topLevel != m_watchedTopLevel) {
        if (m_watchedTopLevel)
            m_watchedTopLevel->removeEventFilter(this);
        m_watchedTopLevel = topLevel;
        // A widget that is its own top-level already carries the filter from the constructor.
        if (topLevel != m_widget)
            topLevel->installEventFilter(this);
    }
    QWindow *window = topLevel->windowHandle();
    if (window != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window;
        if (window != nullptr) {
            window->installEventFilter(this);
            WindowStackingWatch::shared().watch(topLevel);
        }
    }
}

bool OnScreenTicker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::ParentChange:
        recheck();
        break;
    case QEvent::Expose:
        // The window takes its new exposure after the event has been delivered.
        QMetaObject::invokeMethod(this, &OnScreenTicker::recheck, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void OnScreenTicker::tick()
{
    using Cycles = std::chrono::duration<double, std::chrono::milliseconds::period>;
    // For example, with a 2000 ms period, 3000 ms since the start and a start phase of 0.25, this
    // gives 1.5 cycles, and the phase becomes fmod(1.75, 1), which is 0.75.
    const double cycles =
        Cycles(std::chrono::steady_clock::now() - m_startedAt).count() / double(m_period.count());
    m_phase = std::fmod(m_startPhase + cycles, 1.0);
    Q_EMIT advanced(m_phase);
}
