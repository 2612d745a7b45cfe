#pragma once

// What the family models ask of the controller manager: the registration of a family's master, through which the
// manager hands it the family's device arrivals and removals, and whether the editor started a moment ago (a device
// attached then was found at start-up, one attached later was plugged in while the editor ran).

#include <chrono>

namespace OV {

class IModel;

class IControllerManager {
public:
    virtual ~IControllerManager() = default;

    // Appends the master to the registered models; true.
    virtual bool registerModel(IModel* master) = 0;
    // Removes the first entry of the master, keeping the order of the others; nothing when it is absent.
    virtual void unregisterModel(IModel* master) = 0;
    // The steady clock reads less than five seconds after the manager's start.
    virtual bool isWithinStartupWindow() const = 0;
};

// The first five seconds after a start, on the steady clock.
class StartupWindow {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::nanoseconds kLength = std::chrono::seconds(5);

    explicit StartupWindow(Clock::time_point start = Clock::now()) : m_start(start) {}

    Clock::time_point start() const { return m_start; }
    // Strictly before the end: at exactly five seconds the window has closed.
    bool contains(Clock::time_point now) const { return now < m_start + kLength; }
    bool containsNow() const { return contains(Clock::now()); }

private:
    Clock::time_point m_start;
};

} // namespace OV
