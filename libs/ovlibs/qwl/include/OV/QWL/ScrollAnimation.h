#pragma once

// An eased run from one integer value to another in a given number of steps, one step per timer tick: linear, ease-in,
// ease-out or ease-in-out. The last step lands exactly on the target; the step after it reports the end.

#include <cstdint>

namespace OV::QWL {

// Easing kinds; any other value than these three eases linearly (0 does not animate at all).
inline constexpr std::int32_t kEaseNone = 0;
inline constexpr std::int32_t kEaseLinear = 1;
inline constexpr std::int32_t kEaseIn = 2;
inline constexpr std::int32_t kEaseOut = 3;
inline constexpr std::int32_t kEaseInOut = 4;

class ScrollAnimation {
public:
    // False, with current at to, when there is nothing to animate: no steps, kind 0, no distance, or a distance below
    // minDistance.
    bool start(std::int32_t from, std::int32_t to, std::int32_t steps, std::int32_t kind, std::int32_t minDistance);
    void stop() { m_remainingSteps = 0; }
    // Advances one step; true (and nothing changes) once the animation has run out.
    bool step();

    std::int32_t current() const { return m_current; }
    bool isRunning() const { return m_totalSteps != 0 && m_remainingSteps != 0; }
    std::int32_t kind() const { return m_kind; }

private:
    std::int32_t m_kind = kEaseLinear;
    std::int32_t m_current = 0;
    std::int32_t m_from = 0;
    std::int32_t m_to = 0;
    std::uint64_t m_totalSteps = 0;
    std::uint64_t m_remainingSteps = 0;
};

} // namespace OV::QWL
