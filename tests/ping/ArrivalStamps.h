#pragma once

#include <QtGlobal>

#include <chrono>

// Keeps the kernel stamping datagrams when they arrive, while alive. The kernel turns stamping on for
// the whole machine a moment after the first socket asks for it and off when the last such socket
// closes; until it is on, a datagram gets the time at which it was read. A loopback reply arrives
// within microseconds of its request, before that moment, so tests that take loopback round trips
// hold stamping on to measure them as the network does and not as their own event loop does.
class ArrivalStamps final
{
    Q_DISABLE_COPY_MOVE(ArrivalStamps)

public:
    ArrivalStamps();
    ~ArrivalStamps();

    // Waits, up to the bound, until datagrams are stamped when they arrive.
    bool waitUntilOn(std::chrono::milliseconds bound);

private:
    bool stampsOnArrival();

    const int m_descriptor;
};
