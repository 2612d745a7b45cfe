#pragma once

// Seven-segment digits and level meters drawn with a proxy's own LEDs, laid out by the model.

#include "OV/QHL2/Interfaces.h"

#include <cstdint>
#include <span>

namespace OV::QHL2::Interfaces {

// Digit d has its segment k at LED firstLEDs[d] + k, for the segment bit firstSegmentBit + k.
struct DigitLayout {
    std::span<const uint16_t> firstLEDs{};
    uint8_t segments = 8;
    uint8_t firstSegmentBit = 0;
};

enum class MeterStyle : uint8_t {
    Count,     // the first level * n + 0.5 LEDs are lit
    Threshold, // LED i is lit when the level is above threshold i
};

enum class PeakLED : uint8_t {
    None,    // the peak flag shows nothing
    LastLED, // the peak flag lights the chain's last LED
    ClipLED, // a separate LED shows the peak flag or a level above 1.0
};

struct MeterLayout {
    MeterStyle style = MeterStyle::Count;
    uint16_t firstLED = 0;
    uint8_t ledCount = 0;
    uint8_t stride = 1; // bytes from one LED of the chain to the next
    PeakLED peak = PeakLED::None;
    uint16_t clipLED = 0;
    std::span<const float> thresholds{}; // Threshold style: one per LED, rising
};

// The threshold sets of the meters in use.
namespace MeterThresholds {
inline constexpr float kFour[] = {0.0f, 0.25f, 0.5f, 0.75f};
inline constexpr float kFive[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
inline constexpr float kSix[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
inline constexpr float kSeven[] = {0.0f, 0.25f, 0.4f, 0.55f, 0.7f, 0.85f, 1.0f};
inline constexpr float kEleven[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
} // namespace MeterThresholds

// The meters of the models whose client proxy and service device show the same two bars.
namespace ModelMeters {
inline constexpr MeterLayout kBrakkaRove[] = {
    {.style = MeterStyle::Count, .firstLED = 37, .ledCount = 8},
    {.style = MeterStyle::Count, .firstLED = 45, .ledCount = 8},
};
} // namespace ModelMeters

// Lit segments and lit meter LEDs take brightness step 2 (LEDs::setBrightness); dark ones are cleared.
class LEDDisplayImpl : public LEDDisplay {
public:
    LEDDisplayImpl(LEDs& leds, const DigitLayout& layout) : m_leds(leds), m_layout(layout) {}
    uint32_t getDigitCount() const override { return static_cast<uint32_t>(m_layout.firstLEDs.size()); }
    bool setSegments(uint32_t digit, uint32_t bits) override;

private:
    LEDs& m_leds;
    DigitLayout m_layout;
};

class LevelMeterImpl : public LevelMeter {
public:
    LevelMeterImpl(LEDs& leds, std::span<const MeterLayout> meters) : m_leds(leds), m_meters(meters) {}
    uint32_t getMeterCount() const override { return static_cast<uint32_t>(m_meters.size()); }
    bool setLevel(uint32_t meter, float level, bool peak) override;

private:
    bool light(uint32_t index, bool lit);

    LEDs& m_leds;
    std::span<const MeterLayout> m_meters;
};

} // namespace OV::QHL2::Interfaces
