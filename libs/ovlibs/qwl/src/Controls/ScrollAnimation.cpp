// The scroll animation's easing.

#include "OV/QWL/ScrollAnimation.h"

#include <cmath>
#include <cstdlib>

namespace OV::QWL {

namespace {

// Single precision, as the curves are defined: at t = 1 each curve gives exactly 1.
constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

float eased(std::int32_t kind, float t) {
    switch (kind) {
    case kEaseIn:
        return std::cos(t * kHalfPi + kPi) + 1.0f;
    case kEaseOut:
        return std::sin(t * kHalfPi);
    case kEaseInOut:
        return (std::cos((t + 1.0f) * kPi) + 1.0f) * 0.5f;
    default:
        return t;
    }
}

} // namespace

bool ScrollAnimation::start(std::int32_t from, std::int32_t to, std::int32_t steps, std::int32_t kind,
                            std::int32_t minDistance) {
    m_remainingSteps = 0;
    // A negative step count would count down from 2^64: treated as no steps.
    if (steps <= 0 || std::llabs(std::int64_t(to) - from) < minDistance || kind == kEaseNone || from == to) {
        m_current = to;
        return false;
    }
    m_kind = kind;
    m_from = from;
    m_to = to;
    m_totalSteps = std::uint64_t(steps);
    m_remainingSteps = std::uint64_t(steps);
    return true;
}

bool ScrollAnimation::step() {
    if (m_totalSteps == 0 || m_remainingSteps == 0)
        return true;
    --m_remainingSteps;
    const float t = 1.0f - float(m_remainingSteps) / float(m_totalSteps);
    // The distance times the eased fraction in double: in single precision a distance beyond 2^24 would miss the
    // target on the last step.
    const double distance = double(std::int64_t(m_to) - m_from);
    m_current = std::int32_t(std::trunc(distance * double(eased(m_kind, t)) + m_from));
    return false;
}

} // namespace OV::QWL
