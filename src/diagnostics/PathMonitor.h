#pragma once

#include <functional>

// Watches whether the machine's network path is usable. Each platform has its own implementation;
// updates arrive on the monitor's own thread, starting with one for the path as it is at start.
class PathMonitor
{
public:
    using UpdateHandler = std::function<void(bool usable)>;

    virtual ~PathMonitor() = default;

    // Installs the handler and starts watching; the monitor then runs until it is destroyed.
    virtual void start(UpdateHandler handler) = 0;

protected:
    PathMonitor() = default;
    PathMonitor(const PathMonitor &) = default;
    PathMonitor &operator=(const PathMonitor &) = default;
};
