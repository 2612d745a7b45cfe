#pragma once

// The unit number of a model of which several units can be attached: 255 (no number) or 0 to the model's highest.
// A client's change is taken only when it is valid and differs from the stored number; the number the device's
// user data holds is restored on arrival.

#include "hooks/ModelHooks.h"

#include <atomic>
#include <cstdint>

namespace OV::QHL2::SERVER {

class UnitNumber {
public:
    static constexpr uint8_t kNone = 255;

    explicit UnitNumber(uint8_t highest) : m_highest(highest) {}

    uint8_t get() const { return m_number.load(); }
    bool accepts(uint8_t requested) const { return Hooks::acceptsUnitNumber(m_highest, m_number.load(), requested); }
    // Stores requested when accepts() allows it; answers the number it replaced, or nothing when unchanged.
    bool change(uint8_t requested, uint8_t& previous) {
        if (!accepts(requested))
            return false;
        previous = m_number.exchange(requested);
        return true;
    }
    // The number read from the device; an invalid one counts as no number.
    void restore(uint8_t stored) { m_number.store(stored <= m_highest ? stored : kNone); }

private:
    const uint8_t m_highest;
    std::atomic<uint8_t> m_number{kNone};
};

} // namespace OV::QHL2::SERVER
