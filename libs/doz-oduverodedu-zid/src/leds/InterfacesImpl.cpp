/*
 * Turns a digit's bit pattern or a meter level into one on/off decision per LED, writing
 * brightness step 2 for lit and clearing the rest. The results tell whether an LED changed; an
 * unknown digit or meter gives false.
 */
#include "OV/QHL2/InterfacesImpl.h"

#include <algorithm>

namespace OV::QHL2::Interfaces {

namespace {

constexpr uint32_t kLitStep = 2;

} // namespace

bool LEDDisplayImpl::setSegments(uint32_t digit, uint32_t bits) {
    if (digit >= m_layout.firstLEDs.size())
        return false;
    const uint32_t base = m_layout.firstLEDs[digit];
    bool changed = false;
    for (uint32_t k = 0; k < m_layout.segments; ++k) {
        // Bit firstSegmentBit + k drives LED base + k: with a first bit of 0, the value 6 lights
        // base + 1 and base + 2.
        const bool lit = (bits >> (m_layout.firstSegmentBit + k)) & 1;
        changed |= lit ? m_leds.setBrightness(base + k, kLitStep) : m_leds.clearLED(base + k);
    }
    return changed;
}

bool LevelMeterImpl::light(uint32_t index, bool lit) {
    return lit ? m_leds.setBrightness(index, kLitStep) : m_leds.clearLED(index);
}

bool LevelMeterImpl::setLevel(uint32_t meter, float level, bool peak) {
    if (meter >= m_meters.size())
        return false;
    const MeterLayout& layout = m_meters[meter];
    const uint32_t n = layout.ledCount;
    bool changed = false;
    if (layout.style == MeterStyle::Count) {
        // NaN and negative levels light nothing.
        const float scaled = level > 0.0f ? level * float(n) + 0.5f : 0.0f;
        // The added 0.5 rounds to the nearest LED: level 0.5 on 11 LEDs lights 6. Limiting before
        // the cast matters, as casting an oversized float is undefined.
        const uint32_t lit = scaled >= float(n) ? n : static_cast<uint32_t>(scaled);
        for (uint32_t i = 0; i < n; ++i)
            changed |= light(layout.firstLED + i * layout.stride, i < lit);
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            // An LED without a threshold of its own lights only above 1.0.
            const float threshold = i < layout.thresholds.size() ? layout.thresholds[i] : 1.0f;
            const bool lastByPeak = peak && layout.peak == PeakLED::LastLED && i + 1 == n;
            changed |= light(layout.firstLED + i * layout.stride, level > threshold || lastByPeak);
        }
    }
    if (layout.peak == PeakLED::ClipLED)
        changed |= light(layout.clipLED, peak || level > 1.0f);
    return changed;
}

} // namespace OV::QHL2::Interfaces
