#pragma once

// A piecewise-linear response curve of the pad detector: breakpoints (key, value, slope) with ascending keys, each
// slope that of the segment to the next breakpoint; the last breakpoint carries the slope of the segment before
// it, so inputs beyond the last key extrapolate that segment.

#include <array>
#include <cstddef>
#include <span>

namespace OV::QHL2 {

class PadResponseCurve {
public:
    struct Breakpoint {
        float key = 0.0f;
        float value = 0.0f;
        float slope = 0.0f;
    };

    static constexpr std::size_t kMaxBreakpoints = 10;

    // Throws std::invalid_argument unless there are 2 to kMaxBreakpoints keys, as many values, and the keys
    // strictly ascend.
    PadResponseCurve(std::span<const float> keys, std::span<const float> values);

    // The detector's two curves: pressure for held pads, velocity for strikes.
    static PadResponseCurve pressure();
    static PadResponseCurve velocity();

    // The curve's value at x measured from threshold t: 0.0 unless x >= t. When t lies inside the segment that x
    // falls in, that segment is re-anchored to start at (t, 0.0).
    float valueAbove(float x, float threshold) const;

    std::span<const Breakpoint> breakpoints() const { return {m_breakpoints.data(), m_count}; }

private:
    std::array<Breakpoint, kMaxBreakpoints> m_breakpoints{};
    std::size_t m_count = 0;
};

} // namespace OV::QHL2
