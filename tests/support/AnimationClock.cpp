#include "AnimationClock.h"

#include <QCoreApplication>

AnimationClock::AnimationClock()
{
    install();
}

AnimationClock::~AnimationClock()
{
    uninstall();
}

void AnimationClock::advance(qint64 milliseconds)
{
    // Animations started since the last step register with the clock through a chain of queued
    // calls (animation timer, then unified timer), each a separate pass of the event loop.
    for (int pass = 0; pass < registrationPasses; ++pass)
        QCoreApplication::processEvents();
    m_elapsed += milliseconds;
    advanceAnimation();
    QCoreApplication::processEvents();
}

// Qt calls this on its own schedule; the clock ignores it and moves only in advance(ms).
void AnimationClock::advance() {}

// Qt starts the driver whenever animations begin after a still moment and measures from there.
void AnimationClock::start()
{
    m_startedAt = m_elapsed;
    QAnimationDriver::start();
}
