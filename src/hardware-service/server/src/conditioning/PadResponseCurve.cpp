/*
 * Maps a level to an output through a piecewise-linear curve that gives 0 below a threshold. The
 * constructor checks the breakpoints and precomputes the slopes, so a lookup just finds its
 * segment and evaluates one line. Two factories supply the pressure and velocity curves.
 */
#include "PadResponseCurve.h"

#include <stdexcept>

namespace OV::QHL2 {

namespace {

constexpr float kPressureKeys[] = {0.0f, 0.2362f, 0.4488f, 0.6299f, 0.8031f, 0.9055f, 1.0f};
constexpr float kPressureValues[] = {0.0f, 0.0822f, 0.2215f, 0.5025f, 0.8877f, 0.98f, 1.0f};

constexpr float kVelocityKeys[] = {0.0f, 0.2362f, 0.3391f, 0.4488f, 0.6299f, 0.6624f, 0.8031f, 0.8578f, 0.9055f, 1.0f};
constexpr float kVelocityValues[] = {0.0f, 0.0386f, 0.0702f, 0.139f, 0.4077f, 0.4768f, 0.9003f, 0.967f, 0.9895f, 1.0f};

} // namespace

PadResponseCurve::PadResponseCurve(std::span<const float> keys, std::span<const float> values) {
    if (keys.size() < 2 || keys.size() > kMaxBreakpoints || keys.size() != values.size()) {
        throw std::invalid_argument("a response curve needs 2 to 10 keys and as many values");
    }
    m_count = keys.size();
    for (std::size_t i = 0; i < m_count; ++i) {
        // Written negated so that NaN keys fail too; strictly ascending keys keep the slope
        // divisor below from being zero.
        if (i > 0 && !(keys[i] > keys[i - 1])) {
            throw std::invalid_argument("the keys of a response curve must ascend");
        }
        m_breakpoints[i].key = keys[i];
        m_breakpoints[i].value = values[i];
    }
    for (std::size_t i = 0; i + 1 < m_count; ++i) {
        m_breakpoints[i].slope =
            (m_breakpoints[i + 1].value - m_breakpoints[i].value) / (m_breakpoints[i + 1].key - m_breakpoints[i].key);
    }
    m_breakpoints[m_count - 1].slope = m_breakpoints[m_count - 2].slope;
}

PadResponseCurve PadResponseCurve::pressure() {
    return PadResponseCurve(kPressureKeys, kPressureValues);
}

PadResponseCurve PadResponseCurve::velocity() {
    return PadResponseCurve(kVelocityKeys, kVelocityValues);
}

float PadResponseCurve::valueAbove(float x, float threshold) const {
    // NaN on either side also ends here.
    if (!(x >= threshold)) {
        return 0.0f;
    }
    std::size_t segment = 0;
    while (segment + 1 < m_count && m_breakpoints[segment + 1].key <= x) {
        ++segment;
    }
    const Breakpoint& start = m_breakpoints[segment];
    // Beyond the last key there is no next breakpoint to re-anchor on: the last segment extrapolates.
    if (start.key >= threshold || segment + 1 == m_count) {
        return start.value + (x - start.key) * start.slope;
    }
    // The threshold lies inside this segment, so a new line rises from 0 at the threshold to the
    // next breakpoint, where it rejoins the curve without a jump. On the velocity curve, threshold
    // 0.3 and x 0.32 give 0.0702 / 0.0391 x 0.02, about 0.036. The divisor is positive because
    // next.key > x >= threshold.
    const Breakpoint& next = m_breakpoints[segment + 1];
    return next.value / (next.key - threshold) * (x - threshold);
}

} // namespace OV::QHL2
