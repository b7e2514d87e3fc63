#pragma once

#include <QAnimationDriver>

// A clock for Qt's animations that only moves when a test says so. While installed, every animation
// (fades, slides, pauses standing in for delays) advances by exactly the time given to advance(),
// so a test can look at the state 1 ms before and after a deadline without waiting in real time.
class AnimationClock final : public QAnimationDriver
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnimationClock)

public:
    // Installs itself as the application's animation driver.
    AnimationClock();
    ~AnimationClock() override;

    // Moves the clock forward and lets every running animation catch up.
    void advance(qint64 milliseconds);

    // Time since Qt last started the driver: Qt adds this to its own start reference.
    qint64 elapsed() const override { return m_elapsed - m_startedAt; }

protected:
    void start() override;

private:
    void advance() override;

    static constexpr int registrationPasses = 3;

    qint64 m_elapsed = 0;
    qint64 m_startedAt = 0;
};
