#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QWidget;

// The clock of an endless animation that only runs while its widget can be seen. A connected tunnel
// spins the connect button for hours, mostly with the window hidden in the tray: a clock that kept
// ticking then would wake the client many times a second for nothing. Hidden, minimised, not exposed
// or covered whole, the clock stops; shown again, it goes on from the point of the cycle where it
// stopped. It ticks at its own frame rate, slower than the toolkit's animations, which would redraw
// a slow turn at 60 frames a second. Main thread only.
class OnScreenTicker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OnScreenTicker)

public:
    // `period`: one whole cycle; `frame`: the time between two ticks.
    OnScreenTicker(QWidget *widget, std::chrono::milliseconds period, std::chrono::milliseconds frame);

    // Turns the animation on or off. Off starts the next run from the cycle's beginning.
    void setRunning(bool running);
    bool isRunning() const { return m_running; }
    // On and seen: the clock is ticking.
    bool isTicking() const { return m_frames.isActive(); }
    // Where in its cycle the animation is, from 0 up to (not including) 1.
    qreal phase() const { return m_phase; }

    // Looks again at whether the widget can be seen; for changes the toolkit reports no event of (a
    // window that others cover whole).
    void recheck();

Q_SIGNALS:
    void advanced(qreal phase);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isSeen() const;
    void watchWindow();
    void tick();

    QWidget *const m_widget;
    QPointer<QObject> m_watchedWindow;
    QPointer<QObject> m_watchedTopLevel;
    const std::chrono::milliseconds m_period;
    QTimer m_frames;
    bool m_running = false;
    qreal m_phase = 0;
    // The phase at the moment the clock last started, and the time since.
    qreal m_startPhase = 0;
    std::chrono::steady_clock::time_point m_startedAt;
};
